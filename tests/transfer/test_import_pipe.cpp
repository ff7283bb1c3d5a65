// A file whose size is not known beforehand (a named pipe reports none) is
// read whole all the same: the reading goes on until the end, not until the
// size taken at the start.
#include "transfer/CsvReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <thread>

namespace {

TEST(ImportCsvFile, APipeIsReadToItsEnd)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("rows.csv"));
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    // More than the pieces the reading takes at a time.
    QByteArray bytes = "Title,Start\r\n";
    constexpr int Rows = 20000;
    for (int i = 0; i < Rows; ++i) bytes += "Row " + QByteArray::number(i) + ",5/2/2024 9:00:00 AM\r\n";
    std::thread writer([&] {
        if (FILE* pipe = std::fopen(QFile::encodeName(path).constData(), "wb")) {
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), pipe);
            std::fclose(pipe);
        }
    });
    const TCsvTable table = ReadCsvFile(path, u',', "windows-1252");
    writer.join();
    ASSERT_EQ(table.Captions, (QStringList{"Title", "Start"}));
    EXPECT_EQ(table.Rows.size(), size_t(Rows));
}

} // namespace
