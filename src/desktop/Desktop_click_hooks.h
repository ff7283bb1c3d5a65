#pragma once
// Where a desktop double click hands on to windows that arrive as their own
// parts. The main window fills these once it has them; an empty hook has the
// behaviour given with it. Main thread only.
#include "platform/core/TDateTime.h"

#include <functional>

struct TDesktopClickHooks
{
    // Lists the day of the double-clicked cell (column 0 to 6, row 0 to 5)
    // in the day popup. Empty: nothing happens.
    std::function<void(int column, int row, TDateTime day)> ShowDayEntriesList;
    // Brings the program to the front while a modal box or dialog is up.
    // Empty: the modal window, or else the active window, is raised and
    // activated.
    std::function<void()> BringToFront;
};
TDesktopClickHooks& DesktopClickHooks();
