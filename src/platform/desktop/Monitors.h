#pragma once
// The monitors as the desktop arranges them, in the system's order (Qt lists
// the primary monitor first). Rectangles are in device pixels in the X
// screen's coordinates, as the wallpaper covers them: a monitor's position is
// never clamped (it may be negative where a system puts the origin on the
// primary monitor), and with a scaled desktop the sizes are the real pixel
// counts, not Qt's scaled ones. No monitor without a QGuiApplication.
#include <QList>
#include <QRect>
#include <QString>

struct MonitorInfo
{
    QRect geometry; // the whole monitor
    QRect workArea; // without panels and docks
    bool primary = false;
    QString name;   // e.g. "HDMI-1", for diagnostics
};

QList<MonitorInfo> Monitors();
