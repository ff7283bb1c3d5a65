/*
 * Manages two further database connections: one to the export template in the program folder, one
 * to an external file given by its path. Opening closes whatever the same connection held before,
 * and failures end in a message and a false result. Closing the template may also compact its
 * file. CreateDatabasesEx and FreeDatabasesEx look after the one shared object behind DatabasesEx.
 */
#include "store/ExportImportDatabases.h"

#include "app/frame/StandardException.h"
#include "platform/core/ProgramFolder.h"
#include "store/DatabaseMessages.h"
#include "store/Databases.h"

#include <QFile>
#include <QFileInfo>

TDatabasesEx* DatabasesEx = nullptr;

namespace {

QString exportTemplatePath() { return ProgramFolder::FilePath(QStringLiteral("Templates/export.tdb")); }

} // namespace

TDatabasesEx::TDatabasesEx(QObject* parent) : QObject(parent) {}

TDatabasesEx::~TDatabasesEx()
{
    // Clears the shared pointer only if it points here, so destroying another instance leaves it
    // alone.
    if (DatabasesEx == this) DatabasesEx = nullptr;
}

bool TDatabasesEx::OpenExportTemplate()
{
    m_connectionExport.Close();
    try {
        m_connectionExport = Database::Open(exportTemplatePath());
    } catch (const std::exception& e) {
        m_connectionExport.Close();
        ShowException(e);
    }
    return m_connectionExport.IsOpen();
}

void TDatabasesEx::CloseExportTemplate()
{
    if (!m_connectionExport.IsOpen()) return;
    // A template without free pages has nothing to give back (the export
    // writes its rows straight to the file, so this is the usual case):
    // compacting it would only copy it. A leftover work file still goes.
    bool nothingToReclaim = false;
    // If the check fails, the flag stays false and the file is compacted after all. The query is
    // local to this block, so it is gone before the connection closes.
    try {
        Query free = m_connectionExport.Prepare(QStringLiteral("PRAGMA freelist_count"));
        nothingToReclaim = free.Next() && free.Int64At(0) == 0;
    } catch (const std::exception&) {
    }
    m_connectionExport.Close();
    const QString leftover = ProgramFolder::FilePath(QStringLiteral("Templates/export.tmp"));
    if (nothingToReclaim) {
        // isFile follows links and is false for a dangling one, hence the separate test for a
        // link.
        if (QFileInfo(leftover).isFile() || QFileInfo(leftover).isSymLink()) QFile::remove(leftover);
        return;
    }
    TDatabasesDM::CompactTemplateFile(exportTemplatePath(), leftover);
}

TDatabasesEx::OpenOutcome TDatabasesEx::openExternal(const QString& path, bool askForPassword)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        dbmessages::Show(dbmessages::DatabaseNotFound);
        return OpenOutcome::Failed;
    }
    m_connectionVMD.Close();
    try {
        m_connectionVMD = Database::Open(path);
        return OpenOutcome::Opened;
    } catch (const DatabaseError& e) {
        m_connectionVMD.Close();
        if (e.JetCode() == DatabaseError::FileInUse) {
            dbmessages::Show(dbmessages::OpenedByAnotherUser);
            return OpenOutcome::Failed;
        }
        // Returned without a message, so that the caller can ask for the password. When asking is
        // not wanted, a wrong password is shown like other errors.
        if (e.JetCode() == DatabaseError::WrongPassword && askForPassword) return OpenOutcome::Protected;
        ShowException(e);
    } catch (const std::exception& e) {
        m_connectionVMD.Close();
        ShowException(e);
    }
    return OpenOutcome::Failed;
}

bool TDatabasesEx::OpenExternalDatabase(const QString& path)
{
    return openExternal(path, false) == OpenOutcome::Opened && m_connectionVMD.IsOpen();
}

bool TDatabasesEx::OpenExternalDatabaseWithPassword(const QString& path)
{
    const OpenOutcome outcome = openExternal(path, true);
    // Only a protected file goes on to the password question; openExternal has already shown the
    // message for a failure.
    if (outcome != OpenOutcome::Protected) return outcome == OpenOutcome::Opened && m_connectionVMD.IsOpen();

    // Ask until the password opens the file or the user gives up; the
    // password lives only in the options of this open.
    QString password;
    // Without the database module nobody can ask, which counts as not opened.
    const bool opened = DatabasesDM && DatabasesDM->OpenWithAskedPassword(m_connectionVMD, path, {}, password);
    password.fill(QChar(u'\0'));
    if (!opened) m_connectionVMD.Close();
    return opened;
}

void TDatabasesEx::CloseExternalDatabase()
{
    if (m_connectionVMD.IsOpen()) m_connectionVMD.Close();
}

TDatabasesEx* CreateDatabasesEx()
{
    // Repeated calls return the same object. It has no parent, so it lives until FreeDatabasesEx
    // deletes it.
    if (!DatabasesEx) DatabasesEx = new TDatabasesEx();
    return DatabasesEx;
}

void FreeDatabasesEx()
{
    delete DatabasesEx; // the destructor clears the pointer
    DatabasesEx = nullptr;
}
