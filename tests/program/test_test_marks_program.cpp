// The program itself writes the marks that benchmarks watch for from outside
// only when MORVANTA_TEST_MARKS lists them: with an entry of today the
// records grid paints rows at start, and "records grid painted" comes on
// stderr once when asked for, never otherwise.
#include "program/ProgramTestSupport.h"
#include "tools/SqliteCli.h"

#include <QDate>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using programtest::ProgramSandbox;

TEST(ProgramTestMarks, TheGridsMarkComesOnlyWhenListed)
{
    ProgramSandbox box;
    ASSERT_TRUE(box.seedProgramFolder());
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    sqlitecli::query(box.homePath() + "/calendar.mrv",
                     QStringLiteral("INSERT INTO Calendar (Title, B_Date, End_Date) VALUES ('Standup', '%1 09:00:00.000', "
                                    "'%1 09:30:00.000')")
                         .arg(today),
                     true);
    ASSERT_EQ(sqlitecli::scalar(box.homePath() + "/calendar.mrv", "SELECT COUNT(*) FROM Calendar WHERE Title = 'Standup'").toInt(), 1);

    struct Case
    {
        const char* listed; // nullptr: not set
        bool written;
    };
    const Case cases[] = {
        {nullptr, false}, // first: the sandbox has not set it
        {"find results painted", false},
        {"find results painted,records grid painted", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed ? c.listed : "not set");
        if (c.listed) box.setVariable(QStringLiteral("MORVANTA_TEST_MARKS"), QString::fromLatin1(c.listed));
        QProcess* program = box.start();
        ASSERT_TRUE(box.reachesEventLoop(program)) << box.errorOutput(program).constData();
        const auto marks = [&] { return box.errorOutput(program).split('\n').count("records grid painted"); };
        if (c.written)
            EXPECT_TRUE(programtest::waitFor([&] { return marks() > 0; }, 30000));
        else
            programtest::waitFor([] { return false; }, 2000); // time for a paint and its mark
        EXPECT_EQ(marks(), c.written ? 1 : 0) << box.errorOutput(program).constData();
        ASSERT_TRUE(box.requestExit(program));
        EXPECT_EQ(programtest::sanitizerReports(box.errorOutput(program)), QStringList());
    }
}

} // namespace
