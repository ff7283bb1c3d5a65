#include "desktop/DesktopCalendarStart.h"

#include "desktop/DesktopMonth.h"
#include "desktop/DesktopWallpaper.h"
#include "desktop/OptionsPreview.h"
#include "desktop/WallpaperChanger.h"
#include "options/OptionsForm.h"
#include "platform/ui/MessageBox.h"

namespace {

const QString ChangerViewName = QStringLiteral("ChangerOptionsView");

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

// The options window as the wallpaper changer sees it: registered while the
// window lives (it is the window's child) and cleared when it goes.
class TOptionsWindowChangerView : public QObject, public IChangerOptionsView
{
public:
    explicit TOptionsWindowChangerView(TOptionsFrm& window) : QObject(&window) { SetChangerOptionsView(this); }
    ~TOptionsWindowChangerView() override { ClearChangerOptionsView(this); }

    void RenderOptionsPreview(const QString& picturePath) override
    {
        ::RenderOptionsPreview(picturePath, OptionsPreview().ShownPage);
    }
    // The options window as built here shows no Apply button: nothing to disable.
    void DisableApplyButton() override {}
};

} // namespace

void InstallDesktopWallpaperHooks()
{
    static TWallpaperPipeline pipeline;
    DesktopCalendar().Wallpaper = &pipeline;
    if (OptionsFrm && !OptionsFrm->findChild<QObject*>(ChangerViewName, Qt::FindDirectChildrenOnly))
        (new TOptionsWindowChangerView(*OptionsFrm))->setObjectName(ChangerViewName);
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
    DesktopCalendar().HiddenByDesktop = DesktopWallpaperChoice().desktopNotReached;
    TellWhenDesktopNotReached();
    if (OptionsPreview().PreviewImage.isNull())
        RenderOptionsPreview(GetBackgroundPicturePath(true), TOptionsPage::General);
    OptionsPreview().CalendarAreaVisible = false;
}

void DrawWallpaperWithoutCalendar()
{
    // A run that ended before its calendar went up (a missing database) would
    // otherwise cover the user's wallpaper with a background it never adopted.
    if (!WallpaperState().CalendarSetUp) return;
    QString unwritten;
    BuildDesktopWallpaper(GetBackgroundPicturePath(false), false, false, &unwritten);
    // The calendar then stays on the desktop after the program has gone: the
    // user hears why, once, as the program ends.
    if (!unwritten.isEmpty())
        ShowMessage(unwritten, QString(),
                    TMsgIcon::Warning);
}
