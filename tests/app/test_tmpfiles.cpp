#include "app/frame/TmpFiles.h"
#include "platform/core/ProgramFolder.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(ClearTmpFiles, RemovesFilesButNotFoldersOrLinkTargets)
{
    testsupport::ScopedTestHome home;
    const QString tmp = ProgramFolder::TmpFolder();
    ASSERT_TRUE(testsupport::writeFile(tmp + "/tmp.mrv", "x"));
    ASSERT_TRUE(testsupport::writeFile(tmp + "/.hidden", "x"));
    ASSERT_TRUE(testsupport::writeFile(tmp + "/sub/inner.txt", "x"));
    ASSERT_TRUE(testsupport::writeFile(home.path("keep.txt"), "precious"));
    ASSERT_TRUE(QFile::link(home.path("keep.txt"), tmp + "/link.txt"));
    ASSERT_TRUE(QFile::link(home.path("missing"), tmp + "/dangling"));

    ClearTmpFiles();

    EXPECT_EQ(QDir(tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"sub"});
    EXPECT_TRUE(QFile::exists(tmp + "/sub/inner.txt"));
    EXPECT_EQ(testsupport::readFile(home.path("keep.txt")), "precious");
}

TEST(ClearTmpFiles, MissingFolderIsNotAnError)
{
    testsupport::ScopedTestHome home;
    ClearTmpFiles();
    EXPECT_FALSE(QDir(ProgramFolder::TmpFolder()).exists());
}

} // namespace
