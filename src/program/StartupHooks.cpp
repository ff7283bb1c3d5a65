#include "program/StartupHooks.h"

#include "desktop/DesktopCalendarStart.h"
#include "desktop/DesktopClickReceiver.h"
#include "desktop/UninstallWallpaper.h"
#include "mainwindow/MainForm.h"
#include "options/OptionsForm.h"
#include "platform/ui/MessageBox.h"

#include <QTimer>

void RestoreWallpaperForUninstall() { RestoreUserWallpaper(); }

void SetUpDesktopCalendarAtStart() { StartDesktopCalendar(); }

// The housekeeping tick watches the mouse hook too; the receiver must exist
// for it, its own watchdog timer stays off.
void SwitchOnHousekeepingTimer()
{
    EnsureDesktopClickReceiver(MainFrm);
    MainFrm->SwitchOnHousekeeping();
}

// The receiver belongs to the main window: when that goes, the hook ends.
void StartMouseHookThread() { EnsureDesktopClickReceiver(MainFrm)->StartMouseHook(); }

// The first start opens the options on their Desktop page, and the start
// goes on when the user closes them. Only over a shown main window.
void OpenFirstRunOptions()
{
    if (!OptionsFrm || !MainFrm || !MainFrm->isVisible() || !OptionsFrm->Values.FirstRun) return;
    OptionsFrm->Values.FirstRun = false;
    OptionsFrm->ShowDesktopPage();
    if (WindowsAnsweredAtOnceForTests())
        QTimer::singleShot(0, OptionsFrm, [] {
            if (OptionsFrm && OptionsFrm->isVisible()) OptionsFrm->cancel();
        });
    MainFrm->optionsAction->trigger();
}

// The tip window opens without waiting for it.
void OpenTipOfTheDayAtStart()
{
    if (OptionsFrm && MainFrm && OptionsFrm->Values.ShowTips) MainFrm->tipOfTheDayAction->trigger();
}
