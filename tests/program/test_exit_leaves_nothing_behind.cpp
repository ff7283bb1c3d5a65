// The program's exit with work of its own still going on: programs it
// started for the user still running (the help page's viewer, a web page, a
// mail program, a sibling program) and disks that have filled up under the
// files it saves at exit. The program always ends in order with status 0;
// what it started lives on and never reports to a program that has gone;
// every file it could not save is named once.
#include "app/frame/ModalActive.h"
#include "app/helpers/SharedFunctions.h"
#include "mainwindow/AppMessages.h"
#include "platform/database/Database.h"
#include "platform/core/ProgramFolder.h"
#include "platform/registry/Registry.h"
#include "platform/shell/WatchedPrograms.h"
#include "printing/PrintDialog.h"
#include "program/ProgramTestSupport.h"
#include "support/LingeringProgram.h"
#include "support/PrivateXServer.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"
#include "InProcessProgram.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using programtest::noLongLivedObjectLeft;
using programtest::waitFor;
using testsupport::LingeringProgram;

// What the user opened before the exit, and the stand-in that stays open for it.
struct StillOpen
{
    const char* name;
    bool sibling; // started as a sibling program, else through the desktop's opener
    std::function<void()> open;
};

void PrintTo(const StillOpen& open, std::ostream* os) { *os << open.name; }

const StillOpen Opened[] = {
    {"HelpContents", false, [] { MainFrm->helpContentsAction->trigger(); }},
    {"HelpFromF1", false, [] { OpenHelp(1); }},
    {"HomePage", false, [] { MainFrm->homepageAction->trigger(); }},
    {"MailLink", false, [] { OpenDocument(QStringLiteral("mailto:someone@example.org"), QString(), MainFrm); }},
    {"SiblingProgram", true, [] { MainFrm->pellmarchAction->trigger(); }},
};

// How the exit is asked for; each ends like the program's main after its loop.
struct ExitWay
{
    const char* name;
    std::function<void()> ask;
};

void PrintTo(const ExitWay& way, std::ostream* os) { *os << way.name; }

const ExitWay ExitWays[] = {
    {"ExitCommand", [] { MainFrm->exitAction->trigger(); }},
    {"ExitMessage", [] { HandleInstanceMessage(ExitProgramMessage); }},
};

class ExitWithProgramsOpen : public ::testing::TestWithParam<std::tuple<StillOpen, ExitWay>>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bin.isValid());
        oldPath = qgetenv("PATH");
        qputenv("PATH", (bin.path() + u':').toUtf8() + oldPath);
        qputenv("MORVANTA_HOME", home.path("Morvanta").toUtf8());
    }
    void TearDown() override
    {
        SetProgramEnderForTesting(nullptr);
        ShutDownProgram();
        SetModalActive(false);
        qputenv("PATH", oldPath);
        EXPECT_TRUE(noLongLivedObjectLeft());
    }

    testsupport::ScopedTestHome home;
    programtest::ScopedRuntimeDir runtime;
    QTemporaryDir bin;
    QByteArray oldPath;
    MessageAnswerer answers;
};

TEST_P(ExitWithProgramsOpen, EndsInOrderAndLeavesThemRunningWithoutAWord)
{
    const auto& [open, exitWay] = GetParam();
    LingeringProgram program(bin.filePath(open.sibling ? QStringLiteral("pellmarch") : QStringLiteral("xdg-open")));
    if (open.sibling) {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Velmora\\PellmarchPro"), true));
        reg.WriteString(QStringLiteral("File"), program.path());
    }
    ASSERT_EQ(StartProgram({"morvanta"}).outcome, StartupOutcome::Run);
    open.open();
    ASSERT_TRUE(program.waitUntilRunning()) << "the program did not start";
    EXPECT_EQ(WatchedProgramCount(), open.sibling ? 0 : 1);

    // The program fails while the exit runs (the application still handles
    // events): a program that is ending tells nothing.
    bool ended = false;
    SetProgramEnderForTesting([&] {
        ended = true;
        EXPECT_EQ(WatchedProgramCount(), 0);
        EXPECT_TRUE(program.running()) << "left running as the exit began";
        EXPECT_TRUE(program.endWith(3));
        QCoreApplication::processEvents();
    });
    exitWay.ask();
    ASSERT_TRUE(ended);
    ShutDownProgram();
    QCoreApplication::processEvents();
    EXPECT_TRUE(noLongLivedObjectLeft());
    EXPECT_EQ(programtest::shownTexts(answers), QStringList());
}

INSTANTIATE_TEST_SUITE_P(EachProgramAndWay, ExitWithProgramsOpen,
                         ::testing::Combine(::testing::ValuesIn(Opened), ::testing::ValuesIn(ExitWays)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

// The program itself, ended with the exit message once the disk under its
// program folder (the calendar, the auto-correct lists, the wallpaper
// bitmap) or under its settings has filled up: it ends with 0 and names each
// file it could not save once, with the reason.
struct FullDiskAtExit
{
    const char* name;
    bool programFolder; // the disk of the program folder, else of the settings
    qint64 size;
    // The files the exit cannot save, relative to the program folder or the
    // settings folder: each is named in exactly one message.
    QStringList unsaved;
};

void PrintTo(const FullDiskAtExit& disk, std::ostream* os) { *os << disk.name; }

const FullDiskAtExit FullDisks[] = {
    {"ProgramFolder", true, 64 * 1024 * 1024,
     {"Dictionaries/User.lst", "Dictionaries/User.la", "Dictionaries/User.lc", "Morvanta.bmp"}},
    {"Settings", false, 512 * 1024, {"Velmora/registry.reg"}},
};

class ProgramExitOnFullDisk : public ::testing::TestWithParam<FullDiskAtExit>
{
};

TEST_P(ProgramExitOnFullDisk, EndsWithZeroNamingEachUnsavedFileOnce)
{
    const FullDiskAtExit& full = GetParam();
    programtest::ProgramSandbox sandbox;
    ASSERT_TRUE(sandbox.isValid());
    testsupport::ScopedSmallDisk disk(full.size);
    if (!disk.Mounted()) GTEST_SKIP() << "no small disk to fill: " << qPrintable(disk.WhyNotMounted());
    // The sandbox's folder is a link to the small disk.
    QString folder;
    if (full.programFolder) {
        const QByteArray oldHome = qgetenv("MORVANTA_HOME");
        qputenv("MORVANTA_HOME", disk.FilePath(QStringLiteral("Morvanta")).toUtf8());
        ASSERT_EQ(ProgramFolder::EnsureExists(), ProgramFolder::SeedResult::Seeded);
        qputenv("MORVANTA_HOME", oldHome);
        ASSERT_TRUE(QFile::link(disk.FilePath(QStringLiteral("Morvanta")), sandbox.homePath()));
        folder = sandbox.homePath();
    } else {
        ASSERT_TRUE(QDir(sandbox.configPath()).removeRecursively());
        ASSERT_TRUE(QFile::link(disk.Path(), sandbox.configPath()));
        folder = sandbox.configPath();
    }
    QProcess* program = sandbox.start();
    ASSERT_TRUE(sandbox.reachesEventLoop(program));
    const QStringList before = sandbox.shownMessages();

    ASSERT_TRUE(disk.Fill());
    ASSERT_TRUE(sandbox.requestExit(program));
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
    const QByteArray errors = sandbox.errorOutput(program);
    EXPECT_TRUE(programtest::sanitizerReports(errors).isEmpty()) << errors.constData();

    QStringList told = sandbox.shownMessages().mid(before.size());
    told.removeAll(MessageText(TText::CannotMonitorMouse)); // the mouse hook's own, on its own clock
    for (const QString& file : full.unsaved) {
        const QString path = folder + u'/' + file;
        const QStringList naming = told.filter(u'"' + path + u'"');
        ASSERT_EQ(naming.size(), 1) << qPrintable(path) << "\n" << qPrintable(told.join('\n'));
        EXPECT_TRUE(naming.first().contains(QStringLiteral("No space left on device"))) << qPrintable(naming.first());
    }
    for (const QString& text : told) {
        bool named = false;
        for (const QString& file : full.unsaved) named = named || text.contains(folder + u'/' + file);
        EXPECT_TRUE(named) << "told more than the unsaved files: " << qPrintable(text);
    }
    // The calendar stays whole.
    Database calendar = Database::Open(sandbox.homePath() + QStringLiteral("/calendar.mrv"));
    EXPECT_EQ(calendar.IntegrityCheck(), "ok");
}

INSTANTIATE_TEST_SUITE_P(EachDisk, ProgramExitOnFullDisk, ::testing::ValuesIn(FullDisks),
                         [](const ::testing::TestParamInfo<FullDiskAtExit>& info) { return info.param.name; });

// The exit asked for while the print dialog is open, with the disk under the
// program folder full: closing the dialog compacts the print templates,
// which finds no room. That is told once, the templates stay as they were
// with no work file beside them, each other file the exit cannot save is
// named once, and the program ends in order.
TEST(ProgramExitWithPrintDialogOpen, OnAFullDiskTellsTheTemplatesOnceAndEnds)
{
    testsupport::ScopedTestHome home;
    programtest::ScopedRuntimeDir runtime;
    MessageAnswerer answers;
    testsupport::ScopedSmallDisk disk(64 * 1024 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "no small disk to fill: " << qPrintable(disk.WhyNotMounted());
    const QString folder = disk.FilePath(QStringLiteral("Morvanta"));
    qputenv("MORVANTA_HOME", folder.toUtf8());
    ASSERT_EQ(ProgramFolder::EnsureExists(), ProgramFolder::SeedResult::Seeded);
    const QString templates = folder + QStringLiteral("/Templates/PrintTemplates.prt");
    if (!QFileInfo(templates).isFile()) {
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Templates")));
        ASSERT_TRUE(QFile::copy(testsupport::shareDir() + QStringLiteral("/Templates/PrintTemplates.prt"), templates));
        QFile(templates).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    const QByteArray templatesBefore = testsupport::readFile(templates);
    ASSERT_EQ(StartProgram({"morvanta"}).outcome, StartupOutcome::Run);
    const QStringList before = programtest::shownTexts(answers);

    // The exit ends the dialog's loop as it ends the program's.
    bool ended = false;
    SetProgramEnderForTesting([&] {
        ended = true;
        if (CalendarPrintFrm2) CalendarPrintFrm2->reject();
    });
    bool asked = false;
    QTimer::singleShot(0, [&] {
        asked = CalendarPrintFrm2 && CalendarPrintFrm2->isVisible();
        if (!disk.Fill()) return;
        HandleInstanceMessage(ExitProgramMessage);
    });
    MainFrm->printAction->trigger();
    ASSERT_TRUE(asked) << "the print dialog was not open";
    ASSERT_TRUE(ended);
    ShutDownProgram();
    SetProgramEnderForTesting(nullptr);
    QCoreApplication::processEvents();

    const QStringList told = programtest::shownTexts(answers).mid(before.size());
    EXPECT_EQ(told.count(MessageText(TText::CannotPackDiskFull)), 1) << qPrintable(told.join('\n'));
    const QStringList unsaved = {"Dictionaries/User.lst", "Dictionaries/User.la", "Dictionaries/User.lc", "Morvanta.bmp"};
    for (const QString& file : unsaved) {
        const QString path = folder + u'/' + file;
        EXPECT_EQ(told.filter(u'"' + path + u'"').size(), 1) << qPrintable(path) << "\n" << qPrintable(told.join('\n'));
    }
    for (const QString& text : told) {
        bool named = text == MessageText(TText::CannotPackDiskFull);
        for (const QString& file : unsaved) named = named || text.contains(folder + u'/' + file);
        EXPECT_TRUE(named) << "told more than the unsaved files: " << qPrintable(text);
    }
    EXPECT_EQ(testsupport::readFile(templates), templatesBefore);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Templates/PrintTemplates.tmp")));
    EXPECT_TRUE(noLongLivedObjectLeft());
}

// The program itself on an X server of the test's own, its help page asked
// for with F1 as the user asks for it and the program then ended by the exit
// message while the page's viewer is still open: the application is torn
// down for real. It ends with 0, the viewer lives on, and the viewer's
// failure afterwards reaches nobody.
TEST(ProgramExitWithHelpOpen, EndsWithZeroAndTheViewerRunsOn)
{
    const bool hadDisplay = qEnvironmentVariableIsSet("DISPLAY");
    const QByteArray oldDisplay = qgetenv("DISPLAY");
    std::optional<testsupport::PrivateXServer> x;
    x.emplace("1024x768x24");
    const QString display = QString::fromStdString(x->name());
    if (hadDisplay) qputenv("DISPLAY", oldDisplay); else qunsetenv("DISPLAY");
    if (display.isEmpty()) GTEST_SKIP() << "no Xvfb of its own";

    programtest::ProgramSandbox sandbox;
    ASSERT_TRUE(sandbox.isValid());
    QTemporaryDir bin;
    LingeringProgram viewer(bin.filePath(QStringLiteral("xdg-open")));
    sandbox.setVariable(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    sandbox.setVariable(QStringLiteral("DISPLAY"), display);
    sandbox.setVariable(QStringLiteral("PATH"), bin.path() + u':' + qEnvironmentVariable("PATH"));
    QProcess* program = sandbox.start();
    ASSERT_TRUE(sandbox.reachesEventLoop(program)); // its main window is shown

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    // F1 in the main window (the tip of the day may be open beside it).
    const auto pressF1 = [&] {
        QProcess xdotool;
        xdotool.setProcessEnvironment(env);
        xdotool.start(QStringLiteral("xdotool"),
                      {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                       QStringLiteral("--pid"), QString::number(program->processId()), QStringLiteral("--name"),
                       QStringLiteral("^Morvanta$"), QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                       QStringLiteral("key"), QStringLiteral("F1")});
        return xdotool.waitForFinished(30000) && xdotool.exitCode() == 0;
    };
    ASSERT_TRUE(LingeringProgram::waitUntil([&] { return pressF1() && viewer.waitUntilRunning(); }, 60000))
        << "no help page was asked for";

    ASSERT_TRUE(sandbox.requestExit(program));
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
    const QByteArray errors = sandbox.errorOutput(program);
    EXPECT_TRUE(programtest::sanitizerReports(errors).isEmpty()) << errors.constData();
    EXPECT_FALSE(errors.contains("Destroyed while process")) << errors.constData();
    EXPECT_TRUE(viewer.running()) << "the help viewer was ended with the program";
    EXPECT_TRUE(viewer.endWith(3));
    for (const QString& text : sandbox.shownMessages())
        EXPECT_FALSE(text.startsWith(QStringLiteral("Cannot open"))) << qPrintable(text);
}

} // namespace
