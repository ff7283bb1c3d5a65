#include "platform/desktop/WallpaperBackend.h"

#include "platform/desktop/GSettingsGlue.h"
#include "platform/desktop/GSettingsWallpaper.h"
#include "platform/desktop/X11Wallpaper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

bool SameWallpaperFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

QString WallpaperSchemaId(WallpaperBackendKind kind)
{
    switch (kind) {
    case WallpaperBackendKind::GSettingsGnome: return QStringLiteral("org.gnome.desktop.background");
    case WallpaperBackendKind::GSettingsCinnamon: return QStringLiteral("org.cinnamon.desktop.background");
    case WallpaperBackendKind::GSettingsMate: return QStringLiteral("org.mate.background");
    case WallpaperBackendKind::X11RootPixmap: break;
    }
    return {};
}

WallpaperBackendKind ChooseWallpaperBackend(const QString& currentDesktop,
                                            const std::function<bool(const QString& schemaId)>& schemaInstalled)
{
    struct Desktop
    {
        const char* name;
        WallpaperBackendKind kind;
    };
    static constexpr Desktop Desktops[] = {
        {"gnome", WallpaperBackendKind::GSettingsGnome},
        {"unity", WallpaperBackendKind::GSettingsGnome},
        {"cinnamon", WallpaperBackendKind::GSettingsCinnamon},
        {"mate", WallpaperBackendKind::GSettingsMate},
    };
    const QStringList names = currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (QString name : names) {
        name = name.trimmed().toLower();
        // Unregistered desktop names carry "X-" ("X-Cinnamon").
        if (name.startsWith(QLatin1String("x-")))
            name = name.mid(2);
        for (const Desktop& d : Desktops)
            if (name == QLatin1String(d.name) && schemaInstalled(WallpaperSchemaId(d.kind)))
                return d.kind;
    }
    return WallpaperBackendKind::X11RootPixmap;
}

std::unique_ptr<WallpaperBackend> CreateWallpaperBackend()
{
    const QString desktop = QString::fromLocal8Bit(qgetenv("XDG_CURRENT_DESKTOP"));
    return CreateWallpaperBackend(ChooseWallpaperBackend(desktop, [](const QString& schemaId) {
        return gsettingsglue::SchemaInstalled(schemaId.toStdString(), {});
    }));
}

std::unique_ptr<WallpaperBackend> CreateWallpaperBackend(WallpaperBackendKind kind, const QString& schemaDir)
{
    if (kind == WallpaperBackendKind::X11RootPixmap)
        return std::make_unique<X11WallpaperBackend>();
    return std::make_unique<GSettingsWallpaperBackend>(kind, schemaDir);
}
