#pragma once
// The program's calendar database as a restore sees it: the main connection
// of the database module. Opening reloads the entries and the records grid,
// and shows the module's own messages.
#include "transfer/RestoreDatabase.h"

#include <QString>

class TDatabasesDM;

class TMainDatabaseTarget : public restore::IRestoreTarget
{
public:
    TMainDatabaseTarget(TDatabasesDM& module, const QString& path) : m_module(module), m_path(path) {}
    void CloseDatabase() override;
    bool OpenDatabase() override;

private:
    TDatabasesDM& m_module;
    QString m_path;
};
