#pragma once
// The rules of desktop clicks, apart from the thread that reports them: which
// releases count (those over the desktop), when two make a double click, what
// a click on the calendar does, and when the mouse hook needs replacing.
// Main thread only.
#include "platform/core/TDateTime.h"

#include <QPoint>
#include <QtGlobal>

// The last accepted desktop release and the double-click rule.
struct TDesktopClickTracker
{
    int LastClickX = -1;
    int LastClickY = -1;
    quint32 LastClickTime = 0; // the X server's time stamp
    int LastClickCount = 0;    // 0 before the first click, then 1 or 2

    // Records an accepted release (server time stamp) and tells whether it
    // completes a double click: the click before was a single one at exactly
    // this point, at most interval milliseconds earlier (across the server
    // clock's wrap). A third release right after a double click is single.
    bool Record(int x, int y, quint32 time, int interval);
};

// True when the point of the screen shows the desktop on Qt's X display.
// Without an X11 connection (another platform) no point does.
bool IsDesktopClickAt(int x, int y);

// Where a double click on the desktop calendar leads: the main window
// registers itself as the calendar's ClickTarget once it exists.
class IDesktopClickTarget
{
public:
    virtual ~IDesktopClickTarget() = default;
    // Lists the day of the double-clicked cell (column 0 to 6, row 0 to 5)
    // in the day popup.
    virtual void ShowDayEntriesList(int column, int row, TDateTime day) = 0;
    // Brings the program to the front while a modal box or dialog is up.
    virtual void BringToFront() = 0;
};

// One accepted click at a screen point. A single click on a header arrow
// pages the month or the year (also while ModalActive is set) and rebuilds
// the wallpaper; a double click on a day lists that day, or, while
// ModalActive is set, only brings the program to the front. Without a click
// target a double click on a day does nothing, and bringing to the front
// raises and activates the modal window, or else the active window. Where the
// desktop hides the calendar (TDesktopCalendar::HiddenByDesktop) no click
// does anything.
class TDesktopCalendar;
void DesktopClick(TDesktopCalendar& calendar, bool isDouble, int x, int y);
// The same on the program's desktop calendar.
void DesktopClick(bool isDouble, int x, int y);

// --- The mouse hook's watchdog --------------------------------------------------
constexpr int HookWatchdogIntervalMs = 1000;
constexpr int HookWatchdogDistance = 10;  // pixels, on either axis
constexpr qint64 HookWatchdogAgeMs = 3000; // of the hook's last report

struct THookWatchdogInput
{
    bool HasReported = false; // the hook saw at least one event
    int LastMoveX = -1, LastMoveY = -1;
    TDateTime LastMoveTime;
    bool HookFailed = false;
    QPoint Cursor;
    TDateTime Now;
};

struct THookWatchdogAction
{
    bool RestartHook = false;   // replace the thread with a new one
    bool ReportFailure = false; // stop watching and tell the user once
    bool operator==(const THookWatchdogAction&) const = default;
};

// A hook that reported once but has not seen the cursor wander more than
// HookWatchdogDistance pixels away for over HookWatchdogAgeMs is replaced; a
// hook that failed is reported.
THookWatchdogAction HookWatchdogRule(const THookWatchdogInput& in);
