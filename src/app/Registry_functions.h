#pragma once
// The settings routines of the application frame: the product key, the
// program stamp, the first-run defaults, the small savers that other windows
// call for single groups of values, the save-everything call, the toolbar
// layout version, the global hot key and the autostart entry.
//
// Every routine opens its own registry object on one key under the product
// key (creating the key when missing) and lets it go at once. Every saver
// fails alone: a write that cannot be saved is shown with the standard
// exception box, what was written before it stays, and the caller goes on.
#include <QString>
#include <functional>

class TOptionValues;
class TRegistry;

inline const QString ProductKey = QStringLiteral("\\Software\\Velmora\\Morvanta");
inline const QString OptionsSubKey = QStringLiteral("Options");
inline const QString CalendarOptionsSubKey = QStringLiteral("Options\\Calendar");
// "\Software\Velmora\Morvanta\<relative>"; the product key itself for an empty text.
QString ProductSubKey(const QString& relative);

// Opens ProductSubKey(relative), creating it when missing, for a saver. Throws
// ESettingsKeyUnavailable when it cannot (the settings store has told why).
struct ESettingsKeyUnavailable
{
    QString key;
};
void OpenSettingsKey(TRegistry& reg, const QString& relative);
// Runs one saver's writes. A failed write is shown with the standard exception
// box; returns true when everything was written.
bool RunSettingsSaver(const std::function<void()>& writes);

// Program, Version and File under the product key.
void WriteProgramStamp();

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

// The savers SaveAllSettings calls, in this order. Their units register them;
// an empty function removes one.
enum class TSettingsSaver { MainWindowSettings, ViewSettings, Dictionaries, SpellingOptions };
void RegisterSettingsSaver(TSettingsSaver which, std::function<void()> saver);
// Runs the registered savers in order; one that fails does not stop the others.
void SaveAllSettings();

// The main window's bar layout lives under MainForm\Toolbars and is versioned
// by MainForm\ToolbarsVersion. The layout itself is stored by the bars'
// implementation, which installs these hooks.
inline constexpr int CurrentToolbarsVersion = 3;
struct TToolbarLayoutStore
{
    std::function<void(const QString& registryPath)> Load;
    std::function<void(const QString& registryPath)> Save;
    std::function<void()> RepairRibbon; // ResetRibbonIfBroken
};
void SetToolbarLayoutStore(TToolbarLayoutStore store);
QString ToolbarsRegistryPath(); // "\Software\Velmora\Morvanta\MainForm\Toolbars"
// Reads the stored version (0 when MainForm or the value is missing), writes
// the current one when it differs, loads the layout only when it matched, and
// repairs the ribbon in every case.
void LoadToolbarSettings();
void SaveToolbarSettings();
void WriteToolbarsVersion();

// The global hot key from its text: "F1".."F12", or "Ctrl+Alt+" and one
// character (its code is the key). Sets HotKeyAtom for any text starting with
// "F" or "Ctrl+Alt+"; returns whether a key was grabbed (a key another program
// holds, or no X11 display, gives false and nothing else).
bool RegisterHotKeyFromText(const QString& text, TOptionValues& values);
// Removes our registration when HotKeyAtom is set.
void UnregisterProgramHotKey(const TOptionValues& values);

// The autostart entry that starts the program at logon: created (or rewritten
// with the current program path) or removed. A failure is shown.
void SetStartupShortcut(bool create);
bool StartupShortcutExists();
