// The commands that save settings, run with the settings file on a disk that
// has filled up: each one says once that the settings could not be saved and
// why, the program runs on, the settings file keeps every byte it had, and
// once there is room again the same command saves.
#include "app/frame/ModalActive.h"
#include "app/settings/RegistryFunctions.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryHive.h"
#include "platform/ui/MessageBox.h"
#include "support/FailureInjection.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"
#include "InProcessProgram.h"
#include "ProgramTestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using programtest::noLongLivedObjectLeft;
using programtest::OptionsKey;

const QString MainFormKey = QStringLiteral("\\Software\\Velmora\\Morvanta\\MainForm");

QAction* languageItem(const QString& name)
{
    for (QAction* item : MainFrm->languageMenu->actions())
        if (item->data().toString() == name) return item;
    return nullptr;
}

// What the settings file holds now, read as another process would.
std::optional<qint32> storedInteger(const QString& key, const QString& name)
{
    RegistryHive fileOnly;
    TRegistry reg(fileOnly);
    if (!reg.OpenKeyReadOnly(key)) return std::nullopt;
    return reg.TryReadInteger(name);
}

std::optional<QString> storedString(const QString& key, const QString& name)
{
    RegistryHive fileOnly;
    TRegistry reg(fileOnly);
    if (!reg.OpenKeyReadOnly(key)) return std::nullopt;
    return reg.TryReadString(name);
}

struct SettingsCommand
{
    const char* name;
    std::function<void()> prepare; // before the disk fills: a state the command then saves
    std::function<void()> run;     // the command, as its menu item, button or tray item runs it
    std::function<bool()> saved;   // after the disk has room again and the command ran once more
    bool endsProgram = false;
    bool russian = false; // the command chooses Russian: the user is told in Russian
};

void PrintTo(const SettingsCommand& command, std::ostream* os) { *os << command.name; }

const SettingsCommand Commands[] = {
    {"ViewLanguageRussian", [] {}, [] { languageItem(QStringLiteral("Russian"))->trigger(); },
     [] { return storedString(OptionsKey, QStringLiteral("Language")) == QStringLiteral("Russian"); }, false, true},
    {"RibbonStyle", [] {}, [] { MainFrm->ribbonStyleAction->trigger(); },
     [] { return storedInteger(MainFormKey, QStringLiteral("Interface")) == 1; }},
    {"MixedStyle", [] {}, [] { MainFrm->mixedStyleAction->trigger(); },
     [] { return storedInteger(MainFormKey, QStringLiteral("Interface")) == 2; }},
    {"StandardStyle", [] { MainFrm->ribbonStyleAction->trigger(); }, [] { MainFrm->standardStyleAction->trigger(); },
     [] { return storedInteger(MainFormKey, QStringLiteral("Interface")) == 0; }},
    {"ToolsAutomaticSpellChecking", [] {}, [] { MainFrm->autoSpellAction->trigger(); },
     [] {
         return storedInteger(OptionsKey, QStringLiteral("AutomaticSpellChecking"))
                == (RichTextActionsDM->spellChecker.Options().CheckAsYouType ? 1 : 0);
     }},
    // The side panel's place is saved with the window's when it is hidden.
    {"MinimizeToTrayWithPanelAtRight", [] {},
     [] {
         MainFrm->panelRightAction->trigger();
         MainFrm->hideToTrayAction->trigger();
     },
     [] { return storedInteger(MainFormKey, QStringLiteral("BarAlign")) == 1; }},
    // Exit saves everything, the toolbars included; the program then ends as
    // after its event loop.
    {"TrayExit", [] {},
     [] {
         QAction* exit = MainFrm->exitAction;
         ASSERT_TRUE(MainFrm->trayMenu->actions().contains(exit));
         exit->trigger();
         ShutDownProgram();
     },
     nullptr, true},
};

// How the box begins that says the settings file was not saved, and the
// reason a full disk gives, in the language chosen.
QString notSavedText(const QString& file, bool russian)
{
    return (russian ? QStringLiteral("Не удаётся сохранить файл настроек \"%1\"")
                    : QStringLiteral("Cannot save the settings file \"%1\""))
        .arg(file);
}
QString diskFullText(bool russian)
{
    return russian ? QStringLiteral("Нет свободного места на устройстве") : QStringLiteral("No space left on device");
}

// A text shown with Russian chosen has no English word in it: nothing but
// the file's path is in Latin letters.
void expectNoEnglish(const QString& text, const QString& file)
{
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]{2,}"));
    EXPECT_FALSE(QString(text).remove(file).contains(latin)) << qPrintable(text);
}

// The program started with its settings on a small disk.
template <class TestBase>
class SettingsOnSmallDisk : public TestBase
{
protected:
    void TearDown() override
    {
        ShutDownProgram();
        SetModalActive(false);
        EXPECT_TRUE(noLongLivedObjectLeft());
    }

    void startProgram()
    {
        qputenv("XDG_CONFIG_HOME", disk.Path().toUtf8());
        qputenv("MORVANTA_HOME", home.path("Morvanta").toUtf8());
        ASSERT_EQ(StartProgram({"morvanta"}).outcome, StartupOutcome::Run);
        ASSERT_TRUE(settingsFile().startsWith(disk.Path()));
    }

    // The settings' own folder, on the small disk.
    QString settingsFile() const { return RegistryHive::FilePath(); }

    testsupport::ScopedTestHome home;
    programtest::ScopedRuntimeDir runtime;
    testsupport::ScopedSmallDisk disk{512 * 1024};
    MessageAnswerer answers;
};

class FullSettingsDisk : public SettingsOnSmallDisk<::testing::TestWithParam<SettingsCommand>>
{
};

TEST_P(FullSettingsDisk, SaysSoOnceLivesOnAndKeepsTheFile)
{
    const SettingsCommand& command = GetParam();
    if (!disk.Mounted()) GTEST_SKIP() << "no small disk to fill: " << qPrintable(disk.WhyNotMounted());
    startProgram();
    if (HasFatalFailure()) return;
    command.prepare();
    SaveAllSettings();
    SaveToolbarSettings();
    const QByteArray before = testsupport::readFile(settingsFile());
    ASSERT_FALSE(before.isEmpty());
    ASSERT_EQ(programtest::shownTexts(answers), QStringList());

    ASSERT_TRUE(disk.Fill());
    EXPECT_NO_THROW(command.run());
    QCoreApplication::processEvents();

    // Once, with the file and the reason.
    const QStringList shown = programtest::shownTexts(answers);
    ASSERT_EQ(shown.size(), 1) << qPrintable(shown.join('\n'));
    const QString text = shown.first();
    EXPECT_TRUE(text.startsWith(notSavedText(settingsFile(), command.russian))) << qPrintable(text);
    EXPECT_TRUE(text.contains(diskFullText(command.russian))) << qPrintable(text);
    if (command.russian) expectNoEnglish(text, settingsFile());
    EXPECT_EQ(testsupport::readFile(settingsFile()), before);
    if (command.endsProgram) {
        EXPECT_TRUE(noLongLivedObjectLeft());
        return;
    }

    // The program runs on, and with room again the command saves.
    ASSERT_TRUE(MainFrm);
    disk.Free();
    EXPECT_NO_THROW(command.run());
    QCoreApplication::processEvents();
    EXPECT_TRUE(command.saved());
    EXPECT_EQ(programtest::shownTexts(answers), shown);
}

INSTANTIATE_TEST_SUITE_P(EachCommand, FullSettingsDisk, ::testing::ValuesIn(Commands),
                         [](const ::testing::TestParamInfo<SettingsCommand>& info) { return info.param.name; });

using FullSettingsDiskCommands = SettingsOnSmallDisk<::testing::Test>;

// Not only the first command of the run that cannot save says so: each one
// does, once. Saves that no command of the user started (the housekeeping
// tick's, here the save-everything call alone) add nothing between them.
TEST_F(FullSettingsDiskCommands, EachCommandThatCannotSaveSaysSoOnce)
{
    if (!disk.Mounted()) GTEST_SKIP() << "no small disk to fill: " << qPrintable(disk.WhyNotMounted());
    startProgram();
    if (HasFatalFailure()) return;
    SaveAllSettings();
    SaveToolbarSettings();
    const QByteArray before = testsupport::readFile(settingsFile());
    ASSERT_TRUE(disk.Fill());

    // Each command leaves the settings other than the file holds: one that
    // brought them back to the file's bytes would lose nothing, and nothing
    // is written or told then.
    const struct
    {
        const char* name;
        std::function<void()> run;
        bool russian; // chosen after the command
    } commands[] = {
        {"Russian", [] { languageItem(QStringLiteral("Russian"))->trigger(); }, true},
        {"RibbonStyle", [] { MainFrm->ribbonStyleAction->trigger(); }, true},
        {"MixedStyle", [] { MainFrm->mixedStyleAction->trigger(); }, true},
        {"AutomaticSpellChecking", [] { MainFrm->autoSpellAction->trigger(); }, true},
        {"BackToEnglish", [] { languageItem(QStringLiteral("English"))->trigger(); }, false},
        {"RibbonStyleAgain", [] { MainFrm->ribbonStyleAction->trigger(); }, false},
    };
    qsizetype told = 0;
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        command.run();
        QCoreApplication::processEvents();
        SaveAllSettings();
        QCoreApplication::processEvents();
        // (The mouse hook's watchdog may speak up between, in either language.)
        QStringList shown;
        for (const QString& text : programtest::shownTexts(answers))
            if (text.startsWith(notSavedText(settingsFile(), false)) || text.startsWith(notSavedText(settingsFile(), true)))
                shown << text;
        ASSERT_EQ(shown.size(), told + 1) << qPrintable(programtest::shownTexts(answers).join('\n'));
        told = shown.size();
        // In the language chosen when it was told, the reason too.
        EXPECT_TRUE(shown.last().startsWith(notSavedText(settingsFile(), command.russian))) << qPrintable(shown.last());
        EXPECT_TRUE(shown.last().contains(diskFullText(command.russian))) << qPrintable(shown.last());
    }
    EXPECT_EQ(testsupport::readFile(settingsFile()), before);
}

using SettingsProblemsInRussian = SettingsOnSmallDisk<::testing::Test>;

// Another way a save fails, as root too and with no disk to mount: a write
// past the process's file-size limit. The reason comes in Russian as well.
TEST_F(SettingsProblemsInRussian, ASaveThatFailsIsToldWithItsReasonInRussian)
{
    startProgram();
    if (HasFatalFailure()) return;
    languageItem(QStringLiteral("Russian"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(storedString(OptionsKey, QStringLiteral("Language")), QStringLiteral("Russian"));
    ASSERT_EQ(programtest::shownTexts(answers), QStringList());
    {
        testsupport::ScopedFileSizeLimit limit(1024); // the file holds some 3 KB
        MainFrm->ribbonStyleAction->trigger();
        QCoreApplication::processEvents();
    }
    const QStringList shown = programtest::shownTexts(answers);
    ASSERT_EQ(shown.size(), 1) << qPrintable(shown.join('\n'));
    EXPECT_EQ(shown.first(), notSavedText(settingsFile(), true) + QStringLiteral(": Файл слишком велик."));
    expectNoEnglish(shown.first(), settingsFile());
}

// A damaged settings file is found while the program starts, before it has
// read its language file; the box comes once that is read, in Russian.
TEST_F(SettingsProblemsInRussian, DamageFoundBeforeTheLanguageIsReadIsToldInRussian)
{
    qputenv("XDG_CONFIG_HOME", disk.Path().toUtf8());
    const QString file = RegistryHive::FilePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_TRUE(testsupport::writeFile(file, "Windows Registry Editor Version 5.00\n\n"
                                             "[HKEY_CURRENT_USER\\Software\\Velmora\\Morvanta\\Options]\n"
                                             "\"Language\"=\"Russian\"\n"
                                             "a garbage line\n"));
    startProgram();
    if (HasFatalFailure()) return;
    const QStringList shown = programtest::shownTexts(answers);
    ASSERT_EQ(shown.size(), 1) << qPrintable(shown.join('\n'));
    EXPECT_TRUE(shown.first().startsWith(
        QStringLiteral("Файл настроек \"%1\" повреждён (строка 5: нераспознанная строка).").arg(file)))
        << qPrintable(shown.first());
    expectNoEnglish(shown.first(), file);
}

} // namespace
