#pragma once
// Option routines that work on the option values and the settings store
// together: the first-run defaults, the small savers other windows call for
// single groups of options, and the global hot key. Each saver fails alone,
// as every settings saver does (see RunSettingsSaver).
#include <QString>

class TOptionValues;

// A first run is a missing MainForm key (only tested, never created here): the
// first-run values are set on the holder and every option is written through
// SaveOptions. Returns whether this was a first run.
bool ApplyFirstRunDefaults(TOptionValues& values);

// The background group of CalendarSettings refreshed from the fields and
// written under Options\Calendar (ChangerTime and ShowOnPrimaryMonitor as cached).
bool SaveDesktopBackgroundSettings(TOptionValues& values);
// CalendarAreaPB into CalendarSettings, then its four values under Options\Calendar.
bool SaveCalendarArea(TOptionValues& values);
bool SaveUpdateChecked(const TOptionValues& values);
bool SaveNotRemindVersion(const TOptionValues& values);
// DeleteConfirmation from cxCheckBox6.
bool SaveDeleteConfirmation(const TOptionValues& values);

// The global hot key from its text: "F1".."F12", or "Ctrl+Alt+" and one
// character (its code is the key). Sets HotKeyAtom for any text starting with
// "F" or "Ctrl+Alt+"; returns whether a key was grabbed (a key another program
// holds, or no X11 display, gives false and nothing else).
bool RegisterHotKeyFromText(const QString& text, TOptionValues& values);
// Removes our registration when HotKeyAtom is set.
void UnregisterProgramHotKey(const TOptionValues& values);
