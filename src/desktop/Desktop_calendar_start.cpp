#include "desktop/Desktop_calendar_start.h"

#include "desktop/DesktopMonth.h"
#include "desktop/Desktop_wallpaper.h"
#include "desktop/Options_preview.h"
#include "desktop/WallpaperChanger.h"
#include "options/OptionsForm.h"

namespace {

// The wallpaper pipeline as the desktop calendar sees it.
class TWallpaperPipeline : public IDesktopWallpaper
{
public:
    QString BackgroundPicturePath(bool fromDialog) override { return GetBackgroundPicturePath(fromDialog); }
    void Build(const QString& path, bool drawCalendar, bool repeatWhenNoPicture) override
    {
        BuildDesktopWallpaper(path, drawCalendar, repeatWhenNoPicture);
    }
};

} // namespace

void InstallDesktopWallpaperHooks()
{
    static TWallpaperPipeline pipeline;
    DesktopCalendar().Wallpaper = &pipeline;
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
    TDesktopMonthState& shown = DesktopCalendar().Shown;
    if (shown.DayNames.size() < 7) shown.LoadLocaleWeek();
    if (shown.Month < 1 || shown.Month > 12) shown.ShowDate(Today().Date());
    if (OptionsPreview().PreviewWidth <= 0) LayoutOptionsPreview(OptionsFrm->Values.FirstRun);

    SetUpDesktopCalendar();
    if (OptionsPreview().PreviewImage.isNull())
        RenderOptionsPreview(GetBackgroundPicturePath(true), TOptionsPage::General);
    OptionsPreview().CalendarAreaVisible = false;
}

void DrawWallpaperWithoutCalendar() { BuildDesktopWallpaper(GetBackgroundPicturePath(false), false, false); }
