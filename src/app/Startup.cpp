/*
 * Takes the program from launch to an open calendar database, or to an exit code and a message.
 * The registry error reporter goes in first, so trouble met by a later step is already shown; the
 * program folder follows, because the database path lies inside it. Each handled failure returns
 * exit code 1 with no calendar.
 */
#include "app/Startup.h"

#include "platform/core/ProgramFolder.h"
#include "platform/registry/RegistryError.h"
#include "platform/ui/MessageBox.h"

#include <QFileInfo>

namespace {
const char* const DatabaseNotFoundText = "Database not found.";
const char* const DatabaseInUseText =
    "Database is already opened by another user. Only one user can access the local database at a time.";
} // namespace

StartupResult StartProgram()
{
    StartupResult result;
    SetRegistryErrorReporter([](const QString& text) { ShowMessage(text, QString(), TMsgIcon::Warning); });

    QString error;
    if (ProgramFolder::EnsureExists(&error) == ProgramFolder::SeedResult::Failed) {
        ShowMessage(error, QString(), TMsgIcon::Error);
        result.exitCode = 1;
        return result;
    }

    const QString path = ProgramFolder::FilePath("calendar.mrv");
    if (!QFileInfo(path).isFile()) {
        ShowMessage(DatabaseNotFoundText);
        result.exitCode = 1;
        return result;
    }
    // Only DatabaseError is turned into a message and an exit code here; an exception of another
    // type passes on to the caller.
    try {
        result.calendar = std::make_unique<Database>(Database::Open(path));
    } catch (const DatabaseError& e) {
        if (e.JetCode() == DatabaseError::FileInUse)
            ShowMessage(DatabaseInUseText);
        else
            ShowMessage(e.Message(), QString(), TMsgIcon::Error);
        result.exitCode = 1;
    }
    return result;
}
