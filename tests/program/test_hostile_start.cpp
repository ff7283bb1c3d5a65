// The real program started on hostile folders and files: each start must reach
// its event loop, tell the user at most once about each problem and end cleanly
// on the exit request. A hang shows as a start that does not get there within a
// generous wait.
#include "ProgramTestSupport.h"

#include "platform/database/Database.h"
#include "platform/database/Query.h"
#include "support/FailureInjection.h"
#include "support/TestEnv.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using programtest::ProgramSandbox;

using Row = std::map<QString, QString>; // column of table Calendar -> value

// Adds one master row to the program folder's calendar database.
void addEntry(const ProgramSandbox& sandbox, const Row& row)
{
    QStringList columns, parameters;
    for (const auto& [column, value] : row) {
        columns << column;
        parameters << QStringLiteral("?%1").arg(parameters.size() + 1);
    }
    Database db = Database::Open(sandbox.homePath() + "/calendar.mrv");
    Query insert = db.Prepare(QStringLiteral("INSERT INTO Calendar (%1) VALUES (%2)")
                                  .arg(columns.join(", "), parameters.join(", ")));
    int index = 1;
    for (const auto& [column, value] : row) insert.Bind(index++, value);
    insert.Exec();
}

// An entry of today, so the desktop calendar and the grids show its title.
Row entryToday(const QString& title)
{
    const QString day = QDate::currentDate().toString(Qt::ISODate);
    return {{"Title", title}, {"B_Date", day + " 09:00:00.000"}, {"End_Date", day + " 10:00:00.000"}};
}

QString longTitle(qsizetype length)
{
    const QString words = QStringLiteral("A title that goes on and on ");
    return words.repeated(length / words.size() + 1).left(length);
}

// Every day from start to lastDay; Per_Type "0" (never ending) ignores lastDay.
Row dailyEntry(const QString& start, const QString& finish, const QString& perType, const QString& lastDay)
{
    return {{"Title", "Every day"}, {"B_Date", start},         {"End_Date", finish},
            {"Repeat", "11"},        {"Count_Val", "1"},        {"Per_Type", perType},
            {"Per_Date", lastDay}};
}

bool makeFifo(const QString& path)
{
    QFile::remove(path);
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// A settings file with `count` values in the options key, as the registry
// editor writes them.
QByteArray settingsWithManyValues(int count)
{
    QByteArray text = "Windows Registry Editor Version 5.00\n\n"
                      "[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta\\Options]\n";
    text.reserve(text.size() + qsizetype(count) * 28);
    for (int i = 0; i < count; ++i) text += "\"Value" + QByteArray::number(i) + "\"=dword:0000002a\n";
    return text;
}

// The texts shown more than once in one run: a problem is told once.
QStringList repeatedTexts(const QStringList& shown)
{
    QStringList repeated;
    for (const QString& text : shown)
        if (shown.count(text) > 1 && !repeated.contains(text)) repeated << text;
    return repeated;
}

// The boxes that name the settings file, one per kind of problem at most:
// unreadable, damaged, not saved.
qsizetype boxesNaming(const QStringList& shown, const QString& path)
{
    return std::count_if(shown.begin(), shown.end(), [&](const QString& text) {
        return text.contains(path) || text.contains(QFileInfo(path).fileName());
    });
}

// The settings cannot be read or saved: the user is told, each problem once.
void toldAboutTheSettings(const ProgramSandbox& sandbox, const QStringList& shown)
{
    EXPECT_GE(shown.size(), 1);
    EXPECT_LE(boxesNaming(shown, sandbox.settingsPath()), 3) << shown.join(" | ").toStdString();
}

// A start with a bad settings file: exactly one box, about that file, which
// the test answers as the user would (the message layer's log answers it with
// its button), shown once the splash is gone and owned by no window.
void toldInOneBoxAboutTheSettings(const ProgramSandbox& sandbox, const QStringList& shown)
{
    EXPECT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
    EXPECT_EQ(boxesNaming(shown, sandbox.settingsPath()), 1) << shown.join(" | ").toStdString();
}

// The settings cannot be saved at all: one box at the start and one at the
// exit, the same text, naming the file. The test's show-window message is a
// command of its own: on a busy machine it can come while the start's box is
// up, and the start's later saves (the tip window's) then tell it once more.
void toldAtTheStartAndAgainAtTheExit(const ProgramSandbox& sandbox, const QStringList& shown)
{
    ASSERT_GE(shown.size(), 2) << shown.join(" | ").toStdString();
    EXPECT_LE(shown.size(), 3) << shown.join(" | ").toStdString();
    for (const QString& text : shown) EXPECT_EQ(text, shown[0]);
    EXPECT_EQ(boxesNaming(shown, sandbox.settingsPath()), shown.size()) << shown.join(" | ").toStdString();
}

// What the reader skipped is kept beside the file, byte for byte.
const QByteArray DamagedSettings = "Windows Registry Editor Version 5.00\n\n"
                                   "[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta\\Options]\n"
                                   "\"ShowTips\"=dword:00000000\n"
                                   "a garbage line\n"
                                   "\"Broken\"=\"\xc3\x28\xff\"\n";

void toldInOneBoxAndTheDamagedFileKept(const ProgramSandbox& sandbox, const QStringList& shown)
{
    toldInOneBoxAboutTheSettings(sandbox, shown);
    EXPECT_TRUE(shown.value(0).contains("is damaged")) << shown.value(0).toStdString();
    EXPECT_EQ(testsupport::readFile(sandbox.settingsPath() + ".damaged"), DamagedSettings);
}

void toldOnceThatChangesCannotBeSaved(const ProgramSandbox&, const QStringList& shown)
{
    EXPECT_EQ(shown.count("The calendar database is read-only. Changes cannot be saved."), 1)
        << shown.join(" | ").toStdString();
}

struct HostileStart
{
    const char* name;
    // Prepares the seeded program folder and the settings before the start.
    std::function<void(ProgramSandbox&)> prepare;
    // Runs once the program is in its event loop, before the exit request.
    std::function<void(ProgramSandbox&, QProcess&)> meanwhile = nullptr;
    // Checks the texts of the boxes shown in the whole run.
    std::function<void(const ProgramSandbox&, const QStringList&)> checkBoxes = nullptr;
    // Runs in the child before exec.
    std::function<void()> beforeExec = nullptr;
    // A known fault that still makes this start hang: the case is skipped
    // with this reason until it is mended.
    const char* knownFault = nullptr;
    // The settings can never be saved: the exit, whose own changes are lost
    // too, tells it again.
    bool toldAgainAtExit = false;
};

void PrintTo(const HostileStart& c, std::ostream* os) { *os << c.name; }

class HostileStartTest : public ::testing::TestWithParam<HostileStart>
{
protected:
    ProgramSandbox sandbox;
};

TEST_P(HostileStartTest, ReachesTheEventLoopAndEndsOnTheExitRequest)
{
    const HostileStart& c = GetParam();
    if (c.knownFault) GTEST_SKIP() << c.knownFault;
    ASSERT_TRUE(sandbox.isValid());
    ASSERT_TRUE(sandbox.seedProgramFolder());
    c.prepare(sandbox);
    if (HasFatalFailure()) return;

    QProcess* program = sandbox.start({}, c.beforeExec);
    const bool running = sandbox.reachesEventLoop(program);
    EXPECT_TRUE(running) << (program->state() == QProcess::NotRunning ? "the start ended early, exit code " +
                                 std::to_string(program->exitCode()) : std::string("the start hung"))
                         << "; boxes: " << sandbox.shownMessages().join(" | ").toStdString() << "\n"
                         << sandbox.errorOutput(program).constData();
    if (running) {
        if (c.meanwhile) c.meanwhile(sandbox, *program);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(sandbox.requestExit(program))
            << "the exit request was not taken or the program did not end; boxes: "
            << sandbox.shownMessages().join(" | ").toStdString() << "; messages acted on: "
            << sandbox.eventLog().replace('\n', ' ').constData() << "\n"
            << sandbox.errorOutput(program).constData();
    }
    const QByteArray errors = sandbox.errorOutput(program);
    if (running && program->state() == QProcess::NotRunning) {
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << errors.constData();
        EXPECT_EQ(program->exitCode(), 0) << errors.constData();
    }
    EXPECT_EQ(programtest::sanitizerReports(errors), QStringList()) << errors.constData();
    EXPECT_EQ(sandbox.eventLog().count("8035\n"), running ? 1 : 0);

    const QStringList shown = sandbox.shownMessages();
    if (!c.toldAgainAtExit) EXPECT_EQ(repeatedTexts(shown), QStringList()) << shown.join(" | ").toStdString();
    if (c.checkBoxes) c.checkBoxes(sandbox, shown);
}

const HostileStart HostileStarts[] = {
    // Fitting a title with "..." into a cell must not be quadratic in its length.
    {"title of 10000 characters", [](ProgramSandbox& s) { addEntry(s, entryToday(longTitle(10'000))); }},
    {"title of 2 MB", [](ProgramSandbox& s) { addEntry(s, entryToday(longTitle(2 << 20))); }},
    {"title of 2 MB without a space",
     [](ProgramSandbox& s) { addEntry(s, entryToday(QString(2 << 20, u'W'))); }},

    // Neither reading nor changing the settings may cost work per value times
    // the size of the file.
    {"settings key with 200000 values",
     [](ProgramSandbox& s) {
         ASSERT_TRUE(testsupport::writeFile(s.settingsPath(), settingsWithManyValues(200'000)));
     }},

    // Opening a FIFO waits for a writer that never comes.
    {"language file is a FIFO",
     [](ProgramSandbox& s) { ASSERT_TRUE(makeFifo(s.homePath() + "/Language/English.mrln")); }},

    // Loading a pattern must not walk its occurrences.
    {"daily from year 1 to 9999",
     [](ProgramSandbox& s) {
         addEntry(s, dailyEntry("0001-01-01 09:00:00.000", "0001-01-01 10:00:00.000", "2",
                                "9999-12-31 00:00:00.000"));
     }},
    {"daily from year 1, never ending",
     [](ProgramSandbox& s) {
         addEntry(s, dailyEntry("0001-01-01 09:00:00.000", "0001-01-01 10:00:00.000", "0", QString()));
     }},
    // Every occurrence covers today: a day of the calendar shows a few of them
    // and must not gather them all.
    {"daily from year 1 to 9999, each lasting to 9999",
     [](ProgramSandbox& s) {
         addEntry(s, dailyEntry("0001-01-01 09:00:00.000", "9999-12-31 10:00:00.000", "2",
                                "9999-12-31 00:00:00.000"));
     }},

    // The exit request saves the settings; a failing save is told in a box
    // whose event loop must not free what the request's handler still uses.
    {"settings folder turns into a file before the exit", [](ProgramSandbox&) {},
     [](ProgramSandbox& s, QProcess&) {
         const QString folder = QFileInfo(s.settingsPath()).absolutePath();
         ASSERT_TRUE(QDir().rename(folder, folder + ".moved") || !QFileInfo::exists(folder));
         ASSERT_TRUE(testsupport::writeFile(folder, "in the way"));
     },
     toldAboutTheSettings},
    {"file-size limit before the exit", [](ProgramSandbox&) {},
     [](ProgramSandbox&, QProcess& program) {
         // Too small for the settings file (some 3 KB after a first start),
         // large enough for the few lines of the test logs.
         const rlimit limit {1024, 1024};
         ASSERT_EQ(::prlimit(pid_t(program.processId()), RLIMIT_FSIZE, &limit, nullptr), 0);
     },
     toldAboutTheSettings,
     // Writes past the limit then fail with EFBIG instead of killing the program.
     [] { std::signal(SIGXFSZ, SIG_IGN); }},

    // A calendar that cannot be changed opens, and the user hears so once.
    {"read-only calendar",
     [](ProgramSandbox& s) {
         ASSERT_TRUE(QFile::setPermissions(s.homePath() + "/calendar.mrv", testsupport::ReadOnly));
     },
     nullptr, toldOnceThatChangesCannotBeSaved},
    {"calendar in a read-only folder",
     [](ProgramSandbox& s) { ASSERT_TRUE(QFile::setPermissions(s.homePath(), testsupport::ReadAndEnterOnly)); },
     nullptr, toldOnceThatChangesCannotBeSaved},

    // An unreadable settings file: the start goes on with the defaults and
    // tells each problem once, however many values it reads.
    // Each is told in one box, whatever the timing of the splash: problems met
    // before it is gone wait for it.
    {"settings file is a folder",
     [](ProgramSandbox& s) { ASSERT_TRUE(QDir().mkpath(s.settingsPath())); }, nullptr,
     toldInOneBoxAboutTheSettings},
    {"settings file is a FIFO",
     [](ProgramSandbox& s) {
         ASSERT_TRUE(QDir().mkpath(QFileInfo(s.settingsPath()).absolutePath()));
         ASSERT_TRUE(makeFifo(s.settingsPath()));
     },
     nullptr, toldInOneBoxAboutTheSettings},
    {"settings folder is a file",
     [](ProgramSandbox& s) {
         ASSERT_TRUE(testsupport::writeFile(QFileInfo(s.settingsPath()).absolutePath(), "in the way"));
     },
     nullptr, toldInOneBoxAboutTheSettings},
    {"settings file damaged",
     [](ProgramSandbox& s) { ASSERT_TRUE(testsupport::writeFile(s.settingsPath(), DamagedSettings)); }, nullptr,
     toldInOneBoxAndTheDamagedFileKept},
    // The writers' lock beside the file cannot be taken (a folder in its place):
    // nothing can be saved.
    {"settings file cannot be locked",
     [](ProgramSandbox& s) { ASSERT_TRUE(QDir().mkpath(s.settingsPath() + ".lock")); }, nullptr,
     toldAtTheStartAndAgainAtTheExit, nullptr, nullptr, true},
};

INSTANTIATE_TEST_SUITE_P(Program, HostileStartTest, ::testing::ValuesIn(HostileStarts),
                         [](const ::testing::TestParamInfo<HostileStart>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

} // namespace
