#include "app/Startup.h"
#include "platform/core/ProgramFolder.h"
#include "platform/ui/MessageBox.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using testsupport::ScopedTestHome;

TEST(Startup, FirstStartSeedsTheFolderAndHoldsTheDatabase)
{
    ScopedTestHome home;
    qputenv("MORVANTA_HOME", (home.home() + "/Morvanta").toUtf8());
    MessageAnswerer answers;
    StartupResult start = StartProgram();
    ASSERT_EQ(start.exitCode, 0);
    EXPECT_TRUE(answers.Shown().isEmpty());
    ASSERT_TRUE(start.calendar && start.calendar->IsOpen());
    EXPECT_TRUE(start.calendar->TableExists("Calendar"));
    EXPECT_TRUE(QFile::exists(ProgramFolder::FilePath("Templates/export.tdb")));

    // A second start while the first holds the file is told so and ends.
    StartupResult second = StartProgram();
    EXPECT_NE(second.exitCode, 0);
    ASSERT_EQ(answers.Shown().size(), 1);
    EXPECT_EQ(answers.Shown()[0].text,
              "Database is already opened by another user. Only one user can access the local database at a time.");
}

TEST(Startup, MissingDatabaseInAnExistingFolderEndsTheProgram)
{
    ScopedTestHome home; // the folder exists but holds no calendar.mrv
    MessageAnswerer answers;
    StartupResult start = StartProgram();
    EXPECT_NE(start.exitCode, 0);
    EXPECT_FALSE(start.calendar);
    ASSERT_EQ(answers.Shown().size(), 1);
    EXPECT_EQ(answers.Shown()[0].text, "Database not found.");
    EXPECT_EQ(answers.Shown()[0].caption, "Morvanta");
    EXPECT_FALSE(QFile::exists(home.path("calendar.mrv")));
}

TEST(Startup, DamagedDatabaseIsReportedAndKept)
{
    ScopedTestHome home;
    ASSERT_TRUE(testsupport::writeFile(home.path("calendar.mrv"), "not a database at all"));
    MessageAnswerer answers;
    StartupResult start = StartProgram();
    EXPECT_NE(start.exitCode, 0);
    ASSERT_EQ(answers.Shown().size(), 1);
    EXPECT_EQ(answers.Shown()[0].icon, TMsgIcon::Error);
    EXPECT_EQ(testsupport::readFile(home.path("calendar.mrv")), "not a database at all");
}

} // namespace
