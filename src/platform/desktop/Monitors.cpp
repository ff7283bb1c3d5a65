#include "platform/desktop/Monitors.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// Qt keeps a screen's top-left corner in device pixels and divides sizes and
// offsets inside the screen by its scale factor; undo that.
QRect ToDevice(const QRect& logical, const QPoint& origin, qreal factor)
{
    const QPoint topLeft = origin + (logical.topLeft() - origin) * factor;
    const QSize size(qRound(logical.width() * factor), qRound(logical.height() * factor));
    return QRect(topLeft, size);
}

} // namespace

QList<MonitorInfo> Monitors()
{
    QList<MonitorInfo> result;
    if (!qGuiApp)
        return result;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const qreal factor = screen->devicePixelRatio();
        const QPoint origin = screen->geometry().topLeft();
        MonitorInfo info;
        info.geometry = ToDevice(screen->geometry(), origin, factor);
        info.workArea = ToDevice(screen->availableGeometry(), origin, factor);
        info.primary = screen == primary;
        info.name = screen->name();
        result.append(info);
    }
    return result;
}
