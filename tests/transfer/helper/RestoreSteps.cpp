// A second process for the restore tests: the program in the middle of a
// restore, to be killed with SIGKILL at one of its steps.
//   RestoreSteps <database> <scratch folder> <backup file> <step>
// Holds <database> open exclusively, as the program does, then restores
// <backup> into it. When <step> (extracted, old-kept, new-in-place) is
// reached it prints "at <step>" and waits to be killed; with "none" it runs
// to the end and prints "done". Exit code 3 with a line on stdout when a
// step failed.
#include "platform/database/Database.h"
#include "transfer/RestoreDatabase.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

class HeldDatabase : public restore::IRestoreTarget
{
public:
    explicit HeldDatabase(const QString& path) : m_path(path) { m_db = Database::Open(path); }
    void CloseDatabase() override { m_db.Close(); }
    bool OpenDatabase() override
    {
        try {
            m_db = Database::Open(m_path);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

private:
    QString m_path;
    Database m_db;
};

const char* stepName(restore::TRestoreStep step)
{
    switch (step) {
    case restore::TRestoreStep::Extracted: return "extracted";
    case restore::TRestoreStep::OldFileKept: return "old-kept";
    case restore::TRestoreStep::NewFileInPlace: return "new-in-place";
    case restore::TRestoreStep::NewFileOpened: return "new-opened";
    }
    return "?";
}

int fail(const char* what, const QString& error)
{
    std::printf("failed %s: %s\n", what, error.toLocal8Bit().constData());
    std::fflush(stdout);
    return 3;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) return 2;
    const QString database = QString::fromLocal8Bit(argv[1]);
    const QString backup = QString::fromLocal8Bit(argv[3]);
    const char* stopAt = argv[4];
    try {
        HeldDatabase held(database);
        restore::TDatabaseRestore restorer(database, QString::fromLocal8Bit(argv[2]));
        restorer.OnStep = [stopAt](restore::TRestoreStep step) {
            if (std::strcmp(stepName(step), stopAt) != 0) return;
            std::printf("at %s\n", stopAt);
            std::fflush(stdout);
            for (;;) ::pause(); // until SIGKILL
        };
        if (auto status = restorer.CheckBackup(backup); !status) return fail("check", status.error.Text());
        if (auto status = restorer.Extract(backup); !status) return fail("extract", status.error.Text());
        if (auto status = restorer.CheckExtracted(); !status) return fail("check extracted", status.error.Text());
        if (auto status = restorer.Replace(held); !status) return fail("replace", status.error.Text());
    } catch (const std::exception& e) {
        return fail("open", QString::fromUtf8(e.what()));
    }
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
