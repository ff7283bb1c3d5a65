// The program's own files and folders are this user's alone whatever the
// umask, and a mode can be carried from one file to another.
#include "platform/core/PrivateFiles.h"
#include "support/FailureInjection.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(PrivateFiles, FoldersAreMadeForThisUserAloneWhateverTheUmask)
{
    for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(077)}) {
        SCOPED_TRACE(mask);
        QTemporaryDir root;
        testsupport::ScopedUmask umask(mask);
        const QString deep = root.path() + "/a/b/c";
        ASSERT_TRUE(PrivateFiles::MakeFolder(deep));
        for (const QString& level : {root.path() + "/a", root.path() + "/a/b", deep})
            EXPECT_EQ(PrivateFiles::ModeOf(level), PrivateFiles::FolderMode) << level.toStdString();
        EXPECT_TRUE(PrivateFiles::MakeFolder(deep)) << "an existing folder is fine";
    }
}

TEST(PrivateFiles, AnExistingFolderIsLeftAloneUnlessItIsTheProgramsOwn)
{
    QTemporaryDir root;
    const QString shared = root.path() + "/shared";
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_TRUE(PrivateFiles::SetMode(shared, 0755));
    EXPECT_TRUE(PrivateFiles::MakeFolder(shared));
    EXPECT_EQ(PrivateFiles::ModeOf(shared), 0755u);
    EXPECT_TRUE(PrivateFiles::MakeOwnFolder(shared));
    EXPECT_EQ(PrivateFiles::ModeOf(shared), 0700u);

    // A path held by a file is no folder.
    ASSERT_TRUE(testsupport::writeFile(root.path() + "/file", "x"));
    EXPECT_FALSE(PrivateFiles::MakeFolder(root.path() + "/file"));
    EXPECT_FALSE(PrivateFiles::MakeFolder(root.path() + "/file/inner"));
    EXPECT_FALSE(PrivateFiles::MakeFolder(QString()));
}

TEST(PrivateFiles, ModesAreReadAndSetExactly)
{
    QTemporaryDir root;
    const QString file = root.path() + "/calendar.mrv";
    ASSERT_TRUE(testsupport::writeFile(file, "data"));
    for (const unsigned mode : {0600u, 0640u, 0444u, 0666u}) {
        ASSERT_TRUE(PrivateFiles::SetMode(file, mode));
        EXPECT_EQ(PrivateFiles::ModeOf(file), mode);
    }
    EXPECT_FALSE(PrivateFiles::ModeOf(root.path() + "/missing"));
    EXPECT_FALSE(PrivateFiles::SetMode(root.path() + "/missing", 0600));
}

} // namespace
