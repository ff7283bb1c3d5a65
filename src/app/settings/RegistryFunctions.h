#pragma once
// The settings routines of the application frame: the product key, the
// program stamp, the savers that other windows register, the save-everything
// call, the toolbar layout version and the autostart entry.
//
// Every routine opens its own registry object on one key under the product
// key (creating the key when missing) and lets it go at once. Every saver
// fails alone: a write or save that fails is shown with the standard
// exception box, what was written before a refused write stays, and the
// caller goes on.
#include <QString>
#include <functional>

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
// Runs one saver's writes as one batch of the settings store (TRegistryBatch):
// the file is saved once, when they are done (or, when called inside another
// saver, at the end of the outermost). A failed write or save (of the settings
// or of a file the saver writes beside them) is shown with the standard
// exception box and never thrown on; returns true when everything was written.
bool RunSettingsSaver(const std::function<void()>& writes);

// Program, Version and File under the product key.
void WriteProgramStamp();

// The savers SaveAllSettings calls, in this order. Their units register them;
// an empty function removes one.
enum class TSettingsSaver { MainWindowSettings, ViewSettings, Dictionaries, SpellingOptions };
void RegisterSettingsSaver(TSettingsSaver which, std::function<void()> saver);
// Runs the registered savers in order; one that fails does not stop the others.
void SaveAllSettings();

// The exit saves its settings in steps (the savers, then each window and
// module as it is destroyed): held from the exit command to the end of the
// shutdown, they are one save of the settings file. Should the event loop run
// on instead of ending, the hold ends as soon as it gets back to it. A failed
// save is told when the hold ends.
void HoldSettingsSavesForExit();
void ReleaseSettingsSavesForExit();

// The settings the rich-text module holds (the automatic spell-check switch,
// the search and the print settings), which the options dialog's OK also
// writes. The module registers them while it exists; an empty function
// removes one.
enum class TModuleSettingsSaver { AutoSpellCheck, Search, Print };
void RegisterModuleSettingsSaver(TModuleSettingsSaver which, std::function<void()> saver);
// Runs them in that order, as one save of the settings store; one that fails
// does not stop the others.
void SaveModuleSettings();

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

// The autostart entry that starts the program at logon: created (or rewritten
// with the current program path) or removed. A failure is shown.
void SetStartupShortcut(bool create);
bool StartupShortcutExists();
