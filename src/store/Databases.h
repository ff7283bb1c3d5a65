#pragma once
// The database module: every connection to the program's own database files.
// The calendar database is held exclusively from start to exit; the
// print-template database is open while the print dialog is up; a test
// connection checks a file before it is compacted, backed up or restored.
//
// Callers prepare their queries on the connections (ADOConnection1() for
// table Calendar, ADOConnectionTemplates() for PrintTemplates and
// CalendarPrint). The module shows its own messages; a password typed at a
// prompt only ever lives in the options of the connection being opened.
#include "platform/database/Database.h"
#include "store/AppendedEntries.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

struct TCalendarClipboardRec; // one copied entry; defined by the entry store

class TDatabasesDM : public QObject
{
    Q_OBJECT
public:
    explicit TDatabasesDM(QObject* parent = nullptr); // runs DataModuleCreate
    ~TDatabasesDM() override;                        // runs DataModuleDestroy

    // The connections, named after the components they stand in for.
    Database& ADOConnection1() { return m_connection1; }               // calendar.mrv
    Database& ADOConnectionTemplates() { return m_connectionTemplates; } // Templates/PrintTemplates.prt
    Database& ADOConnectionPack() { return m_connectionPack; }           // test connection

    // Opens the calendar database exclusively as the main database and loads
    // it. The caller learns success from ADOConnection1().IsOpen(): it stays
    // closed only when the file is in use by another process or fails to open
    // for a reason other than damage (each told). A file that cannot be
    // changed (no write permission bit, or not writable by this user, on the
    // file or its folder) is opened read-only, and the user is told so once,
    // before the entries load. The file is checked first; one that fails
    // SQLite's quick check, lacks table Calendar or a column of it, or cannot
    // be read by SQLite at all is opened read-only (CalendarDamaged), nothing
    // is written into it, and its entries are read from what can still be
    // read of it (CalendarEntries), none at all for a file SQLite cannot read:
    // ADOConnection1 is then an empty calendar in memory. One message names
    // the file, the problem and the way out.
    void OpenDatabase(const QString& path);
    // The open calendar database failed its check at opening (damaged, or not
    // the program's calendar) and is held read-only.
    bool CalendarDamaged() const { return m_calendarDamaged; }
    // Where the entries are read from: the calendar database, or, when pages
    // of its table Calendar are damaged or its table is not the program's, a
    // copy in memory of the rows that could still be read (changes refused).
    // ADOConnection1 stays on the file and holds it; a backup takes the file
    // as it is.
    Database& CalendarEntries() { return m_salvaged.IsOpen() ? m_salvaged : m_connection1; }
    // Checks that table Calendar is there; reports through the standard
    // exception box and returns false when it is not.
    bool OpenCalendarTable();
    // Loads every entry into the scheduler storage and refreshes the records
    // grid, through OnReloadEntries.
    void ReloadCalendarEntries();
    void ReloadCalendarEntries(const TAppendedEntries& appended);

    // Compacts a database file in place; true when the compaction ran.
    [[nodiscard]] bool PackDatabase(const QString& path);
    // True when the file exists and opens exclusively without a password.
    [[nodiscard]] bool TestDatabase(const QString& path);
    // Writes the dated backup cabinet of a database file into a folder. The
    // cabinet gets the database's mode; it is written under a hidden work
    // name and takes its own name only when complete.
    [[nodiscard]] bool BackupDatabase(const QString& path, const QString& folder);
    // At start, before anything else uses the scratch folder: removes the work
    // file of a backup that was killed while it wrote.
    static void RemoveAbandonedBackupWork();
    // Opens Templates/PrintTemplates.prt exclusively; true when open.
    [[nodiscard]] bool OpenTemplates();
    // Closes the print-template database and compacts it in place; does
    // nothing when it is not open.
    void CompactTemplates();

    // Shows the password prompt; the typed password, or empty after Cancel.
    QString AskDatabasePassword(bool wrong);
    // Asks for the password of a protected file until `connection` opens `path`
    // with it; false once the user gives up (an empty answer). A wrong password
    // (3031) asks again saying so, other failures are shown and asked again.
    // `password` keeps the one that opened the file.
    [[nodiscard]] bool OpenWithAskedPassword(Database& connection, const QString& path,
                                             Database::Options options, QString& password);

    // Compacts a template database of the program folder in place, deleting a
    // leftover work file `leftover` first. On failure the file stays as it was;
    // only a full disk is told.
    static bool CompactTemplateFile(const QString& path, const QString& leftover);

    // The full path of the calendar database OpenDatabase opened last.
    QString DatabasePath;
    // The entries copied by the grid commands.
    QList<std::shared_ptr<TCalendarClipboardRec>> EntryClipboard;

    // Loads the entries into the storage (its reminders off) and refreshes the
    // records grid, forced. Set by the entry store; ReloadCalendarEntries
    // calls it.
    std::function<void()> OnReloadEntries;
    // The same after rows were appended to table Calendar (an import), given
    // what was written so that the load need not read those rows back. Not
    // set: OnReloadEntries.
    std::function<void(const TAppendedEntries&)> OnReloadAppendedEntries;

Q_SIGNALS:
    // The calendar database was opened, reopened or closed by an open that
    // failed: whether it is open, and read-only, may have changed.
    void CalendarAccessChanged();

private:
    void DataModuleCreate();
    void DataModuleDestroy();
    // Opens the file on the test connection, asking for its password when it
    // has one; false (with the message shown) when it cannot be packed.
    [[nodiscard]] bool testBeforePacking(const QString& path, QString& password);
    // Reopens the main connection on DatabasePath after a compaction or
    // backup closed it.
    void reopenMainDatabase();
    // Whether `path` is the calendar file and the main connection holds it
    // (not so while a file SQLite cannot read is stood in for in memory).
    bool holdsCalendarFile(const QString& path) const;

    Database m_connection1;
    Database m_connectionTemplates;
    Database m_connectionPack;
    Database m_salvaged; // open while table Calendar of m_connection1 is damaged
    bool m_calendarDamaged = false;
};

extern TDatabasesDM* DatabasesDM;

// Creates the module once (returns the existing one) and frees it.
TDatabasesDM* CreateDatabasesDM();
void FreeDatabasesDM();
