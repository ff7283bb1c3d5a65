#include "platform/core/ExitWait.h"
#include "program/Startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Sanitizer builds: the leak check at exit waits for Qt's D-Bus thread.
    WaitForQtThreadsAtExit();
    // A second start only hands over to the running instance; it needs no
    // application object for that.
    if (HandOverToRunningInstance()) return 0;

    QApplication app(argc, argv);
    const StartupResult start = StartProgram(QApplication::arguments());
    if (start.outcome != StartupOutcome::Run) return start.exitCode;
    const int code = QApplication::exec();
    ShutDownProgram();
    return code;
}
