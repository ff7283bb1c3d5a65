#pragma once
// Option routines that work on the option values and the settings store
// together: the first-run defaults, the savers of single groups of options
// that other windows call, and the global hot key. Each saver fails alone,
// as every settings saver does (see RunSettingsSaver).
#include "options/OptionCatalogue.h"

#include <QString>
#include <optional>

enum class THotKeyResult;

// A first run is a missing MainForm key (only tested, never created here):
// every option is set to its first-run value and written through SaveOptions.
// Returns whether this was a first run.
bool ApplyFirstRunDefaults(TOptionValues& values);

// Writes the stored rows of one key and group as they are cached.
bool SaveOptionGroup(const TOptionValues& values, TOptionKey key, TOptionGroup group);
// The background group of CalendarSettings refreshed from the fields and
// written under Options\Calendar (ChangerTime and ShowOnPrimaryMonitor as cached).
bool SaveDesktopBackgroundSettings(TOptionValues& values);
// CalendarAreaPB into CalendarSettings, then its four values under Options\Calendar.
bool SaveCalendarArea(TOptionValues& values);
bool SaveUpdateChecked(const TOptionValues& values);
bool SaveNotRemindVersion(const TOptionValues& values);
bool SaveDeleteConfirmation(const TOptionValues& values);

// The global hot key from its text: "F1".."F12", or "Ctrl+Alt+" and one
// character (its code is the key). Sets HotKeyAtom for any text starting with
// "F" or "Ctrl+Alt+". The key takes the place of the one registered before only
// when it is held (HeldHotkey is then the text); otherwise the old one stays.
// The result of the registration, or nothing when the text names no key. Start-up ignores the result: a key another program holds
// (or no X11 display) simply gives no hot key.
std::optional<THotKeyResult> RegisterHotKeyFromText(const QString& text, TOptionValues& values);
// Removes our registration when HotKeyAtom is set.
void UnregisterProgramHotKey(TOptionValues& values);
// The hot key as OK and Apply set it from the options: Hotkey is registered in
// place of the old key; a text that names no key (empty, exactly "Ctrl+Alt+")
// only removes the old registration. A key that another program holds is
// reported to the user, who has just chosen it, with the old key that still
// works; refused, when given, then says so (the caller must not store the
// refused key). Returns whether the chosen key is registered now.
bool SetHotKeyFromOptions(TOptionValues& values, bool* refused = nullptr);
