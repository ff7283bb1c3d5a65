#include "platform/desktop/KeyboardStatePanel.h"

#include "platform/desktop/KeyboardState.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <initializer_list>

namespace {

// A fixed width for the widest of the texts, so the panel never jumps when
// "INS" becomes "OVR".
QLabel* makeIndicator(QWidget* parent, const char* name, std::initializer_list<const char*> texts)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    const QFontMetrics metrics(label->font());
    int width = 0;
    for (const char* text : texts) width = std::max(width, metrics.horizontalAdvance(QLatin1String(text)));
    label->setMinimumWidth(width + 6);
    label->setText(QLatin1String(*texts.begin()));
    label->setEnabled(false);
    return label;
}

} // namespace

TKeyboardStatePanel::TKeyboardStatePanel(QWidget* parent)
    : QWidget(parent),
      m_caps(makeIndicator(this, "KeyCaps", {"CAPS"})),
      m_num(makeIndicator(this, "KeyNum", {"NUM"})),
      m_scroll(makeIndicator(this, "KeyScroll", {"SCRL"})),
      m_insert(makeIndicator(this, "KeyInsert", {"INS", "OVR"})),
      m_timer(new QTimer(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (QLabel* label : Indicators()) row->addWidget(label);

    m_timer->setInterval(RefreshIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &TKeyboardStatePanel::Refresh);
    KeyboardState& keys = KeyboardState::Instance();
    connect(&keys, &KeyboardState::KeyActivity, this, [this] {
        if (isVisible()) Refresh();
    });
    connect(&keys, &KeyboardState::OverwriteChanged, this, [this] {
        if (isVisible()) Refresh();
    });
}

void TKeyboardStatePanel::Refresh()
{
    const TLockKeys locks = ReadLockKeys();
    const bool overwrite = KeyboardState::Instance().Overwrite();
    m_caps->setEnabled(locks.CapsLock);
    m_num->setEnabled(locks.NumLock);
    m_scroll->setEnabled(locks.ScrollLock);
    m_insert->setText(overwrite ? QStringLiteral("OVR") : QStringLiteral("INS"));
    m_insert->setEnabled(overwrite);
}

void TKeyboardStatePanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Refresh();
    m_timer->start();
}

void TKeyboardStatePanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}
