#pragma once
// The program's start before the event loop: the program folder, the settings
// store's error reports and the calendar database, held exclusively until exit.
#include "platform/database/Database.h"

#include <memory>

struct StartupResult
{
    int exitCode = 0;            // non-zero: the program ends with it
    std::unique_ptr<Database> calendar; // open when exitCode is 0
};

// Shows its own messages. Never enters the event loop.
StartupResult StartProgram();
