// A second process for the database tests: holds, tries or crashes on a file.
//   hold <path> [shared]   open, print "ready", keep the file until stdin closes
//   try <path> [shared]    open and close; print "opened" or "error <jet code>"
//   rawread <path>         read through SQLite alone (no flock); "ok" or "busy"
//   rawlock <path>         take SQLite's write lock alone, "ready", hold until stdin closes
//   crash <path>           commit one row, then change rows and die by SIGKILL mid-transaction
#include "platform/database/Database.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <string>

namespace {

void waitForStdinToClose()
{
    char buffer[64];
    while (std::fgets(buffer, sizeof buffer, stdin)) {
    }
}

void say(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

int crash(const QString& path)
{
    Database db = Database::Open(path);
    {
        Transaction t(db);
        db.Prepare("INSERT INTO T (Name) VALUES ('committed')").Exec();
        t.Commit();
    }
    // A tiny page cache makes SQLite write changed pages into the file itself
    // before commit, so only the journal can undo them.
    db.Exec("PRAGMA cache_size=2");
    db.BeginTransaction();
    db.Exec("UPDATE T SET Name = 'changed', Data = zeroblob(3000)");
    db.Exec("DELETE FROM T WHERE ID % 2 = 0");
    Query insert = db.Prepare("INSERT INTO T (Name, Data) VALUES ('uncommitted', randomblob(4000))");
    for (int i = 0; i < 500; ++i) insert.Exec();
    std::raise(SIGKILL);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return 2;
    const std::string command = argv[1];
    const QString path = QString::fromLocal8Bit(argv[2]);
    const bool shared = argc > 3 && std::strcmp(argv[3], "shared") == 0;
    try {
        if (command == "hold" || command == "try") {
            Database db = Database::Open(path, {.exclusive = !shared});
            say(command == "hold" ? "ready" : "opened");
            if (command == "hold") waitForStdinToClose();
            return 0;
        }
        if (command == "crash") return crash(path);
    } catch (const DatabaseError& e) {
        std::printf("error %d\n", e.JetCode());
        return 3;
    }
    if (command == "rawread" || command == "rawlock") {
        sqlite3* db = nullptr;
        sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE, nullptr);
        const char* sql = command == "rawread" ? "SELECT count(*) FROM sqlite_master" : "BEGIN EXCLUSIVE";
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        say(rc == SQLITE_OK ? (command == "rawread" ? "ok" : "ready") : (rc & 0xff) == SQLITE_BUSY ? "busy" : "failed");
        if (command == "rawlock" && rc == SQLITE_OK) waitForStdinToClose();
        sqlite3_close(db);
        return 0;
    }
    return 2;
}
