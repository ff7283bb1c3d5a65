#pragma once
// The export and import module: the export template database
// (Templates/export.tdb, table CalendarExp) and one other calendar database
// file picked as an export target or import source, of the program's own
// format or the sibling format (which may carry a password). It exists only
// while the export or import dialog is open; freeing it closes whatever is
// still open.
#include "platform/database/Database.h"

#include <QObject>
#include <QString>

class TDatabasesEx : public QObject
{
    Q_OBJECT
public:
    explicit TDatabasesEx(QObject* parent = nullptr);
    ~TDatabasesEx() override;

    Database& ADOConnectionExport() { return m_connectionExport; } // Templates/export.tdb
    Database& ADOConnectionVMD() { return m_connectionVMD; }       // the other file

    // Opens the export template exclusively; true when open.
    [[nodiscard]] bool OpenExportTemplate();
    // Closes the export template and compacts it in place.
    void CloseExportTemplate();
    // Opens a database file of the program's own format exclusively.
    [[nodiscard]] bool OpenExternalDatabase(const QString& path);
    // The same for the sibling format, asking for the password when it has one.
    [[nodiscard]] bool OpenExternalDatabaseWithPassword(const QString& path);
    void CloseExternalDatabase();

private:
    // The steps both openers share. Protected: the file has a password and
    // askForPassword was set (the connection is closed, nothing was shown).
    enum class OpenOutcome { Opened, Failed, Protected };
    OpenOutcome openExternal(const QString& path, bool askForPassword);

    Database m_connectionExport;
    Database m_connectionVMD;
};

extern TDatabasesEx* DatabasesEx;

// Created by the Export and Import commands before their dialog (an existing
// module is returned) and freed after it.
TDatabasesEx* CreateDatabasesEx();
void FreeDatabasesEx();
