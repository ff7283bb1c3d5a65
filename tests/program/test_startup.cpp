#include "app/frame/ModalActive.h"
#include "app/settings/RegistryFunctions.h"
#include "app/look/PopupMenuControlsForm.h"
#include "app/frame/SplashScreenForm.h"
#include "program/Startup.h"
#include "store/EntryStoreContext.h"
#include "mainwindow/MainForm.h"
#include "options/OptionsForm.h"
#include "options/TipOfTheDayForm.h"
#include "platform/core/ProgramFolder.h"
#include "platform/database/Database.h"
#include "platform/registry/Registry.h"
#include "platform/shell/SingleInstance.h"
#include "platform/ui/MessageBox.h"
#include "richtext/RichTextActions.h"
#include "store/Databases.h"
#include "support/DamagedPages.h"
#include "support/TestEnv.h"
#include "support/WaitFor.h"
#include "tools/SqliteCli.h"
#include "app/settings/DialogSettings.h"
#include "platform/cabinet/BackupFile.h"
#include "platform/cabinet/Cabinet.h"
#include "platform/core/TDateTime.h"
#include "store/ExportImportDatabases.h"
#include "transfer/BackupForm.h"
#include "transfer/ExportWriter.h"
#include "transfer/RestoreForm.h"
#include "desktop/WallpaperTestSupport.h"
#include "InProcessProgram.h"
#include "ProgramTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTimer>
#include <QMenu>
#include <QTabWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>

namespace {

using programtest::FullCreationOrder;
using programtest::noLongLivedObjectLeft;
using programtest::OptionsKey;
using programtest::ScopedRuntimeDir;
using testsupport::ScopedTestHome;

void writeOption(const QString& name, int value)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(OptionsKey, true));
    reg.WriteInteger(name, value);
}

// Each test starts the program in this process on its own folders and ends it.
class StartupTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        ShutDownProgram();
        SetModalActive(false);
        EXPECT_TRUE(noLongLivedObjectLeft());
    }

    // A program folder that does not exist yet: the start seeds it.
    void useFreshProgramFolder() { qputenv("MORVANTA_HOME", home.path("Morvanta").toUtf8()); }
    QString calendarPath() const { return ProgramFolder::FilePath("calendar.mrv"); }

    ScopedTestHome home; // an existing, empty program folder
    ScopedRuntimeDir runtime;
    MessageAnswerer answers;
};

TEST_F(StartupTest, FirstRunBringsEverythingUpInOrder)
{
    useFreshProgramFolder();
    const StartupResult start = StartProgram({"morvanta"});
    ASSERT_EQ(start.outcome, StartupOutcome::Run);
    // Nothing is required that a first run lacks (language file, settings).
    EXPECT_TRUE(answers.Shown().isEmpty());

    EXPECT_EQ(CreationLog(), FullCreationOrder);
    // The splash went once the last window existed.
    EXPECT_EQ(DestructionLog(), QStringList {"SplashScreenFrm"});
    EXPECT_EQ(SplashScreenFrm, nullptr);

    ASSERT_TRUE(OptionsFrm && DatabasesDM && MainFrm && RichTextActionsDM && PopupMenuControlsFrm);
    EXPECT_FALSE(OptionsFrm->isVisible());
    EXPECT_TRUE(MainFrm->isVisible()); // Open is on by default
    EXPECT_FALSE(PopupMenuControlsFrm->isVisible());
    EXPECT_EQ(PopupMenuControlsFrm->windowTitle(), "PopupMenuControlsFrm (Morvanta)");
    EXPECT_TRUE(DatabasesDM->ADOConnection1().IsOpen());
    EXPECT_EQ(QFileInfo(DatabasesDM->DatabasePath).canonicalFilePath(), QFileInfo(calendarPath()).canonicalFilePath());
    EXPECT_FALSE(ModalActive());

    // Reachable for later starts.
    EXPECT_EQ(SingleInstance::SendMessageTo(runtime.socketPath(), ShowMainWindowMessage),
              SingleInstance::SendResult::Delivered);
}

TEST_F(StartupTest, FirstRunFindsTheShippedLanguagesAndCellPicture)
{
    useFreshProgramFolder();
    ASSERT_EQ(StartProgram({"morvanta"}).outcome, StartupOutcome::Run);
    ASSERT_TRUE(MainFrm && MainFrm->languageMenu);
    QStringList languages;
    for (const QAction* item : MainFrm->languageMenu->actions()) languages << item->text();
    EXPECT_EQ(languages, (QStringList{"English", "Russian"}));

    // The first run's picture of picture cells names the shipped picture, which reads.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(OptionsKey + "\\Calendar"));
    const QString cellPicture = reg.ReadString("CellPicturePath");
    EXPECT_EQ(cellPicture, ProgramFolder::FilePath("SkinImages/Yellow.bmp"));
    EXPECT_FALSE(QImage(cellPicture).isNull()) << cellPicture.toStdString();
}

TEST_F(StartupTest, ShutdownGoesInReverseAndReleasesTheDatabase)
{
    useFreshProgramFolder();
    ASSERT_EQ(StartProgram({"morvanta"}).outcome, StartupOutcome::Run);
    ShutDownProgram();

    EXPECT_EQ(DestructionLog(), (QStringList {"SplashScreenFrm", "PopupMenuControlsFrm", "RichTextActionsDM",
                                              "MainFrm", "DatabasesDM", "OptionsFrm"}));
    EXPECT_TRUE(noLongLivedObjectLeft());
    EXPECT_NO_THROW(Database::Open(calendarPath())); // no longer held
    EXPECT_EQ(SingleInstance::SendMessageTo(runtime.socketPath(), ShowMainWindowMessage),
              SingleInstance::SendResult::NoInstance);
    ShutDownProgram(); // nothing left: harmless
    EXPECT_EQ(DestructionLog().size(), 6);
}

TEST_F(StartupTest, OnlyTheVeryFirstStartIsAFirstRun)
{
    useFreshProgramFolder();
    ASSERT_EQ(StartProgram({"morvanta"}).outcome, StartupOutcome::Run);
    ASSERT_TRUE(OptionsFrm);
    // The first start opened the options on their Desktop page (the answerer
    // cancels them at once) and the tip of the day; that used the flag up.
    EXPECT_FALSE(OptionsFrm->Values.FirstRun);
    EXPECT_FALSE(OptionsFrm->isVisible());
    EXPECT_EQ(OptionsFrm->Control<QTabWidget>("cxPageControl1")->currentIndex(), 1);
    ASSERT_NE(TipOfTheDayFrm, nullptr);
    EXPECT_TRUE(TipOfTheDayFrm->isVisible());
    // The main window's creation left the toolbar version under MainForm.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Velmora\\Morvanta\\MainForm"));
    EXPECT_EQ(reg.ReadInteger("ToolbarsVersion"), 3);
    ASSERT_TRUE(MainFrm && MainFrm->languageMenu);
    ShutDownProgram();
    // Ending the program closed the tip window, which moved on to the next tip.
    EXPECT_EQ(TipOfTheDayFrm, nullptr);
    ASSERT_TRUE(reg.OpenKeyReadOnly(OptionsKey));
    EXPECT_EQ(reg.ReadInteger("TipNumber"), 1);

    // An entry written between the runs is in the storage of the next one.
    {
        Database db = Database::Open(calendarPath());
        db.Exec("INSERT INTO Calendar (Title, B_Date, End_Date) VALUES ('Dentist', '2026-12-15 09:00:00.000', "
                "'2026-12-15 10:00:00.000')");
    }

    ASSERT_EQ(StartProgram({"morvanta"}).outcome, StartupOutcome::Run);
    ASSERT_TRUE(OptionsFrm);
    EXPECT_FALSE(OptionsFrm->Values.FirstRun);
    EXPECT_EQ(OptionsFrm->Control<QTabWidget>("cxPageControl1")->currentIndex(), 0); // not opened this time
    ASSERT_TRUE(MainFrm);
    ASSERT_EQ(MainFrm->schedulerStorage.Count(), 1);
    EXPECT_EQ(MainFrm->schedulerStorage.Events()[0]->Caption(), "Dentist");
}

TEST_F(StartupTest, OpenOffLeavesTheMainWindowHidden)
{
    useFreshProgramFolder();
    // Settings of an earlier run (its MainForm key exists) with Open off.
    ASSERT_TRUE(TRegistry().OpenKey("\\Software\\Velmora\\Morvanta\\MainForm", true));
    writeOption("Open", 0);

    ASSERT_EQ(StartProgram({"morvanta"}).outcome, StartupOutcome::Run);
    EXPECT_EQ(CreationLog(), FullCreationOrder);
    ASSERT_TRUE(MainFrm);
    EXPECT_FALSE(MainFrm->isVisible());
}

TEST_F(StartupTest, HotKeyShowsTheMainWindow)
{
    useFreshProgramFolder();
    ASSERT_TRUE(TRegistry().OpenKey("\\Software\\Velmora\\Morvanta\\MainForm", true));
    writeOption("Open", 0);
    ASSERT_EQ(StartProgram({"morvanta"}).outcome, StartupOutcome::Run);
    ASSERT_TRUE(MainFrm && OptionsFrm);
    ASSERT_FALSE(MainFrm->isVisible());
    Q_EMIT OptionsFrm->HotKeyPressed();
    EXPECT_TRUE(MainFrm->isVisible());
}

TEST_F(StartupTest, AnEntryWithoutTitleIsUntitledInTheChosenLanguage)
{
    useFreshProgramFolder();
    ASSERT_EQ(StartProgram({"morvanta"}).outcome, StartupOutcome::Run);
    ASSERT_TRUE(MainFrm && MainFrm->languageMenu);
    EXPECT_EQ(EntryUntitledText(), "Untitled");
    QAction* russian = nullptr;
    for (QAction* item : MainFrm->languageMenu->actions())
        if (item->text() == "Russian") russian = item;
    ASSERT_TRUE(russian);
    russian->trigger();
    EXPECT_EQ(EntryUntitledText(), QString::fromUtf8("\xd0\x91\xd0\xb5\xd0\xb7 \xd0\xb8\xd0\xbc\xd0\xb5\xd0\xbd\xd0\xb8")); // "Без имени"
}

TEST_F(StartupTest, SpellingIsReadyAndSavedWithTheOtherSettings)
{
    useFreshProgramFolder();
    ASSERT_EQ(StartProgram({"morvanta"}).outcome, StartupOutcome::Run);
    ASSERT_TRUE(RichTextActionsDM);
    // The first start lists the English pair seeded into "Dictionaries".
    ASSERT_GE(RichTextActionsDM->spellChecker.DictionaryCount(), 1);
    EXPECT_TRUE(RichTextActionsDM->spellChecker.IsWordCorrect("calendar"));
    EXPECT_FALSE(RichTextActionsDM->spellChecker.IsWordCorrect("calendr"));
    EXPECT_TRUE(answers.Shown().isEmpty());
    SaveAllSettings();
    EXPECT_TRUE(TRegistry().KeyExists("\\Software\\Velmora\\Morvanta\\SpellCheck\\Dictionaries"));
}

TEST_F(StartupTest, InstanceMessagesShowTheMainWindow)
{
    useFreshProgramFolder();
    ASSERT_EQ(StartProgram({"morvanta"}).outcome, StartupOutcome::Run);
    ASSERT_TRUE(MainFrm);
    MainFrm->hide();

    // While a modal box is up the program only comes to the front.
    SetModalActive(true);
    HandleInstanceMessage(ShowMainWindowMessage);
    EXPECT_FALSE(MainFrm->isVisible());
    SetModalActive(false);

    HandleInstanceMessage(8034); // not ours: nothing happens
    EXPECT_FALSE(MainFrm->isVisible());

    // Through the socket, as a second start sends it.
    ASSERT_EQ(SingleInstance::SendMessageTo(runtime.socketPath(), ShowMainWindowMessage),
              SingleInstance::SendResult::Delivered);
    EXPECT_TRUE(testsupport::WaitFor([] { return MainFrm->isVisible(); }));

    MainFrm->showMinimized();
    HandleInstanceMessage(ShowMainWindowMessage);
    EXPECT_FALSE(MainFrm->isMinimized());
}

TEST_F(StartupTest, UninstallArgumentOnlyWhenExactAndFirst)
{
    struct Case { QStringList arguments; bool uninstall; };
    const Case cases[] = {
        {{"morvanta", "/uninstall"}, true},
        {{"morvanta", "/uninstall", "more"}, true},
        {{"morvanta", "/Uninstall"}, false},
        {{"morvanta", "/UNINSTALL"}, false},
        {{"morvanta", "x", "/uninstall"}, false},
        {{"morvanta", "uninstall"}, false},
    };
    useFreshProgramFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const StartupResult start = StartProgram(c.arguments);
        if (c.uninstall) {
            EXPECT_EQ(start.outcome, StartupOutcome::Uninstalled);
            EXPECT_EQ(start.exitCode, 0);
            EXPECT_TRUE(CreationLog().isEmpty());
            EXPECT_TRUE(noLongLivedObjectLeft());
            EXPECT_FALSE(QFileInfo::exists(runtime.path() + "/Morvanta_Mutex"));
        } else {
            EXPECT_EQ(start.outcome, StartupOutcome::Run);
            EXPECT_EQ(CreationLog(), FullCreationOrder);
        }
        ShutDownProgram();
    }
    EXPECT_TRUE(answers.Shown().isEmpty());
}

TEST_F(StartupTest, UninstallCreatesNoProgramFolder)
{
    useFreshProgramFolder();
    EXPECT_EQ(StartProgram({"morvanta", "/uninstall"}).outcome, StartupOutcome::Uninstalled);
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder::Path()));
}

// The database cannot be opened: the start ends before the event loop, with
// the user told why, and leaves nothing behind.
struct DatabaseProblem
{
    const char* name;
    // Prepares calendar.mrv in the existing program folder; may return an
    // opener that holds it.
    std::function<std::unique_ptr<Database>(const QString& path)> prepare;
    QString firstBox; // empty: any text
    TMsgIcon icon;
};

void PrintTo(const DatabaseProblem& problem, std::ostream* os) { *os << problem.name; }

class DatabaseProblemTest : public StartupTest, public ::testing::WithParamInterface<DatabaseProblem>
{
};

TEST_P(DatabaseProblemTest, EndsTheStartBeforeTheEventLoop)
{
    const DatabaseProblem& problem = GetParam();
    const QString path = calendarPath();
    const std::unique_ptr<Database> holder = problem.prepare(path);
    const QByteArray before = testsupport::readFile(path);
    // The user's wallpaper, which a start that never set its calendar up
    // must leave alone.
    auto recording = std::make_unique<wallpapertest::FakeWallpaperBackend>();
    wallpapertest::FakeWallpaperBackend* desktop = recording.get();
    desktop->wallpaper = QStringLiteral("/srv/pictures/Hafen.jpg");
    SetDesktopWallpaperBackend(std::move(recording));
    WallpaperState() = {};

    const StartupResult start = StartProgram({"morvanta"});
    EXPECT_EQ(start.outcome, StartupOutcome::Failed);
    EXPECT_NE(start.exitCode, 0);

    ASSERT_FALSE(answers.Shown().isEmpty());
    const MessageAnswerer::Record& box = answers.Shown().first();
    if (!problem.firstBox.isEmpty()) {
        EXPECT_EQ(box.text, problem.firstBox);
    }
    EXPECT_EQ(box.icon, problem.icon);
    EXPECT_EQ(box.caption, "Morvanta");
    EXPECT_FALSE(ModalActive());

    // The main window was never completed; what existed is gone again, the
    // options window last.
    EXPECT_EQ(CreationLog(), (QStringList {"SplashScreenFrm", "OptionsFrm", "DatabasesDM"}));
    EXPECT_EQ(DestructionLog(), (QStringList {"SplashScreenFrm", "DatabasesDM", "OptionsFrm"}));
    EXPECT_TRUE(noLongLivedObjectLeft());
    // Never reachable, and the file is as it was.
    EXPECT_FALSE(QFileInfo::exists(runtime.socketPath()));
    EXPECT_EQ(testsupport::readFile(path), before);
    EXPECT_TRUE(desktop->calls.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder::FilePath(QStringLiteral("Morvanta.bmp"))));
    SetDesktopWallpaperBackend(nullptr);
}

std::unique_ptr<Database> seedCalendar(const QString& path)
{
    QFile::copy(testsupport::shareDir() + "/calendar.mrv", path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Startup, DatabaseProblemTest,
    ::testing::Values(
        DatabaseProblem {"missing", [](const QString&) { return std::unique_ptr<Database>(); }, "Database not found.",
                         TMsgIcon::Warning},
        DatabaseProblem {"held by another opener",
                         [](const QString& path) {
                             seedCalendar(path);
                             return std::make_unique<Database>(Database::Open(path));
                         },
                         "Database is already opened by another user. Only one user can access the local "
                         "database at a time.",
                         TMsgIcon::Warning},
        // Not damage: the file is protected by a password the program cannot know.
        DatabaseProblem {"password protected",
                         [](const QString& path) {
                             seedCalendar(path);
                             Database::Open(path).SetPassword("secret", 1);
                             return std::unique_ptr<Database>();
                         },
                         QString(), TMsgIcon::Error}),
    [](const ::testing::TestParamInfo<DatabaseProblem>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// A damaged calendar, or a file that is not the program's calendar at all,
// never ends the program and never keeps the user from a backup: it opens
// read-only with the entries that can still be read (none at all for a file
// SQLite cannot read), the message names the file and the way out, nothing is
// written into it, and Backup, Export and Restore work from the main window.
constexpr int DamagedCalendarEntries = 50;

QString entryTitle(int i) { return QStringLiteral("Entry %1").arg(i); }
TDateTime entryStart(int i) { return TDateTime::FromDateTime(2024, 5, (i - 1) % 28 + 1, 9, 0); }
TDateTime entryFinish(int i) { return TDateTime::FromDateTime(2024, 5, (i - 1) % 28 + 1, 10, 30); }

void overwriteFrom(const QString& path, qint64 offset, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(offset));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The column name End_Date in the text of the table's CREATE statement, which
// sqlite_master keeps on the first page: one letter of it changed, as a flipped
// bit would.
void damageSchemaRow(const QString& path)
{
    const QByteArray bytes = testsupport::readFile(path);
    const qsizetype at = bytes.indexOf("End_Date");
    ASSERT_GT(at, 0);
    ASSERT_LT(at, damagedpages::PageSize(path));
    overwriteFrom(path, at + 5, "X");
}

// The last `pages` pages of the file, which hold the table's last rows.
void damageTail(const QString& path, int pages)
{
    const qint64 pageSize = damagedpages::PageSize(path);
    const qint64 size = QFileInfo(path).size();
    overwriteFrom(path, size - pages * pageSize, QByteArray(pages * pageSize, '\x5a'));
}

struct DamagedCalendar
{
    const char* name;
    std::function<void(const QString& path)> damage;
    // How many of the calendar's entries are shown: exactly `fewest` when
    // `most` is 0, else from `fewest` to `most`.
    int fewest;
    int most;
    // The message without the file name: what precedes it and what ends it;
    // no end: the sentence that fits whether any entries are shown.
    QString before;
    QString after = {};
};

void PrintTo(const DamagedCalendar& c, std::ostream* os) { *os << c.name; }

const QString WithEntries =
    "It has been opened read-only and shows the entries that could be read from it: export them with File > Export "
    "or restore a backup with File > Restore. Changes cannot be saved.";
const QString WithoutEntries =
    "It has been opened read-only without entries: restore a backup with File > Restore. Changes cannot be saved.";
const QString TableDamaged =
    "), and some entries in it cannot be read. It has been opened read-only and shows the entries that can still be "
    "read: export them with File > Export or restore a backup with File > Restore. Changes cannot be saved.";

class DamagedCalendarStartTest : public StartupTest, public ::testing::WithParamInterface<DamagedCalendar>
{
protected:
    void SetUp() override
    {
        // The program folder as a first start fills it, with a calendar of
        // entries long enough that the table spans several pages.
        useFreshProgramFolder();
        QString error;
        ASSERT_NE(ProgramFolder::EnsureExists(&error), ProgramFolder::SeedResult::Failed) << error.toStdString();
        {
            Database db = Database::Open(calendarPath());
            Query insert = db.Prepare("INSERT INTO Calendar (Title, B_Date, End_Date, Category) VALUES (?1, ?2, ?3, ?4)");
            for (int i = 1; i <= DamagedCalendarEntries; ++i) {
                insert.Bind(1, entryTitle(i)).Bind(2, entryStart(i).ToDbText()).Bind(3, entryFinish(i).ToDbText());
                insert.Bind(4, QString(400, u'c'));
                insert.Exec();
            }
        }
        ASSERT_TRUE(QDir().mkpath(home.path("source")));
        ASSERT_TRUE(QDir().mkpath(home.path("Backups")));
        pristine = home.path("source/calendar.mrv");
        ASSERT_TRUE(QFile::copy(calendarPath(), pristine));
        ASSERT_TRUE(Cabinet::WriteBackupCabinet(pristine, home.path("Backups"), QDate(2024, 3, 5), &backup));
    }

    // Runs a main window command that opens a modal dialog, doing `inDialog`
    // while the dialog is up; a dialog still up afterwards is cancelled.
    static void runDialogCommand(QAction* command, const std::function<QDialog*()>& dialog,
                                 const std::function<void(QDialog*)>& inDialog)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            ran = true;
            QDialog* open = dialog();
            ASSERT_TRUE(open && open->isVisible());
            inDialog(open);
            if (QDialog* still = dialog(); still && still->isVisible()) still->reject();
        });
        command->trigger();
        EXPECT_TRUE(ran);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString pristine;
    QString backup;
};

TEST_P(DamagedCalendarStartTest, OpensReadOnlyAndBackupExportAndRestoreWork)
{
    const DamagedCalendar& c = GetParam();
    const QString path = calendarPath();
    c.damage(path);
    const QByteArray damaged = testsupport::readFile(path);
    ASSERT_NE(damaged, testsupport::readFile(pristine));

    const StartupResult start = StartProgram({"morvanta"});
    ASSERT_EQ(start.outcome, StartupOutcome::Run) << "the program goes on";
    ASSERT_TRUE(MainFrm && DatabasesDM);

    // One message, naming the file and the way out.
    const QStringList shown = programtest::shownTexts(answers);
    ASSERT_FALSE(shown.isEmpty());
    const QString told = shown.first();
    const QString file = QDir::toNativeSeparators(path);
    EXPECT_EQ(answers.Shown().first().icon, TMsgIcon::Warning);
    EXPECT_EQ(shown.size(), 1) << shown.join("\n").toStdString();

    // Read-only, with Backup, Restore and Export at hand.
    EXPECT_TRUE(DatabasesDM->CalendarDamaged());
    ASSERT_TRUE(DatabasesDM->ADOConnection1().IsOpen());
    EXPECT_TRUE(DatabasesDM->ADOConnection1().IsReadOnly());
    EXPECT_EQ(MainFrm->windowTitle(), "Morvanta (read-only)");
    EXPECT_TRUE(MainFrm->isVisible());
    for (QAction* command : {MainFrm->backupAction, MainFrm->restoreAction, MainFrm->exportAction})
        EXPECT_TRUE(command->isEnabled()) << command->objectName().toStdString();
    for (QAction* command : {MainFrm->newAction, MainFrm->importAction})
        EXPECT_FALSE(command->isEnabled()) << command->objectName().toStdString();

    // Each entry shown is one of the calendar's, whole.
    QStringList titles;
    for (const auto& event : MainFrm->schedulerStorage.Events()) {
        const int i = event->Caption().mid(6).toInt();
        ASSERT_EQ(event->Caption(), entryTitle(i));
        EXPECT_EQ(event->Start(), entryStart(i)) << i;
        EXPECT_EQ(event->Finish(), entryFinish(i)) << i;
        titles << event->Caption();
    }
    titles.sort();
    if (c.most == 0) {
        EXPECT_EQ(titles.size(), c.fewest);
    } else {
        EXPECT_GE(titles.size(), c.fewest);
        EXPECT_LE(titles.size(), c.most);
    }
    EXPECT_EQ(titles.removeDuplicates(), 0);
    EXPECT_TRUE(told.startsWith("The calendar database " + file + c.before)) << told.toStdString();
    const QString after = !c.after.isEmpty() ? c.after : titles.isEmpty() ? WithoutEntries : WithEntries;
    EXPECT_TRUE(told.endsWith(after)) << told.toStdString();

    // Export saves exactly what is shown.
    {
        CreateDatabasesEx();
        const auto freeModule = qScopeGuard([] { FreeDatabasesEx(); });
        const QString saved = home.path("saved.mrv");
        ASSERT_TRUE(ExportToDatabase(TExportFormat::OwnDatabase, saved, nullptr));
        QStringList exported;
        for (const QJsonValue row : sqlitecli::query(saved, "SELECT Title FROM Calendar"))
            exported << row.toObject().value("Title").toString();
        exported.sort();
        EXPECT_EQ(exported, titles);
    }

    // The backup holds the damaged file as it is.
    const QString backups = home.path("Backups-damaged");
    ASSERT_TRUE(QDir().mkpath(backups));
    runDialogCommand(MainFrm->backupAction, [] { return static_cast<QDialog*>(BackupFrm); }, [&](QDialog*) {
        BackupFrm->pathEdit->setText(backups);
        BackupFrm->runTask();
    });
    EXPECT_EQ(programtest::shownTexts(answers).mid(1), QStringList{"Operation completed successfully."});
    const QStringList cabinets = QDir(backups).entryList({"*.mrv.copy"}, QDir::Files);
    ASSERT_EQ(cabinets.size(), 1);
    const QString extracted = home.path("extracted.mrv");
    ASSERT_TRUE(Cabinet::ExtractSingleItem(QDir(backups).filePath(cabinets.first()), extracted,
                                           Cabinet::ItemNameRule::RelativePath));
    EXPECT_EQ(testsupport::readFile(extracted), damaged);
    EXPECT_TRUE(DatabasesDM->CalendarDamaged());
    EXPECT_EQ(MainFrm->windowTitle(), "Morvanta (read-only)");

    // Nothing was written into it, nor beside it.
    EXPECT_EQ(testsupport::readFile(path), damaged);
    EXPECT_FALSE(QFileInfo::exists(path + "-journal"));

    // Restore puts the backup in place and keeps the damaged file beside it.
    const qsizetype beforeRestore = programtest::shownTexts(answers).size();
    runDialogCommand(MainFrm->restoreAction, [] { return static_cast<QDialog*>(RestoreFrm); }, [&](QDialog*) {
        RestoreFrm->pathEdit->setText(backup);
        RestoreFrm->runTask();
    });
    EXPECT_EQ(programtest::shownTexts(answers).mid(beforeRestore),
              QStringList{"Operation completed successfully.\n\nThe damaged calendar database has been kept as " +
                          file + ".damaged."});
    EXPECT_EQ(testsupport::readFile(path + ".damaged"), damaged);
    EXPECT_FALSE(QFileInfo::exists(path + ".bak"));
    EXPECT_FALSE(DatabasesDM->CalendarDamaged());
    EXPECT_FALSE(DatabasesDM->ADOConnection1().IsReadOnly());
    EXPECT_EQ(MainFrm->windowTitle(), "Morvanta");
    EXPECT_TRUE(MainFrm->newAction->isEnabled());
    EXPECT_EQ(MainFrm->schedulerStorage.Events().size(), size_t(DamagedCalendarEntries));
}

INSTANTIATE_TEST_SUITE_P(
    Startup, DamagedCalendarStartTest,
    ::testing::Values(
        DamagedCalendar {"header page overwritten",
                         [](const QString& path) {
                             overwriteFrom(path, 0, QByteArray(damagedpages::PageSize(path), '\x5a'));
                         },
                         0, DamagedCalendarEntries, " is damaged and cannot be read (file is not a database). "},
        // Every row reads; the values stand where the program's columns are.
        DamagedCalendar {"schema row damaged", damageSchemaRow, DamagedCalendarEntries, 0,
                         " is damaged: its table Calendar lacks these columns: End_Date. "},
        DamagedCalendar {"schema row and a leaf of the table damaged",
                         [](const QString& path) {
                             const QList<qint64> leaves = damagedpages::TablePages(path, "Calendar", "leaf");
                             ASSERT_GE(leaves.size(), 4);
                             damagedpages::Overwrite(path, leaves[leaves.size() / 2]);
                             damageSchemaRow(path);
                         },
                         1, DamagedCalendarEntries - 1,
                         " is damaged: its table Calendar lacks these columns: End_Date. "},
        // SQLite refuses a file shorter than its header says.
        DamagedCalendar {"tail cut off",
                         [](const QString& path) {
                             QFile file(path);
                             ASSERT_TRUE(file.resize(file.size() - 2 * damagedpages::PageSize(path)));
                         },
                         0, DamagedCalendarEntries - 1,
                         " is damaged and cannot be read (database disk image is malformed). "},
        DamagedCalendar {"tail damaged", [](const QString& path) { damageTail(path, 2); }, 1,
                         DamagedCalendarEntries - 1, " is damaged (", TableDamaged},
        DamagedCalendar {"random bytes",
                         [](const QString& path) {
                             QRandomGenerator random(20240305);
                             QByteArray bytes(16384, Qt::Uninitialized);
                             random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
                             ASSERT_TRUE(testsupport::writeFile(path, bytes));
                         },
                         0, 0, " is damaged and cannot be read (file is not a database). "},
        DamagedCalendar {"text instead of a database",
                         [](const QString& path) { ASSERT_TRUE(testsupport::writeFile(path, "not a database at all")); },
                         0, 0, " is damaged and cannot be read (file is not a database). "},
        DamagedCalendar {"zero length",
                         [](const QString& path) { ASSERT_TRUE(testsupport::writeFile(path, QByteArray())); }, 0, 0,
                         " is damaged and cannot be read (the file is empty). "},
        DamagedCalendar {"database without table Calendar",
                         [](const QString& path) {
                             QFile::remove(path);
                             Database::Create(path).Exec("CREATE TABLE Notes (ID INTEGER PRIMARY KEY, Text TEXT)");
                         },
                         0, 0, " is not a Morvanta calendar: it has no table Calendar. "}),
    [](const ::testing::TestParamInfo<DamagedCalendar>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// The message of a damaged calendar in the language of the interface.
TEST_F(StartupTest, TheDamagedCalendarMessageReadsInTheChosenLanguage)
{
    useFreshProgramFolder();
    ASSERT_NE(ProgramFolder::EnsureExists(), ProgramFolder::SeedResult::Failed);
    SaveLanguageName("Russian");
    ASSERT_TRUE(testsupport::writeFile(calendarPath(), QByteArray()));

    ASSERT_EQ(StartProgram({"morvanta"}).outcome, StartupOutcome::Run);
    const QStringList shown = programtest::shownTexts(answers);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), QString::fromUtf8("База данных календаря ") + QDir::toNativeSeparators(calendarPath()) +
                                 QString::fromUtf8(" повреждена, и её нельзя прочитать (the file is empty). Она "
                                                   "открыта только для чтения без записей: восстановите резервную "
                                                   "копию командой Файл > Восстановление. Изменения сохранить нельзя."));
    ASSERT_TRUE(MainFrm);
    EXPECT_EQ(MainFrm->windowTitle(), QString::fromUtf8("Morvanta (только чтение)"));
    // The other messages of a calendar opened as damaged have theirs too.
    for (const TText text : {TText::CalendarTableMissing, TText::CalendarColumnsMissing, TText::CalendarOpenedWithEntries,
                             TText::CalendarDamaged, TText::CalendarTableDamaged, TText::ChangeRefusedDamaged}) {
        const QString russian = Translate(text);
        EXPECT_NE(russian, EnglishText(text));
        EXPECT_TRUE(russian.startsWith(QString::fromUtf8("База данных календаря")) ||
                    russian.startsWith(QString::fromUtf8("Она открыта")))
            << russian.toStdString();
    }
}

class SplashTest : public ::testing::Test
{
protected:
    void TearDown() override { FreeSplashScreen(); }
    ScopedTestHome home;
};

TEST_F(SplashTest, WantedUnlessSplashIsStoredAsOff)
{
    struct Case
    {
        const char* name;
        std::function<void(TRegistry&)> store; // null: no Options key at all
        bool wanted;
    };
    const Case cases[] = {
        {"no Options key", nullptr, true},
        {"no Splash value", [](TRegistry& reg) { reg.WriteInteger("Open", 1); }, true},
        {"Splash off", [](TRegistry& reg) { reg.WriteInteger("Splash", 0); }, false},
        {"Splash on", [](TRegistry& reg) { reg.WriteInteger("Splash", 1); }, true},
        {"Splash any other number", [](TRegistry& reg) { reg.WriteInteger("Splash", -7); }, true},
        {"Splash as text", [](TRegistry& reg) { reg.WriteString("Splash", "0"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTestHome caseHome; // fresh settings
        if (c.store) {
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey(OptionsKey, true));
            c.store(reg);
        }
        EXPECT_EQ(SplashWanted(), c.wanted);
        if (!c.store) {
            EXPECT_FALSE(TRegistry().KeyExists(OptionsKey)); // asking created nothing
        }

        ShowSplashScreen();
        ASSERT_TRUE(SplashScreenFrm);
        EXPECT_TRUE(SplashScreenFrm->isVisible());
        const QSize expected = c.wanted ? QSize(364, 246) : QSize(0, 0);
        EXPECT_EQ(SplashScreenFrm->size(), expected);
        HideSplashScreen();
        EXPECT_FALSE(SplashScreenFrm->isVisible());
        FreeSplashScreen();
        EXPECT_EQ(SplashScreenFrm, nullptr);
    }
}

TEST_F(SplashTest, PictureIsDrawnAtItsOwnSize)
{
    const QImage picture = SplashPicture();
    EXPECT_EQ(picture.size(), QSize(364, 246));
    // Drawn, not blank: the corners (frame) differ from the middle.
    EXPECT_NE(picture.pixel(0, 0), picture.pixel(182, 123));
}

// The program itself, run as separate processes on temporary folders.
class ProgramProcessTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(sandbox.isValid()); }

    programtest::ProgramSandbox sandbox;
};

TEST_F(ProgramProcessTest, SecondStartHandsOverAndExitMessageEndsTheFirst)
{
    ASSERT_TRUE(sandbox.leaveStaleSocket()); // a crash before must not block this start
    QProcess* first = sandbox.start();
    ASSERT_TRUE(first->waitForStarted());
    ASSERT_TRUE(testsupport::WaitFor([&] { return sandbox.instanceAnswers() || first->state() == QProcess::NotRunning; }));
    ASSERT_EQ(first->state(), QProcess::Running);

    // Later starts, with "/uninstall" too, only hand over and end at once.
    EXPECT_EQ(sandbox.run(), 0);
    EXPECT_EQ(sandbox.run({"/uninstall"}), 0);
    EXPECT_TRUE(testsupport::WaitFor([&] { return sandbox.eventLog() == "8033\n8033\n"; })) << sandbox.eventLog().constData();
    EXPECT_EQ(first->state(), QProcess::Running);

    // Exit from outside: the first ends cleanly and lets go of its database.
    ASSERT_EQ(SingleInstance::SendMessageTo(sandbox.socketPath(), ExitProgramMessage),
              SingleInstance::SendResult::Delivered);
    ASSERT_TRUE(first->waitForFinished(60000));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_EQ(sandbox.eventLog(), "8033\n8033\n8035\n");
    EXPECT_FALSE(QFileInfo::exists(sandbox.socketPath()));
    EXPECT_NO_THROW(Database::Open(sandbox.homePath() + "/calendar.mrv"));
}

TEST_F(ProgramProcessTest, UninstallEndsWithoutStartingTheProgram)
{
    EXPECT_EQ(sandbox.run({"/uninstall"}), 0);
    EXPECT_FALSE(QFileInfo::exists(sandbox.homePath()));
    EXPECT_FALSE(QFileInfo::exists(sandbox.socketPath()));
    EXPECT_FALSE(QFileInfo::exists(sandbox.eventLogPath()));
}

} // namespace

namespace {

// Sends the exit message as the window `window` names first shows, as another
// process would at that moment.
struct ExitWhenShown : QObject
{
    explicit ExitWhenShown(std::function<QWidget*()> window) : window(std::move(window)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !sent && window() && watched == window()) {
            sent = true;
            HandleInstanceMessage(ExitProgramMessage);
        }
        return false;
    }
    std::function<QWidget*()> window;
    bool sent = false;
};

// Starts the program with the exit message sent as the window `window` names
// first shows, and checks that the start then ended in order.
void expectStartEndedByExitWhenShown(std::function<QWidget*()> window)
{
    ExitWhenShown exitWhenShown(std::move(window));
    qApp->installEventFilter(&exitWhenShown);
    const StartupResult start = StartProgram({"morvanta"});
    qApp->removeEventFilter(&exitWhenShown);

    ASSERT_TRUE(exitWhenShown.sent);
    EXPECT_EQ(start.outcome, StartupOutcome::Ended);
    EXPECT_EQ(start.exitCode, 0);
    EXPECT_EQ(TipOfTheDayFrm, nullptr);
    EXPECT_TRUE(noLongLivedObjectLeft());
    EXPECT_TRUE(DestructionLog().contains(QStringLiteral("MainFrm")));
}

} // namespace

// An exit request that comes while the first start's options dialog is up only
// ends that dialog's loop; the start must then end in order instead of going
// on to the tip window and a main loop that nobody ends.
TEST_F(StartupTest, ExitRequestDuringTheFirstRunOptionsEndsTheStart)
{
    useFreshProgramFolder();
    ASSERT_NO_FATAL_FAILURE(expectStartEndedByExitWhenShown([] { return static_cast<QWidget*>(OptionsFrm); }));

    // The next start is an ordinary one: the request does not carry over.
    ASSERT_EQ(StartProgram({"morvanta"}).outcome, StartupOutcome::Run);
    EXPECT_TRUE(MainFrm && MainFrm->isVisible());
}

// The same for a request that comes while the tip of the day opens at the
// start (the box of a settings file that cannot be saved can be up then): the
// start ends instead of entering a main loop that forgot the request.
TEST_F(StartupTest, ExitRequestWhileTheTipOpensEndsTheStart)
{
    // An end asked for by an earlier test of this process stays with Qt until
    // a main loop runs; then the first-run options could not open, nor the
    // tip after them. The program's own main loop runs after every start.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    useFreshProgramFolder();
    ASSERT_NO_FATAL_FAILURE(expectStartEndedByExitWhenShown([] { return static_cast<QWidget*>(TipOfTheDayFrm); }));
}

// The options dialog's OK writes the settings the rich-text module holds too,
// and once the module is gone it has nothing of them to write.
TEST_F(StartupTest, OptionsOkWritesTheModulesSearchPrintAndSpellCheckSettings)
{
    useFreshProgramFolder();
    ASSERT_EQ(StartProgram({"morvanta"}).outcome, StartupOutcome::Run);
    ASSERT_TRUE(RichTextActionsDM && OptionsFrm);
    RichTextActionsDM->SearchSettings.WholeWords = true;
    RichTextActionsDM->SearchSettings.SearchStrings = QStringList {"dentist"};
    RichTextActionsDM->PrintSettings.LeftMarginMM = 31;
    RichTextActionsDM->spellChecker.Options().CheckAsYouType = false;
    OptionsFrm->ApplyButton()->setEnabled(true); // as any changed control does
    OptionsFrm->confirmOptions();

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Velmora\\Morvanta\\Search"));
    EXPECT_TRUE(reg.ReadBool("WholeWords"));
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Velmora\\Morvanta\\Options"));
    EXPECT_FALSE(reg.ReadBool("AutomaticSpellChecking"));
    TSearchSettings search;
    LoadSearchSettings(search);
    EXPECT_EQ(search.SearchStrings, QStringList {"dentist"});
    TPrintSettings print;
    LoadPrintSettings(print, TFont());
    EXPECT_EQ(print.LeftMarginMM, 31);

    // Without the module the savers are gone: OK writes nothing of them.
    delete RichTextActionsDM;
    TRegistry().DeleteKey("\\Software\\Velmora\\Morvanta\\Search");
    SaveModuleSettings();
    EXPECT_FALSE(TRegistry().KeyExists("\\Software\\Velmora\\Morvanta\\Search"));
}
