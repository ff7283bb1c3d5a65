#include "mainwindow/TrayIcon.h"

#include "platform/core/TDateTime.h"
#include "platform/ui/MessageBox.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace {

std::function<bool()>& availabilityOverride()
{
    static std::function<bool()> available;
    return available;
}

} // namespace

TTrayAction TrayClickAction(TTrayButton button, bool modalActive, bool trayCommandRunning, TWindowShowState state)
{
    if (button == TTrayButton::Right) return modalActive ? TTrayAction::BringToFront : TTrayAction::PopupMenu;
    // A click that arrives while hide or open still runs would start the
    // opposite command halfway through.
    if (trayCommandRunning) return TTrayAction::Nothing;
    if (modalActive) return TTrayAction::BringToFront;
    return state == TWindowShowState::Visible ? TTrayAction::Hide : TTrayAction::Open;
}

TCloseAction CloseAction(bool fromHideCommand, bool minimizeToTray, bool trayAvailable)
{
    if (!trayAvailable) return TCloseAction::EndProgram;
    return fromHideCommand || minimizeToTray ? TCloseAction::HideToTray : TCloseAction::EndProgram;
}

THideAction HideCommandAction(bool trayAvailable)
{
    return trayAvailable ? THideAction::HideToTray : THideAction::Minimize;
}

bool MinimizeGoesToTray(bool minimizeToTray2, bool trayAvailable) { return minimizeToTray2 && trayAvailable; }

QImage DrawTrayDayImage(int day, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A calendar page: red binding strip over a white sheet, the day large.
    const QRectF page(0.5, 0.5, size - 1.0, size - 1.0);
    const qreal header = size * 0.25;
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(page, size / 8.0, size / 8.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC0, 0x20, 0x20));
    p.drawRect(QRectF(1, 1, size - 2, header));
    QFont font(QStringLiteral("Sans"));
    font.setBold(true);
    font.setPixelSize(int(size * 0.62));
    p.setFont(font);
    p.setPen(QColor(0x20, 0x20, 0x20));
    p.drawText(QRectF(0, header, size, size - header), Qt::AlignCenter, QString::number(day));
    return image;
}

QString TrayTip() { return ProductName; }

TTrayIcon::TTrayIcon(QObject* parent) : QObject(parent) {}

TTrayIcon::~TTrayIcon() { delete m_icon; }

bool TTrayIcon::TrayAvailable()
{
    if (availabilityOverride()) return availabilityOverride()();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TTrayIcon::SetTrayAvailableForTesting(std::function<bool()> available)
{
    availabilityOverride() = std::move(available);
}

bool TTrayIcon::UpdateTrayIcon(TAction action)
{
    if (action == Remove) {
        if (m_icon) m_icon->hide();
        m_shown = false;
        return true;
    }
    if (!TrayAvailable()) {
        // The next time the desktop gets a notification area (the style
        // change or the tray host's return) the icon is added again.
        m_shown = false;
        return false;
    }
    m_day = Today().Date().day();
    m_shown = true;
    // Tests may say there is a tray where the platform has none: the icon
    // then exists only as state.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return true;
    if (!m_icon) {
        m_icon = new QSystemTrayIcon(this);
        // The menu is opened by the click rules, not by the icon itself:
        // while a modal window is up it must not open at all.
        connect(m_icon, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) { Activated(int(reason)); });
    }
    m_icon->setIcon(QIcon(QPixmap::fromImage(DrawTrayDayImage(m_day))));
    m_icon->setToolTip(TrayTip());
    m_icon->show();
    return true;
}

QRect TTrayIcon::Geometry() const { return m_icon && m_shown ? m_icon->geometry() : QRect(); }

void TTrayIcon::Activated(int reason)
{
    switch (QSystemTrayIcon::ActivationReason(reason)) {
    case QSystemTrayIcon::Trigger:
        Q_EMIT Clicked(TTrayButton::Left);
        break;
    case QSystemTrayIcon::Context:
        Q_EMIT Clicked(TTrayButton::Right);
        break;
    default:
        break;
    }
}
