#include "app/Startup.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Morvanta");
    StartupResult start = StartProgram();
    if (start.exitCode != 0) return start.exitCode;

    // The main window grows with the frame; until then an empty one stands in.
    QMainWindow window;
    window.setWindowTitle("Morvanta");
    window.resize(800, 600);
    window.show();
    return app.exec();
}
