// Writes the empty database files the program ships:
//   calendar.mrv, Templates/PrintTemplates.prt, Templates/export.tdb,
//   Templates/bases.tdb, Templates/pm_bases.tdb
// into the folder given as the only argument. Each file is built under a
// temporary name and renamed into place, so a failed run never leaves half a
// file where the program looks for one.
#include "TemplateWriter.h"

#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_templates <output folder>\n");
        return 2;
    }
    // The report templates are laid out in note documents, which need fonts:
    // a GUI application without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Builds run without a session folder; Qt would make one under /tmp and
    // leave it behind.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QGuiApplication app(argc, argv);
    QString error;
    if (!WriteShippedDatabases(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "make_templates: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
