#pragma once
// Redrawing the desktop calendar after an entry change, only when the entry
// is visible in the six weeks the calendar shows. The entries are listed
// without the storage's filter: a completed entry hidden from the grids is
// still drawn on the desktop. Main thread only.
#include "platform/core/TDateTime.h"

class TSchedulerEvent;

// True when the entry has an event or occurrence in the six weeks shown: for
// a single or recurring entry any with its row ID (for a recurring entry
// also any of its changed occurrences), for an occurrence the one with its
// row ID and recurrence index.
bool EntryShownOnDesktop(const TSchedulerEvent& event);

// True when the time from start to finish touches the six weeks shown.
bool DesktopShowsTime(TDateTime start, TDateTime finish);

// Rebuilds the wallpaper from the saved background picture, with the
// calendar, when EntryShownOnDesktop; otherwise does nothing.
void RefreshWallpaperForEntry(const TSchedulerEvent& event);
