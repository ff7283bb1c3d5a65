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
    // A wallpaper the user has set since is left alone; only our files that
    // no longer show go. A run that was killed may have left settings of
    // its own elsewhere (another monitor's or workspace's picture, our style
    // behind the user's new picture): each goes back as the user had it.
    if (!ProgramWallpaperInstalled()) {
        WallpaperBackend::UserBackground everyPart;
        everyPart.wholeDesktop = true;
        const QString kept = backend.KeepUserSettings(KeptDesktopSettings(), ProgramWallpaperPath());
        if (!backend.GiveBackUserSettings(kept, ProgramWallpaperPath(), everyPart))
            qWarning("Cannot give the desktop settings back: %s", qPrintable(backend.ErrorString()));
        backend.RemoveUnshownOwnFiles(ProgramWallpaperPath());
        return;
    }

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
    const TColor color = reg.TryReadInteger("BackgroundColor").value_or(clNone);
    // What the user set on the desktop since the last run is kept too.
    const QString kept = backend.KeepUserSettings(KeptDesktopSettings(), ProgramWallpaperPath());

    const QFileInfo file(picture);
    WallpaperBackend::UserBackground background{QString(), WallpaperStyle::Stretch, color};
    if (!picture.isEmpty() && file.isFile())
        background = {file.absoluteFilePath(), WallpaperStyleForPosition(position), color,
                      IsWholeDesktopBackground(picture, position)};
    // Where the background is still the user's own desktop, its settings go
    // back at once.
    if (backend.GiveBackInsteadOfBackground(kept, ProgramWallpaperPath(), background)) return;
    // The kept whole desktop goes over all monitors as it was.
    if (!backend.SetWallpaper(background.picture, background.style, background.wholeDesktop)) {
        qWarning("Cannot restore the wallpaper: %s", qPrintable(backend.ErrorString()));
        return;
    }
    // What else of the user's our picture covered (a dark style's picture,
    // other workspaces) goes back too.
    if (!backend.GiveBackUserSettings(kept, ProgramWallpaperPath(), background))
        qWarning("Cannot give the desktop settings back: %s", qPrintable(backend.ErrorString()));
}
