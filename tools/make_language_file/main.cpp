// Writes "Language/English.mrln" from the program's own text table into the
// file given as the only argument. The file is written under a temporary
// name and renamed into place, so a failed run never leaves half a file.
#include "EnglishLanguageFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_language_file <output file>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QString error;
    const QByteArray bytes = EnglishLanguageFile(ProgramTexts(), &error);
    if (bytes.isEmpty()) {
        std::fprintf(stderr, "make_language_file: %s\n", qPrintable(error));
        return 1;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "make_language_file: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
