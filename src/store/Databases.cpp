#include "store/Databases.h"

#include "app/frame/SplashScreenForm.h"
#include "app/frame/StandardException.h"
#include "app/frame/TmpFiles.h"
#include "platform/cabinet/BackupFile.h"
#include "platform/core/ProgramFolder.h"
#include "platform/core/TDateTime.h"
#include "platform/database/Compaction.h"
#include "platform/database/DatabaseTexts.h"
#include "platform/database/TableSalvage.h"
#include "platform/shell/MemoryTrim.h"
#include "store/CalendarFileCheck.h"
#include "store/CalendarRows.h"
#include "store/DatabaseMessages.h"
#include "store/PasswordForm.h"
#include "store/ReadableCalendar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

TDatabasesDM* DatabasesDM = nullptr;

namespace {

const QString CalendarTable = QStringLiteral("Calendar");
const QString PrintTemplatesTable = QStringLiteral("PrintTemplates");

// Overwrites a typed password before its string is released, so it does not
// linger in freed memory.
void wipe(QString& password)
{
    if (!password.isEmpty()) password.fill(QChar(u'\0'));
    password.clear();
}

bool isFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

// Whether a path may be changed: this user has write access (which also fails
// on a read-only file system), and the owner, group or others have a write
// permission bit. The bits count on their own because permissions do not stop
// root: a file or folder marked read-only is treated so for every user.
bool markedWritable(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) return false;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(native.constData(), W_OK) == 0;
}

// The calendar file cannot be changed when it or its folder (where the
// journal of every write is made) is not writable.
bool isReadOnlyCalendar(const QString& path)
{
    const QFileInfo file(path);
    return !markedWritable(file.absoluteFilePath()) || !markedWritable(file.absolutePath());
}

// Where a backup notes its work file while it writes it.
QString backupWorkRecord() { return ProgramFolder::FilePath(QStringLiteral("TmpFiles/backup-work")); }

// SQLite's findings may run long; the message shows their start.
QString shortened(const QString& text)
{
    constexpr qsizetype Shown = 300;
    return text.size() <= Shown ? text : text.left(Shown) + QStringLiteral("...");
}

// The sentence that says how the user gets on with a calendar opened
// read-only in place of one that cannot serve as it is.
QString openedReadOnly(bool anyEntries)
{
    return MessageText(anyEntries ? TText::CalendarOpenedWithEntries : TText::CalendarOpenedWithoutEntries);
}

void showUnusable(const QString& path, const calendarcheck::TFileCheck& check, bool anyEntries)
{
    HideSplashScreen();
    const QString file = QDir::toNativeSeparators(path);
    const QString problem = check.hasTable ? MessageText(TText::CalendarColumnsMissing, file,
                                                         check.missingColumns.join(QStringLiteral(", ")))
                                           : MessageText(TText::CalendarTableMissing, file);
    ShowMessage(problem + u' ' + openedReadOnly(anyEntries), QString(), TMsgIcon::Warning);
}

void showUnreadable(const QString& path, const QString& damage, bool anyEntries)
{
    HideSplashScreen();
    ShowMessage(MessageText(TText::CalendarUnreadable, QDir::toNativeSeparators(path), shortened(damage)) + u' ' +
                    openedReadOnly(anyEntries),
                QString(), TMsgIcon::Warning);
}

void showDamaged(const QString& path, const calendarcheck::TFileCheck& check)
{
    HideSplashScreen();
    ShowMessage(MessageText(check.tableDamaged ? TText::CalendarTableDamaged : TText::CalendarDamaged,
                            QDir::toNativeSeparators(path), shortened(check.damage)),
                QString(), TMsgIcon::Warning);
}

} // namespace

TDatabasesDM::TDatabasesDM(QObject* parent) : QObject(parent) { DataModuleCreate(); }

TDatabasesDM::~TDatabasesDM()
{
    DataModuleDestroy();
    if (DatabasesDM == this) DatabasesDM = nullptr;
}

void TDatabasesDM::DataModuleCreate() { EntryClipboard.clear(); }

void TDatabasesDM::DataModuleDestroy() { EntryClipboard.clear(); }

void TDatabasesDM::OpenDatabase(const QString& path)
{
    // Told on every way out, after the entries have loaded.
    const auto told = qScopeGuard([this] { Q_EMIT CalendarAccessChanged(); });
    m_salvaged.Close();
    m_connection1.Close();
    m_calendarDamaged = false;
    // A file that cannot be changed is opened read-only, so that it opens at
    // all and every write fails the same way, and the user hears at once that
    // changes will not be kept rather than at the first save.
    const bool readOnly = isReadOnlyCalendar(path);
    // What SQLite found when the file cannot be read at all.
    QString unreadable;
    const auto fail = [this](const std::exception& e) {
        HideSplashScreen();
        m_connection1.Close();
        m_salvaged.Close();
        ShowException(e);
    };
    // One exclusive open: a file that another process has open in any way is
    // refused with 3045, as the shared-then-exclusive opening did.
    try {
        m_connection1 = Database::Open(path, {.readOnly = readOnly});
    } catch (const DatabaseError& e) {
        if (e.JetCode() == DatabaseError::FileInUse) {
            HideSplashScreen();
            m_connection1.Close();
            dbmessages::Show(dbmessages::OpenedByAnotherUserOnlyOne);
            return;
        }
        unreadable = calendarcheck::DamageOf(e);
        if (unreadable.isEmpty()) return fail(e);
    } catch (const std::exception& e) {
        return fail(e);
    }
    DatabasePath = path;
    calendarcheck::TFileCheck check;
    if (unreadable.isEmpty()) {
        try {
            check = calendarcheck::CheckCalendarFile(m_connection1);
        } catch (const DatabaseError& e) {
            unreadable = calendarcheck::DamageOf(e);
            if (unreadable.isEmpty()) return fail(e);
        } catch (const std::exception& e) {
            return fail(e);
        }
    }
    // A damaged file, or one that is not the program's calendar, never ends
    // the program and never keeps the user from a backup: it is only looked
    // at, nothing is written into it, and the entries are read from what can
    // still be read of it. The user can export them, back the file up as it
    // is or restore a backup over it.
    if (!unreadable.isEmpty()) {
        // SQLite cannot read the file at all: nothing holds it, and an empty
        // calendar in memory stands in for it.
        m_connection1.Close();
        m_calendarDamaged = true;
        readablecalendar::TReadableRows rows;
        try {
            rows = readablecalendar::ReadableRowsOfFile(path);
        } catch (const std::exception& e) {
            return fail(e);
        }
        m_connection1 = std::move(rows.copy);
        if (QFileInfo(path).size() == 0) unreadable = QStringLiteral("the file is empty");
        showUnreadable(path, unreadable, rows.rows > 0);
    } else if (!check.Usable() || !check.Intact()) {
        m_calendarDamaged = true;
        try {
            if (!readOnly) {
                m_connection1.Close();
                m_connection1 = Database::Open(path, {.readOnly = true});
            }
            if (!check.Usable()) {
                // Read under the program's own columns, matched by name or place.
                readablecalendar::TReadableRows rows = readablecalendar::ReadableRows(m_connection1, !check.Intact());
                m_salvaged = std::move(rows.copy);
                showUnusable(path, check, rows.rows > 0);
            } else {
                if (check.tableDamaged) {
                    // SQLite stops at the damaged page; the rows on the pages
                    // still readable are read from the file itself into memory,
                    // where every reader of the entries finds them.
                    try {
                        m_salvaged = SalvageTable(m_connection1, CalendarTable).copy;
                    } catch (const std::exception&) {
                        m_salvaged = readablecalendar::ReadableRows(m_connection1, true).copy;
                    }
                }
                showDamaged(path, check);
            }
        } catch (const std::exception& e) {
            return fail(e);
        }
    } else if (readOnly) {
        calendarrows::ShowDatabaseReadOnly();
    }
    ReloadCalendarEntries();
}

bool TDatabasesDM::OpenCalendarTable()
{
    try {
        if (!m_connection1.IsOpen()) throw DatabaseError(QStringLiteral("The calendar database is not open."));
        if (!m_connection1.TableExists(CalendarTable))
            throw DatabaseError(
                QStringLiteral("The table \"Calendar\" is missing in \"%1\".").arg(m_connection1.Path()));
        return true;
    } catch (const std::exception& e) {
        ShowException(e);
        return false;
    }
}

void TDatabasesDM::ReloadCalendarEntries()
{
    if (OnReloadEntries) OnReloadEntries();
}

void TDatabasesDM::ReloadCalendarEntries(const TAppendedEntries& appended)
{
    if (OnReloadAppendedEntries)
        OnReloadAppendedEntries(appended);
    else
        ReloadCalendarEntries();
}

void TDatabasesDM::reopenMainDatabase()
{
    const bool readOnly = isReadOnlyCalendar(DatabasePath);
    try {
        m_connection1 = Database::Open(DatabasePath, {.readOnly = readOnly || m_calendarDamaged});
        // A compaction writes a new file from the old one's rows; once that
        // passes the check, the calendar may be written again.
        if (m_calendarDamaged) {
            const calendarcheck::TFileCheck check = calendarcheck::CheckCalendarFile(m_connection1);
            if (check.Usable() && check.Intact()) {
                m_calendarDamaged = false;
                m_salvaged.Close();
                if (!readOnly) {
                    m_connection1.Close();
                    m_connection1 = Database::Open(DatabasePath, {.readOnly = false});
                }
            }
        }
    } catch (const std::exception& e) {
        ShowException(e);
        Q_EMIT CalendarAccessChanged();
        return;
    }
    // A damaged file may lack the table; its entries come from memory.
    if (!m_calendarDamaged) OpenCalendarTable();
    Q_EMIT CalendarAccessChanged();
}

bool TDatabasesDM::holdsCalendarFile(const QString& path) const
{
    return m_connection1.IsOpen() && !m_connection1.Path().isEmpty() && path == DatabasePath;
}

bool TDatabasesDM::testBeforePacking(const QString& path, QString& password)
{
    // The exclusive test makes another process's hold on the file visible
    // before anything is changed.
    m_connectionPack.Close();
    bool protectedFile = false;
    try {
        m_connectionPack = Database::Open(path);
    } catch (const DatabaseError& e) {
        if (e.JetCode() == DatabaseError::WrongPassword) {
            protectedFile = true;
        } else {
            if (e.JetCode() == DatabaseError::FileInUse)
                dbmessages::Show(dbmessages::CannotPackInUse);
            else
                ShowException(e);
            m_connectionPack.Close();
            return false;
        }
    } catch (const std::exception& e) {
        ShowException(e);
        m_connectionPack.Close();
        return false;
    }

    // A protected file: ask until the password opens it or the user gives up.
    if (protectedFile && !OpenWithAskedPassword(m_connectionPack, path, {.exclusive = false}, password)) return false;
    m_connectionPack.Close();
    return true;
}

bool TDatabasesDM::PackDatabase(const QString& path)
{
    if (path.isEmpty()) return false;
    if (!isFile(path)) {
        dbmessages::Show(dbmessages::DatabaseNotFound);
        return false;
    }
    // The open main database needs no test: this program holds it.
    const bool reopen = holdsCalendarFile(path);
    if (reopen) m_connection1.Close();

    QString password;
    if (!reopen && !testBeforePacking(path, password)) return false;

    // The compacted copy replaces the file in one rename only once it is
    // complete and checked; on any failure the file is left as it was. The
    // password record travels with the file, so it stays protected.
    bool result = false;
    bool diskFull = false;
    try {
        ProgramFolder::MakeTmpFolder();
        CompactInPlace(path, password, ProgramFolder::TmpFolder());
        result = true;
    } catch (const std::exception& e) {
        // reported below, after the main database is back
        diskFull = IsDiskFull(e);
        std::fprintf(stderr, "%s\n", e.what());
    }
    wipe(password);

    if (reopen) reopenMainDatabase();
    if (!result) dbmessages::Show(diskFull ? dbmessages::CannotPackDiskFull : dbmessages::CannotPack);
    return result;
}

bool TDatabasesDM::TestDatabase(const QString& path)
{
    if (path.isEmpty()) return false;
    if (!isFile(path)) {
        dbmessages::Show(dbmessages::DatabaseNotFound);
        return false;
    }
    m_connectionPack.Close();
    try {
        m_connectionPack = Database::Open(path);
    } catch (const std::exception& e) {
        ShowException(e);
        m_connectionPack.Close();
        return false;
    }
    const bool connected = m_connectionPack.IsOpen();
    m_connectionPack.Close();
    return connected;
}

bool TDatabasesDM::BackupDatabase(const QString& path, const QString& folder)
{
    if (!isFile(path) || folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
    const bool reopen = holdsCalendarFile(path);
    if (reopen) m_connection1.Close();

    // The writer puts the cabinet under a hidden work name beside its final
    // one and names it only when it is complete; a failed write removes the
    // work file, a killed one is removed at the next start.
    ProgramFolder::MakeTmpFolder();
    const THeapKeptScope keepHeap;
    const Cabinet::CabinetStatus written =
        Cabinet::WriteBackupCabinet(path, folder, Today().Date(), nullptr, backupWorkRecord());
    ClearTmpFiles();

    if (reopen) reopenMainDatabase();
    return written.ok;
}

void TDatabasesDM::RemoveAbandonedBackupWork() { Cabinet::RemoveAbandonedBackupWork(backupWorkRecord()); }

bool TDatabasesDM::OpenTemplates()
{
    const QString path = ProgramFolder::FilePath(QStringLiteral("Templates/PrintTemplates.prt"));
    m_connectionTemplates.Close();
    try {
        m_connectionTemplates = Database::Open(path);
        if (!m_connectionTemplates.TableExists(PrintTemplatesTable))
            throw DatabaseError(DatabaseTexts::Text(DatabaseTexts::TableMissing, {PrintTemplatesTable, path}));
    } catch (const std::exception& e) {
        m_connectionTemplates.Close();
        ShowException(e);
        return false;
    }
    return m_connectionTemplates.IsOpen();
}

void TDatabasesDM::CompactTemplates()
{
    if (!m_connectionTemplates.IsOpen()) return;
    m_connectionTemplates.Close();
    CompactTemplateFile(ProgramFolder::FilePath(QStringLiteral("Templates/PrintTemplates.prt")),
                        ProgramFolder::FilePath(QStringLiteral("Templates/PrintTemplates.tmp")));
}

bool TDatabasesDM::CompactTemplateFile(const QString& path, const QString& leftover)
{
    if (QFileInfo(leftover).isFile() || QFileInfo(leftover).isSymLink()) QFile::remove(leftover);
    try {
        CompactInPlace(path);
        return true;
    } catch (const std::exception& e) {
        // The file stays as it was and no work file is left. Only a full disk
        // is told: every later write to that disk will fail too.
        if (IsDiskFull(e)) dbmessages::Show(dbmessages::CannotPackDiskFull);
        return false;
    }
}

QString TDatabasesDM::AskDatabasePassword(bool wrong)
{
    QString result;
    if (!PasswordFrm) PasswordFrm = new TPasswordFrm();
    QPointer<TPasswordFrm> form = PasswordFrm;
    form->PasswordWrong = wrong;
    if (form->exec() == mrOk && form) result = form->Password();
    if (form) {
        form->ClearPassword();
        form->deleteLater();
    }
    PasswordFrm = nullptr;
    return result;
}

bool TDatabasesDM::OpenWithAskedPassword(Database& connection, const QString& path, Database::Options options,
                                         QString& password)
{
    bool wrong = false;
    while (!connection.IsOpen()) {
        password = AskDatabasePassword(wrong);
        if (password.isEmpty()) return false;
        options.password = password;
        try {
            connection = Database::Open(path, options);
        } catch (const DatabaseError& e) {
            if (e.JetCode() == DatabaseError::WrongPassword)
                wrong = true;
            else
                ShowException(e);
        } catch (const std::exception& e) {
            ShowException(e);
        }
        options.password.clear(); // its share of the buffer, so the wipe below overwrites the only copy
        if (!connection.IsOpen()) wipe(password);
    }
    return true;
}

TDatabasesDM* CreateDatabasesDM()
{
    if (!DatabasesDM) DatabasesDM = new TDatabasesDM();
    return DatabasesDM;
}

void FreeDatabasesDM()
{
    delete DatabasesDM; // the destructor clears the pointer
    DatabasesDM = nullptr;
}
