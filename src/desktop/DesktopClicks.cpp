#include "desktop/DesktopClicks.h"

#include "app/frame/ModalActive.h"
#include "desktop/DesktopMonth.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/MouseRecordSource.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>

bool TDesktopClickTracker::Record(int x, int y, quint32 time, int interval)
{
    // The server stamps events in order: a stamp before the last one is no
    // pair, and the signed distance carries a pair across the clock's wrap.
    const qint32 elapsed = ServerTimeDiff(time, LastClickTime);
    const bool isDouble =
        LastClickCount == 1 && x == LastClickX && y == LastClickY && elapsed >= 0 && elapsed <= interval;
    LastClickCount = isDouble ? 2 : 1;
    LastClickX = x;
    LastClickY = y;
    LastClickTime = time;
    return isDouble;
}

bool IsDesktopClickAt(int x, int y)
{
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    return display && IsDesktopWindowAt(display, x, y);
}

namespace {

void bringToFront(TDesktopCalendar& calendar)
{
    if (calendar.ClickTarget) {
        calendar.ClickTarget->BringToFront();
        return;
    }
    QWidget* front = QApplication::activeModalWidget();
    if (!front) front = QApplication::activeWindow();
    if (!front) return;
    front->raise();
    front->activateWindow();
}

} // namespace

void DesktopClick(TDesktopCalendar& calendar, bool isDouble, int x, int y)
{
    if (calendar.HiddenByDesktop) return;
    // A click is meant for a desktop icon while one is selected. On X11 the
    // icons belong to whichever file manager draws the desktop, and no common
    // protocol tells their selection, so no click is set aside for it.
    if (!isDouble) {
        calendar.Page(HitTestMonthArrow(calendar.Arrows, x, y));
        return;
    }
    if (ModalActive()) {
        bringToFront(calendar);
        return;
    }
    const auto [column, row] = HitTestCalendarCell(calendar.Grid, x, y);
    if (column < 0 || row < 0) return;
    if (calendar.ClickTarget) calendar.ClickTarget->ShowDayEntriesList(column, row, calendar.Shown.CellDate(column, row));
}

void DesktopClick(bool isDouble, int x, int y) { DesktopClick(DesktopCalendar(), isDouble, x, y); }

THookWatchdogAction HookWatchdogRule(const THookWatchdogInput& in)
{
    THookWatchdogAction action;
    const bool moved = std::abs(in.Cursor.x() - in.LastMoveX) > HookWatchdogDistance ||
                       std::abs(in.Cursor.y() - in.LastMoveY) > HookWatchdogDistance;
    const bool stale = in.Now.ms() - in.LastMoveTime.ms() > HookWatchdogAgeMs;
    action.RestartHook = in.HasReported && moved && stale;
    action.ReportFailure = in.HookFailed;
    return action;
}
