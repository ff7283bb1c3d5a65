/*
 * Forwards close and open to the database module; success is read from the connection afterwards.
 */
#include "transfer/MainDatabaseTarget.h"

#include "store/Databases.h"

void TMainDatabaseTarget::CloseDatabase() { m_module.ADOConnection1().Close(); }

bool TMainDatabaseTarget::OpenDatabase()
{
    m_module.OpenDatabase(m_path);
    return m_module.ADOConnection1().IsOpen();
}
