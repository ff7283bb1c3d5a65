#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/DateEditorTexts.h"
#include "platform/ui/DateText.h"
#include "platform/core/SystemLocale.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>


TDateTimeEdit::TDateTimeEdit(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edit"));
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("dropDown"));
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    setFocusProxy(m_edit);

    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::Box);
    auto* popupLayout = new QVBoxLayout(m_popup);
    popupLayout->setContentsMargins(2, 2, 2, 2);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Names in the interface language, the week as the system's settings start it.
    m_calendar->setFirstDayOfWeek(SystemLocale().firstDayOfWeek());
    // The year is typed, not stepped.
    if (auto* year = m_calendar->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit")))
        year->setButtonSymbols(QAbstractSpinBox::NoButtons);
    popupLayout->addWidget(m_calendar);
    auto* buttons = new QHBoxLayout;
    m_now = new QPushButton(DateEditorTexts().Now, m_popup);
    m_now->setObjectName(QStringLiteral("now"));
    m_today = new QPushButton(DateEditorTexts().Today, m_popup);
    m_today->setObjectName(QStringLiteral("today"));
    buttons->addWidget(m_now);
    buttons->addWidget(m_today);
    buttons->addStretch();
    popupLayout->addLayout(buttons);

    connect(m_button, &QToolButton::clicked, this, [this] { IsPopupVisible() ? HidePopup() : ShowPopup(); });
    connect(m_edit, &QLineEdit::editingFinished, this, &TDateTimeEdit::PostEditValue);
    connect(m_edit, &QLineEdit::textEdited, this, [this] { markUnreadable(false); });
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate date) {
        HidePopup();
        // A picked day keeps the time of day the box holds.
        const int64_t time = IsEmpty() ? 0 : m_value.TimeOfDayMs();
        take(TDateTime::FromQDate(date).AddMs(time));
    });
    connect(m_calendar, &QCalendarWidget::activated, m_calendar, &QCalendarWidget::clicked);
    connect(m_now, &QPushButton::clicked, this, [this] {
        HidePopup();
        // Whole minutes: the box shows no seconds.
        const TDateTime now = Now();
        take(now.AddMs(-(now.TimeOfDayMs() % TDateTime::MsPerMinute)));
    });
    connect(m_today, &QPushButton::clicked, this, [this] {
        HidePopup();
        take(Today());
    });
    m_edit->installEventFilter(this);
    showValue();
}

TDateTimeEdit::~TDateTimeEdit()
{
    // The text box outlives this part of the box: when it holds the focus,
    // losing it on the way out finishes its editing, which must not reach a
    // box that is already gone.
    m_edit->removeEventFilter(this);
    disconnect(m_edit, nullptr, this, nullptr);
}

void TDateTimeEdit::SetKind(TKind kind)
{
    if (m_kind == kind) return;
    m_kind = kind;
    showValue();
}

void TDateTimeEdit::SetValue(TDateTime value)
{
    if (value.IsEmptyDate()) value = TDateTime::MinSentinel();
    const bool changed = value != m_value;
    m_value = value;
    showValue();
    if (changed) Q_EMIT EditValueChanged();
}

void TDateTimeEdit::take(TDateTime value) { SetValue(value); }

void TDateTimeEdit::PostEditValue()
{
    const std::optional<TDateTime> typed = ParseText(m_edit->text(), m_kind, m_value);
    if (!typed) {
        // Text that is no date is refused where the user sees it, and never
        // replaced by some other date.
        if (!m_unreadable) QApplication::beep();
        markUnreadable(true);
        return;
    }
    SetValue(*typed);
}

bool TDateTimeEdit::AcceptTypedText()
{
    PostEditValue();
    if (!m_unreadable) return true;
    m_edit->setFocus();
    m_edit->selectAll();
    return false;
}

void TDateTimeEdit::markUnreadable(bool unreadable)
{
    if (m_unreadable == unreadable) return;
    m_unreadable = unreadable;
    QPalette p = m_edit->palette();
    if (unreadable) {
        p.setColor(QPalette::Text, QColor(0xC0, 0x00, 0x00));
        p.setColor(QPalette::Base, QColor(0xFF, 0xE8, 0xE8));
    } else {
        p = palette();
    }
    m_edit->setPalette(p);
}

QString TDateTimeEdit::Text() const { return m_edit->text(); }
bool TDateTimeEdit::HasTypedText() const { return m_edit->text().simplified() != FormatValue(m_value, m_kind); }
void TDateTimeEdit::SetText(const QString& text) { m_edit->setText(text); }

QString TDateTimeEdit::FormatValue(TDateTime value, TKind kind)
{
    if (value.IsEmptyDate()) return QString();
    // The system's order of day, month and year, the interface language's words.
    const QLocale locale;
    QString text = locale.toString(value.Date(), datetext::ShortDateFormat(SystemLocale()));
    if (kind == TKind::DateTime) text += u' ' + locale.toString(value.Time(), datetext::ShortTimeFormat(SystemLocale()));
    return text;
}

std::optional<TDateTime> TDateTimeEdit::ParseText(const QString& text, TKind kind, TDateTime previous)
{
    const QString trimmed = text.simplified();
    if (trimmed.isEmpty()) return TDateTime::MinSentinel();
    const std::optional<datetext::TTypedDate> typed = datetext::ReadTypedDate(trimmed, SystemLocale(), Today().Year());
    if (!typed) return std::nullopt;
    const std::optional<TDateTime> day = TDateTime::TryFromDate(typed->date.year(), typed->date.month(), typed->date.day());
    if (!day || day->IsEmptyDate()) return std::nullopt;
    // A date box keeps only the date; a date typed into a date-and-time box
    // without a time keeps the time it had.
    if (kind == TKind::Date) return *day;
    if (typed->time) return day->AddMs(typed->time->msecsSinceStartOfDay());
    const int64_t time = !previous.IsEmptyDate() ? previous.TimeOfDayMs() : 0;
    return day->AddMs(time);
}

void TDateTimeEdit::ShowPopup()
{
    if (!IsEmpty()) m_calendar->setSelectedDate(m_value.Date());
    else m_calendar->setSelectedDate(Today().Date());
    m_popup->adjustSize();
    QPoint below = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        if (below.x() + m_popup->width() > area.right()) below.setX(area.right() - m_popup->width());
        if (below.y() + m_popup->height() > area.bottom())
            below.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
    }
    m_popup->move(below);
    m_popup->show();
    m_calendar->setFocus();
}

void TDateTimeEdit::HidePopup() { m_popup->hide(); }
bool TDateTimeEdit::IsPopupVisible() const { return m_popup->isVisible(); }

void TDateTimeEdit::SetNowText(const QString& text) { m_now->setText(text); }
void TDateTimeEdit::SetTodayText(const QString& text) { m_today->setText(text); }

bool TDateTimeEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier) || key->key() == Qt::Key_F4) {
            ShowPopup();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Taken over; the key still reaches the window (its default button).
            PostEditValue();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TDateTimeEdit::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) m_button->setEnabled(isEnabled());
    if (event->type() == QEvent::LocaleChange) showValue(); // the new default locale's date form
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LocaleChange) fitTextWidth();
    QWidget::changeEvent(event);
}

void TDateTimeEdit::showValue()
{
    m_edit->setText(FormatValue(m_value, m_kind));
    markUnreadable(false);
    fitTextWidth();
}

void TDateTimeEdit::fitTextWidth()
{
    // Room for the longest text of the kind in this locale and font.
    int widest = 0;
    for (const int hour : {10, 22})
        widest = std::max(widest, m_edit->fontMetrics().horizontalAdvance(
                                      FormatValue(TDateTime::FromDateTime(2026, 12, 28, hour, 58), m_kind)));
    QStyleOptionFrame option;
    option.initFrom(m_edit);
    option.lineWidth = m_edit->hasFrame() ? m_edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, m_edit) : 0;
    const QMargins margins = m_edit->textMargins();
    const QSize text(widest + margins.left() + margins.right() + 2 * m_edit->fontMetrics().averageCharWidth(),
                     m_edit->fontMetrics().height());
    m_edit->setMinimumWidth(m_edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, m_edit).width());
}
