// A second process for the database module tests: another program that holds
// a database file, or tries to open it.
//   hold <path>   open exclusively, print "ready", keep the file until stdin closes
//   try <path>    open exclusively and close; print "opened" or "error <jet code>"
#include "platform/database/Database.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    const std::string command = argv[1];
    if (command != "hold" && command != "try") return 2;
    try {
        Database db = Database::Open(QString::fromLocal8Bit(argv[2]));
        std::printf("%s\n", command == "hold" ? "ready" : "opened");
        std::fflush(stdout);
        if (command == "hold") {
            char buffer[64];
            while (std::fgets(buffer, sizeof buffer, stdin)) {
            }
        }
        return 0;
    } catch (const DatabaseError& e) {
        std::printf("error %d\n", e.JetCode());
        std::fflush(stdout);
        return 3;
    }
}
