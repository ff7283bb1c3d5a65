#include "mainwindow/Housekeeping.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
constexpr int PicturesFolderMode = 2;
constexpr double ChangerTimeUnset = -700000.0;
} // namespace

THousekeepingSteps HousekeepingTick(const THousekeepingInput& in)
{
    THousekeepingSteps steps;
    // Before the options window exists (and after it is gone) there are no
    // option values to act on.
    if (!in.OptionsWindowExists) return steps;
    steps.UpdateClock = in.MainWindowVisible;
    // The changer waits while the options dialog is open: the user may be
    // choosing another folder or switching it off.
    const bool due = in.ChangerTime == ChangerTimeUnset || TDateTime::FromOle(in.ChangerTime) <= in.Now;
    steps.ChangePicture = !in.ChangerBusy && !in.OptionsDialogVisible && in.BackgroundMode == PicturesFolderMode &&
                          in.EnableRotation && due;
    steps.DayChanged = in.Now.Date() != in.CurrentDay;
    if (!in.WatchdogActive) return steps;
    if (in.HookThreadRunning && in.Cursor) {
        THookWatchdogInput hook;
        hook.HasReported = in.HookHasReported && in.LastMoveTime.ms() > 0;
        hook.LastMoveX = in.LastMoveX;
        hook.LastMoveY = in.LastMoveY;
        hook.LastMoveTime = in.LastMoveTime;
        hook.Cursor = *in.Cursor;
        hook.Now = in.Now;
        steps.RestartHook = HookWatchdogRule(hook).RestartHook;
    }
    steps.ReportHookFailure = in.HookFailed;
    return steps;
}

std::optional<QPoint> DesktopCursorPosition()
{
    // The offscreen platform has no pointer; its answer would be made up.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return std::nullopt;
    return QCursor::pos();
}
