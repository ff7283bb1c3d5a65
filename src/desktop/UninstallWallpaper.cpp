#include "desktop/UninstallWallpaper.h"

#include "app/settings/RegistryFunctions.h"
#include "desktop/DesktopWallpaper.h"
#include "platform/registry/Registry.h"

#include <QFileInfo>

WallpaperStyle WallpaperStyleForPosition(int position)
{
    switch (position) {
    case 1: return WallpaperStyle::Center;
    case 2: return WallpaperStyle::Fit;
    case 3: return WallpaperStyle::Fill;
    case 4: return WallpaperStyle::Tile;
    default: return WallpaperStyle::Stretch;
    }
}

void RestoreUserWallpaper()
{
    WallpaperBackend& backend = DesktopWallpaperBackend();
    // A wallpaper the user has set since is left alone.
    if (!ProgramWallpaperInstalled()) return;

    TRegistry reg;
    if (!reg.OpenKey(ProductSubKey(CalendarOptionsSubKey), true)) return;
    auto text = [&reg](const QString& name) { return reg.ValueExists(name) ? reg.ReadString(name) : QString(); };
    const int mode = reg.ReadInteger("BackgroundMode");
    QString picture;
    if (mode == 1)
        picture = text("BackgroundPicturePath");
    else if (mode == 2) {
        // Both parts or nothing: a lone name joined to an empty folder would
        // name a file at the file system's root.
        const QString folder = text("BackgroundFolderPath"), name = text("FolderPictureName");
        if (!folder.isEmpty() && !name.isEmpty()) picture = folder + QLatin1Char('/') + name;
    }
    const int position = reg.ReadInteger("BackgroundPicturePosition");

    const QFileInfo file(picture);
    const bool ok = !picture.isEmpty() && file.isFile()
                        ? backend.SetWallpaper(file.absoluteFilePath(), WallpaperStyleForPosition(position))
                        : backend.SetWallpaper(QString(), WallpaperStyle::Stretch);
    if (!ok) qWarning("Cannot restore the wallpaper: %s", qPrintable(backend.ErrorString()));
}
