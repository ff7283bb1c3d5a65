#include "desktop/Desktop_calendar_start.h"

#include "desktop/DesktopMonth.h"
#include "desktop/Desktop_wallpaper.h"
#include "desktop/Options_preview.h"
#include "desktop/WallpaperChanger.h"
#include "options/OptionsForm.h"

void InstallDesktopWallpaperHooks()
{
    TDesktopCalendarHooks& hooks = DesktopCalendarHooks();
    hooks.BuildDesktopWallpaper = BuildDesktopWallpaper;
    hooks.GetBackgroundPicturePath = GetBackgroundPicturePath;
    hooks.PreviewImageWidth = [] {
        if (OptionsPreview().PreviewWidth <= 0) LayoutOptionsPreview(false);
        return OptionsPreview().PreviewWidth;
    };
    ChangerHooks().RenderOptionsPreview = [](const QString& picturePath) {
        RenderOptionsPreview(picturePath, OptionsPreview().ShownPage);
    };
}

void StartDesktopCalendar()
{
    if (!OptionsFrm) return;
    InstallDesktopWallpaperHooks();
    // The options window's creation is where the week, the month shown and
    // the preview's layout are first set; until it does so itself, they are
    // made here, before anything is drawn.
    if (DayNames.size() < 7) LoadLocaleDayNames();
    if (DesktopMonth < 1 || DesktopMonth > 12) {
        const QDate today = Today().Date();
        DesktopYear = uint16_t(today.year());
        DesktopMonth = uint16_t(today.month());
        DesktopDay = uint16_t(today.day());
    }
    if (OptionsPreview().PreviewWidth <= 0) LayoutOptionsPreview(OptionsFrm->Values.FirstRun);

    SetUpDesktopCalendar();
    if (OptionsPreview().PreviewImage.isNull())
        RenderOptionsPreview(GetBackgroundPicturePath(true), TOptionsPage::General);
    OptionsPreview().CalendarAreaVisible = false;
}

void DrawWallpaperWithoutCalendar() { BuildDesktopWallpaper(GetBackgroundPicturePath(false), false, false); }
