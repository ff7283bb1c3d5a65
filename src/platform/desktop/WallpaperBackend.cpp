/*
 * Finds out which wallpaper backend can reach the running desktop and builds it, and compares
 * wallpaper files by path and by content. CurrentDesktopSession collects the facts, two of them as
 * callbacks asked only when needed. ChooseWallpaperBackend turns them into a kind and touches the
 * system only through those callbacks, so it works for any session a caller fills in.
 * CreateWallpaperBackend makes the object for that kind.
 */
#include "platform/desktop/WallpaperBackend.h"

#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/GSettingsGlue.h"
#include "platform/desktop/GSettingsWallpaper.h"
#include "platform/desktop/PlasmaWallpaper.h"
#include "platform/desktop/X11Wallpaper.h"
#include "platform/desktop/XfceWallpaper.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>
#include <QtGui/qguiapplication_platform.h>

bool SameWallpaperFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a), fb(b);
    // Qt gives an empty canonical path for a file that does not exist, so this comparison counts
    // only when both files are there.
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    // With either file missing, links stay unresolved and only the spelling is tidied:
    // "/a/./b.bmp" equals "/a/b.bmp".
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

bool SameFileBytes(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    // Two missing files both report size 0 and pass the size test; opening them is what makes the
    // result false. Two empty files that open count as equal.
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
    while (!fa.atEnd()) {
        const QByteArray x = fa.read(1 << 20), y = fb.read(1 << 20);
        // An empty read before the end means a read error. Without this test two failing files
        // would compare equal block after block and the loop might not end.
        if (x.isEmpty() || x != y) return false;
    }
    // Catches a second file that has grown since the sizes were compared.
    return fb.atEnd();
}

QString WallpaperSchemaId(WallpaperBackendKind kind)
{
    switch (kind) {
    case WallpaperBackendKind::GSettingsGnome: return QStringLiteral("org.gnome.desktop.background");
    case WallpaperBackendKind::GSettingsCinnamon: return QStringLiteral("org.cinnamon.desktop.background");
    case WallpaperBackendKind::GSettingsMate: return QStringLiteral("org.mate.background");
    case WallpaperBackendKind::X11RootPixmap:
    case WallpaperBackendKind::Xfce:
    case WallpaperBackendKind::KdePlasma: break;
    }
    return {};
}

WallpaperBackendChoice ChooseWallpaperBackend(const DesktopSession& session)
{
    using K = WallpaperBackendKind;
    struct Desktop
    {
        const char* name;
        K kind;
        const char* busName; // the painter that must run; null for a GSettings schema
    };
    // Names stand in lower case and without "x-", the form the session's names are brought into
    // before the comparison.
    static constexpr Desktop Desktops[] = {
        {"gnome", K::GSettingsGnome, nullptr},
        {"unity", K::GSettingsGnome, nullptr},
        {"cinnamon", K::GSettingsCinnamon, nullptr},
        {"mate", K::GSettingsMate, nullptr},
        {"xfce", K::Xfce, XfceDesktopBusName},
        {"kde", K::KdePlasma, PlasmaShellBusName},
    };
    WallpaperBackendChoice choice;
    const QStringList names = session.currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QStringList shown;
    for (const QString& name : names)
        if (!name.trimmed().isEmpty()) shown << name.trimmed();
    choice.desktopName = shown.join(QLatin1Char(':'));
    for (QString name : shown) {
        name = name.toLower();
        // Unregistered desktop names carry "X-" ("X-Cinnamon").
        if (name.startsWith(QLatin1String("x-")))
            name = name.mid(2);
        for (const Desktop& d : Desktops) {
            if (name != QLatin1String(d.name))
                continue;
            // A callback that was not set counts as "not there", so a session without probes falls
            // through to the X11 root window.
            const bool reached = d.busName ? session.busNameOwned && session.busNameOwned(QString::fromLatin1(d.busName))
                                           : session.schemaInstalled && session.schemaInstalled(WallpaperSchemaId(d.kind));
            // A name that matches but cannot be reached does not end the search. With
            // "ubuntu:GNOME" the first name matches no entry and the second decides.
            if (reached) {
                choice.kind = d.kind;
                return choice;
            }
        }
    }
    // The kind is still the default X11RootPixmap here, and a shown desktop window would cover
    // what is painted there.
    choice.desktopNotReached = session.desktopWindowShown;
    return choice;
}

DesktopSession CurrentDesktopSession()
{
    DesktopSession session;
    session.currentDesktop = QString::fromLocal8Bit(qgetenv("XDG_CURRENT_DESKTOP"));
    session.schemaInstalled = [](const QString& schemaId) {
        return gsettingsglue::SchemaInstalled(schemaId.toStdString(), {});
    };
    session.busNameOwned = [](const QString& busName) {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        const QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
        // A failed bus call yields false from value(), the same as a name nobody owns.
        return names && names->isServiceRegistered(busName).value();
    };
    // On other Qt platforms there is no X display to ask, and desktopWindowShown stays false.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        session.desktopWindowShown = x11 && DesktopWindowShown(x11->display());
    }
    return session;
}

std::unique_ptr<WallpaperBackend> CreateWallpaperBackend()
{
    // Passes on the kind alone; a caller that needs desktopNotReached or desktopName has to call
    // ChooseWallpaperBackend itself.
    return CreateWallpaperBackend(ChooseWallpaperBackend(CurrentDesktopSession()).kind);
}

std::unique_ptr<WallpaperBackend> CreateWallpaperBackend(WallpaperBackendKind kind, const QString& schemaDir)
{
    switch (kind) {
    case WallpaperBackendKind::X11RootPixmap: return std::make_unique<X11WallpaperBackend>();
    case WallpaperBackendKind::Xfce: return std::make_unique<XfceWallpaperBackend>();
    case WallpaperBackendKind::KdePlasma: return std::make_unique<PlasmaWallpaperBackend>();
    // The three GSettings kinds share one class, which is told the kind, and leave the switch for
    // the common return below.
    case WallpaperBackendKind::GSettingsGnome:
    case WallpaperBackendKind::GSettingsCinnamon:
    case WallpaperBackendKind::GSettingsMate: break;
    }
    return std::make_unique<GSettingsWallpaperBackend>(kind, schemaDir);
}
