#pragma once
// The program-wide state the entry store works with: the scheduler storage
// (owned by the main window), the windows that show
// entries, the flag StorageUpdating, the date range the records grid shows,
// and the word for an untitled entry. The main window hands its parts over
// when it is created and takes them back when it goes. Main thread only.
#include "platform/core/TDateTime.h"
#include "store/EntryViews.h"

#include <QString>
#include <functional>

class Database;
class TDatabasesDM;
class TSchedulerStorage;

// --- Scheduler storage ---------------------------------------------------
// The storage the main window set, or, while none is set, one program-wide
// storage of the store's own, whose weeks start on the locale's first day.
TSchedulerStorage& EntryStorage();
void SetEntryStorage(TSchedulerStorage* storage); // null: back to the store's own

// Where the database module reads the entries from (CalendarEntries: the
// main connection, ADOConnection1, unless table Calendar is damaged). Throws
// DatabaseError when the module does not exist.
Database& EntryDatabase();

// --- Windows ---------------------------------------------------------------
// Null while the window does not exist.
struct TEntryViews
{
    IEntriesGrid* MainGrid = nullptr;        // tvAppointments of the main window
    IDateSelection* Navigator = nullptr;     // the main window's date navigator
    IEntryCommands* MainCommands = nullptr;  // the main window's entry commands
    IEntriesGrid* DayPopupGrid = nullptr;    // tvAppointments of the day popup
    IEntryCommands* DayPopupCommands = nullptr;
    IDayPopupWindow* DayPopup = nullptr;     // the day popup itself, set with its grid
};
TEntryViews& EntryViews();

// --- StorageUpdating ---------------------------------------------------------
// While set, the storage's inserted, modified and deleted handlers return at
// once: the program is changing the storage itself and writes the database
// on its own.
bool StorageUpdating();

// Sets the flag (or clears it, for a writer that lets the handlers run for a
// moment) and puts back the value it found when it goes, also when an
// exception leaves the scope.
class TStorageUpdatingGuard
{
public:
    explicit TStorageUpdatingGuard(bool value = true);
    ~TStorageUpdatingGuard();
    TStorageUpdatingGuard(const TStorageUpdatingGuard&) = delete;
    TStorageUpdatingGuard& operator=(const TStorageUpdatingGuard&) = delete;

private:
    bool m_previous;
};

// --- GridDateRange -----------------------------------------------------------
// The navigator selection the main records grid shows; zero until the first
// refill. Written only by RefreshEntriesGrid.
struct TGridDateRange
{
    TDateTime First;
    TDateTime Last;
    int Count = 0;
    bool operator==(const TGridDateRange&) const = default;
};
TGridDateRange& GridDateRange();

// --- Untitled ------------------------------------------------------------------
// The title written for an entry saved without one: the rich-text module's
// localized word once it has set its provider, "Untitled" before.
QString EntryUntitledText();
void SetUntitledTextProvider(std::function<QString()> provider);

// Makes the database module's reload load every entry into the storage and
// refill the records grid (forced).
void ConnectEntryStore(TDatabasesDM& module);
