#pragma once
// The main window's one-second housekeeping tick as a decision over what the
// tick sees: the clock label, the wallpaper changer, the day change and the
// mouse hook's watchdog. The main window gathers the input, runs the steps
// that come back and owns the timer. The time and the cursor come through
// THousekeepingSources, so tests drive both.
#include "desktop/DesktopClicks.h"
#include "platform/core/TDateTime.h"

#include <QDate>
#include <QPoint>

#include <functional>
#include <optional>

struct THousekeepingInput
{
    bool OptionsWindowExists = true;
    bool MainWindowVisible = false;
    // The wallpaper changer.
    bool ChangerBusy = false;
    bool OptionsDialogVisible = false;
    int BackgroundMode = 0; // the saved mode; 2 is the picture folder
    bool EnableRotation = false;
    double ChangerTime = 0;  // OLE date of the next picture; -700000 when not set
    // The day change.
    TDateTime Now;
    QDate CurrentDay;
    // The watchdog.
    bool WatchdogActive = true;
    bool HookThreadRunning = false;
    std::optional<QPoint> Cursor; // none when the position cannot be read
    bool HookHasReported = false;
    int LastMoveX = -1, LastMoveY = -1;
    TDateTime LastMoveTime;
    bool HookFailed = false;
};

struct THousekeepingSteps
{
    bool UpdateClock = false;
    bool ChangePicture = false;
    bool DayChanged = false;
    bool RestartHook = false;
    bool ReportHookFailure = false;
    bool operator==(const THousekeepingSteps&) const = default;
};

THousekeepingSteps HousekeepingTick(const THousekeepingInput& in);

// Where the tick reads the time and the cursor.
struct THousekeepingSources
{
    std::function<TDateTime()> Now = [] { return ::Now(); };
    // The cursor's screen position; none when it cannot be read.
    std::function<std::optional<QPoint>()> Cursor;
};
// The cursor as Qt reports it; none on a platform without a pointer.
std::optional<QPoint> DesktopCursorPosition();
