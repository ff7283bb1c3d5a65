// The settings routines: program stamp, first run, the savers, the
// save-everything hooks, the toolbar version and failures of the store.
#include "OptionsTestSupport.h"
#include "options/OptionSettings.h"

#include "platform/core/FontText.h"
#include "platform/core/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

using namespace optionstest;

namespace {

class RegistryFunctionsTest : public OptionsFixture
{
protected:
    void TearDown() override
    {
        for (TSettingsSaver s : {TSettingsSaver::MainWindowSettings, TSettingsSaver::ViewSettings,
                                 TSettingsSaver::Dictionaries, TSettingsSaver::SpellingOptions})
            RegisterSettingsSaver(s, {});
        SetToolbarLayoutStore({});
        OptionsFixture::TearDown();
    }
    QString settingsPath() const { return home.configDir() + "/Velmora/registry.reg"; }
};

TEST_F(RegistryFunctionsTest, ProgramStampNamesTheProgramAndItsExecutable)
{
    WriteProgramStamp();
    EXPECT_EQ(getText("", "Program"), "Morvanta");
    EXPECT_EQ(getText("", "Version"), "2.1");
    EXPECT_EQ(getText("", "File"), QCoreApplication::applicationFilePath());
}

// --- First run ---

TEST_F(RegistryFunctionsTest, FirstRunWritesEveryDefaultOnceAndOnlyOnce)
{
    TOptionValues v;
    ASSERT_TRUE(ApplyFirstRunDefaults(v));
    EXPECT_FALSE(TRegistry().KeyExists(ProductSubKey("MainForm"))); // only tested
    EXPECT_EQ(valueNames(OptionsSubKey), SavedOptionsNames());
    EXPECT_EQ(valueNames(CalendarOptionsSubKey), SavedCalendarNames());
    for (const TOptionRow* row : storedRows())
        EXPECT_EQ(getValue(*row), asStored(firstRunValue(*row))) << label(*row);
    const QString windowFont = FontToString(TFont());
    EXPECT_EQ(getText(OptionsSubKey, "TextEditorFont"), windowFont);
    EXPECT_EQ(getText(OptionsSubKey, "CalendarFont"), windowFont);
    EXPECT_EQ(getText(OptionsSubKey, "RecordsListFont"), windowFont);
    EXPECT_EQ(getText(OptionsSubKey, "WorkDays"), "0111110");
    EXPECT_EQ(getInt(OptionsSubKey, "UpdateChecked"), 0);
    EXPECT_EQ(getInt(CalendarOptionsSubKey, "BackgroundMode"), 1);
    EXPECT_EQ(getText(CalendarOptionsSubKey, "FolderPictureName"), "");
    EXPECT_EQ(getInt(CalendarOptionsSubKey, "EnableRotation"), 0);
    EXPECT_EQ(getInt(CalendarOptionsSubKey, "RotationValue"), 5);
    EXPECT_EQ(getInt(CalendarOptionsSubKey, "RotationValueType"), 1);
    EXPECT_EQ(getFloat(CalendarOptionsSubKey, "ChangerTime"), -700000.0);
    EXPECT_EQ(getInt(CalendarOptionsSubKey, "ShowOnPrimaryMonitor"), 1);
    EXPECT_EQ(getInt(CalendarOptionsSubKey, "CellMode"), 0);
    EXPECT_EQ(getText(CalendarOptionsSubKey, "CaptionFont"), "Arial,10,B000,64250,1");
    EXPECT_EQ(getText(CalendarOptionsSubKey, "RecordFont"), "Arial,10,0000,16777215,1");

    // What was written loads back as the same values.
    TOptionValues back;
    back.LoadOptions();
    for (const TOptionRow* row : storedRows())
        EXPECT_EQ(OptionFieldValue(back, *row), OptionFieldValue(v, *row)) << label(*row);
    EXPECT_EQ(back.WorkDaysText(), "0111110");

    // Once MainForm exists it is no first run, and nothing is written.
    WriteToolbarsVersion();
    const QByteArray before = testsupport::readFile(settingsPath());
    TOptionValues again;
    again.CaptionFont.Name = "Changed";
    EXPECT_FALSE(ApplyFirstRunDefaults(again));
    EXPECT_EQ(again.CaptionFont.Name, "Changed");
    EXPECT_EQ(testsupport::readFile(settingsPath()), before);
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(RegistryFunctionsTest, FirstRunCellPictureOnlyWhenTheSkinFileExists)
{
    TOptionValues without;
    without.ChooseCellMode(2);
    ASSERT_TRUE(ApplyFirstRunDefaults(without));
    EXPECT_EQ(getText(CalendarOptionsSubKey, "CellPicturePath"), "");
    EXPECT_EQ(getInt(CalendarOptionsSubKey, "CellMode"), 0);

    wipeSettings();
    const QString yellow = ProgramFolder::FilePath("SkinImages/Yellow.bmp");
    ASSERT_TRUE(testsupport::writeFile(yellow, "BM"));
    TOptionValues with;
    ASSERT_TRUE(ApplyFirstRunDefaults(with));
    EXPECT_EQ(getText(CalendarOptionsSubKey, "CellPicturePath"), yellow);

    // A folder of that name is no picture.
    wipeSettings();
    QFile::remove(yellow);
    ASSERT_TRUE(QDir().mkpath(yellow));
    TOptionValues folder;
    ASSERT_TRUE(ApplyFirstRunDefaults(folder));
    EXPECT_EQ(getText(CalendarOptionsSubKey, "CellPicturePath"), "");
}

TEST_F(RegistryFunctionsTest, FirstRunTicksMondayToFridayInEitherBoxOrder)
{
    for (bool sundayFirst : {true, false}) {
        wipeSettings();
        TOptionValues v;
        v.WeekStartsOnSunday = sundayFirst;
        ASSERT_TRUE(ApplyFirstRunDefaults(v));
        EXPECT_EQ(getText(OptionsSubKey, "WorkDays"), "0111110");
        EXPECT_EQ(v.WorkDayBoxes[0], !sundayFirst); // Monday, or Sunday
        EXPECT_EQ(v.WorkDayBoxes[6], false);        // Sunday, or Saturday
    }
}

TEST_F(RegistryFunctionsTest, DeletingOnlyOptionsIsNoFirstRun)
{
    TOptionValues first;
    ASSERT_TRUE(ApplyFirstRunDefaults(first));
    WriteToolbarsVersion();
    TRegistry().DeleteKey(ProductSubKey(OptionsSubKey));

    TOptionValues v;
    EXPECT_FALSE(ApplyFirstRunDefaults(v));
    EXPECT_FALSE(TRegistry().KeyExists(ProductSubKey(OptionsSubKey)));
    v.LoadOptions();
    // Options\Calendar went with Options: every value reads as missing.
    for (const TOptionRow* row : storedRows()) EXPECT_EQ(OptionFieldValue(v, *row), missingValue(*row)) << label(*row);
    EXPECT_EQ(v.WorkDaysText(), "0000000"); // a missing WorkDays ticks no day
    EXPECT_TRUE(v.ShowTips);
}

// --- The small savers ---

TEST_F(RegistryFunctionsTest, BackgroundSaverWritesTheGroupWithTheCachedMonitor)
{
    TOptionValues v;
    v.CalendarSettings.ShowOnPrimaryMonitor = true;
    v.CalendarSettings.ChangerTime = 45001.25;
    v.ChooseMonitor(false); // shown in the dialog, not confirmed
    v.ChooseBackgroundMode(2);
    v.BackgroundPicturePath = "/p/a.jpg";
    v.BackgroundFolderPath = "/p";
    v.FolderPictureName = "b.jpg";
    v.BackgroundColor = 0x102030;
    v.BackgroundPicturePosition = 4;
    v.EnableRotation = true;
    v.RotationValue = 12;
    v.RotationValueType = 2;
    ASSERT_TRUE(SaveDesktopBackgroundSettings(v));
    EXPECT_EQ(valueNames(CalendarOptionsSubKey),
              (QStringList{"BackgroundMode", "BackgroundPicturePath", "BackgroundFolderPath", "FolderPictureName",
                           "BackgroundColor", "BackgroundPicturePosition", "EnableRotation", "RotationValue",
                           "RotationValueType", "ChangerTime", "ShowOnPrimaryMonitor"}));
    EXPECT_EQ(getInt(CalendarOptionsSubKey, "BackgroundMode"), 2);
    EXPECT_EQ(getText(CalendarOptionsSubKey, "BackgroundPicturePath"), "/p/a.jpg");
    EXPECT_EQ(getText(CalendarOptionsSubKey, "BackgroundFolderPath"), "/p");
    EXPECT_EQ(getText(CalendarOptionsSubKey, "FolderPictureName"), "b.jpg");
    EXPECT_EQ(getInt(CalendarOptionsSubKey, "BackgroundColor"), 0x102030);
    EXPECT_EQ(getInt(CalendarOptionsSubKey, "BackgroundPicturePosition"), 4);
    EXPECT_EQ(getInt(CalendarOptionsSubKey, "EnableRotation"), 1);
    EXPECT_EQ(getInt(CalendarOptionsSubKey, "RotationValue"), 12);
    EXPECT_EQ(getInt(CalendarOptionsSubKey, "RotationValueType"), 2);
    EXPECT_EQ(getFloat(CalendarOptionsSubKey, "ChangerTime"), 45001.25);
    EXPECT_EQ(getInt(CalendarOptionsSubKey, "ShowOnPrimaryMonitor"), 1);
    EXPECT_EQ(v.CalendarSettings.BackgroundMode, 2); // the cache was refreshed
    EXPECT_EQ(v.CalendarSettings.FolderPictureName, "b.jpg");
}

TEST_F(RegistryFunctionsTest, SingleValueSaversWriteTheirValue)
{
    TOptionValues v;
    v.CalendarAreaPB.SetBounds(-3, 400, 41, 500);
    ASSERT_TRUE(SaveCalendarArea(v));
    EXPECT_EQ(valueNames(CalendarOptionsSubKey),
              (QStringList{"CalendarLeft", "CalendarTop", "CalendarWidth", "CalendarHeight"}));
    EXPECT_EQ(getInt(CalendarOptionsSubKey, "CalendarLeft"), -3);
    EXPECT_EQ(getInt(CalendarOptionsSubKey, "CalendarTop"), 400);
    EXPECT_EQ(getInt(CalendarOptionsSubKey, "CalendarWidth"), 41);
    EXPECT_EQ(getInt(CalendarOptionsSubKey, "CalendarHeight"), 500);
    EXPECT_EQ(v.CalendarSettings.CalendarLeft, -3);
    EXPECT_EQ(v.CalendarSettings.CalendarHeight, 500);

    v.UpdateChecked = TDateTime::FromDateTime(2025, 1, 2, 23, 59);
    v.NotRemindVersion = 22;
    v.DeleteConfirmation = false;
    ASSERT_TRUE(SaveUpdateChecked(v));
    ASSERT_TRUE(SaveNotRemindVersion(v));
    ASSERT_TRUE(SaveDeleteConfirmation(v));
    EXPECT_EQ(valueNames(OptionsSubKey), (QStringList{"UpdateChecked", "NotRemindVersion", "DeleteConfirmation"}));
    EXPECT_EQ(getInt(OptionsSubKey, "UpdateChecked"), TDateTime::FromDate(2025, 1, 2).ToDayNumber());
    EXPECT_EQ(getInt(OptionsSubKey, "NotRemindVersion"), 22);
    EXPECT_EQ(getInt(OptionsSubKey, "DeleteConfirmation"), 0);
}

// --- Save everything ---

TEST_F(RegistryFunctionsTest, SaveAllSettingsRunsTheRegisteredSaversInTheirOrder)
{
    SaveAllSettings(); // none registered: nothing happens
    EXPECT_FALSE(TRegistry().KeyExists(ProductKey));

    QStringList order;
    RegisterSettingsSaver(TSettingsSaver::SpellingOptions, [&] { order << "spelling"; });
    RegisterSettingsSaver(TSettingsSaver::ViewSettings, [&] { order << "view"; });
    RegisterSettingsSaver(TSettingsSaver::MainWindowSettings, [&] { order << "main"; });
    SaveAllSettings();
    EXPECT_EQ(order, (QStringList{"main", "view", "spelling"}));

    order.clear();
    RegisterSettingsSaver(TSettingsSaver::Dictionaries, [&] { order << "dictionaries"; });
    RegisterSettingsSaver(TSettingsSaver::ViewSettings, {});
    SaveAllSettings();
    EXPECT_EQ(order, (QStringList{"main", "dictionaries", "spelling"}));
}

TEST_F(RegistryFunctionsTest, ASaverThatCannotWriteIsShownAndTheOthersStillRun)
{
    QStringList order;
    RegisterSettingsSaver(TSettingsSaver::MainWindowSettings, [&] {
        order << "main";
        putInt("MainForm", "Left", 10);
        throw ERegistryException("Failed to set data for 'Top'");
    });
    RegisterSettingsSaver(TSettingsSaver::ViewSettings, [&] { order << "view"; });
    RegisterSettingsSaver(TSettingsSaver::SpellingOptions, [&] { order << "spelling"; });
    EXPECT_NO_THROW(SaveAllSettings());
    EXPECT_EQ(order, (QStringList{"main", "view", "spelling"}));
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].text, "Failed to set data for 'Top'.");
    EXPECT_EQ(boxes.Shown()[0].icon, TMsgIcon::Error);
    EXPECT_EQ(getInt("MainForm", "Left"), 10); // written before the failure: kept
}

// --- Toolbar layout version ---

TEST_F(RegistryFunctionsTest, ToolbarLayoutLoadsOnlyAtTheCurrentVersion)
{
    struct Case
    {
        std::function<void()> store;
        bool loaded;
    } cases[] = {
        {[] {}, false},
        {[] { TRegistry r; r.OpenKey(ProductSubKey("MainForm"), true); }, false},
        {[] { putInt("MainForm", "ToolbarsVersion", 2); }, false},
        {[] { putText("MainForm", "ToolbarsVersion", "3"); }, false},
        {[] { putInt("MainForm", "ToolbarsVersion", 3); }, true},
    };
    int i = 0;
    for (const Case& c : cases) {
        wipeSettings();
        c.store();
        QStringList calls;
        SetToolbarLayoutStore({[&](const QString& path) { calls << "load " + path; },
                               [&](const QString& path) { calls << "save " + path; },
                               [&] { calls << "repair"; }});
        LoadToolbarSettings();
        const QString path = "\\Software\\Velmora\\Morvanta\\MainForm\\Toolbars";
        const QStringList expected = c.loaded ? QStringList{"load " + path, "repair"} : QStringList{"repair"};
        EXPECT_EQ(calls, expected) << i;
        EXPECT_EQ(getInt("MainForm", "ToolbarsVersion"), 3) << i;
        calls.clear();
        SaveToolbarSettings();
        EXPECT_EQ(calls, QStringList{"save " + path});
        ++i;
    }
    // Without a layout store only the version is kept.
    wipeSettings();
    SetToolbarLayoutStore({});
    LoadToolbarSettings();
    SaveToolbarSettings();
    EXPECT_EQ(getInt("MainForm", "ToolbarsVersion"), 3);
}

// --- A store that cannot be written ---

class UnwritableStoreTest : public RegistryFunctionsTest
{
protected:
    // Runs every saver; none may throw. Returns how many reported success.
    int runEverySaver(TOptionValues& v)
    {
        int succeeded = 0;
        WriteProgramStamp();
        WriteToolbarsVersion();
        succeeded += v.SaveOptions();
        succeeded += SaveDesktopBackgroundSettings(v);
        succeeded += SaveCalendarArea(v);
        succeeded += SaveUpdateChecked(v);
        succeeded += SaveNotRemindVersion(v);
        succeeded += SaveDeleteConfirmation(v);
        return succeeded;
    }
};

TEST_F(UnwritableStoreTest, SettingsUnderAFileFailOneSaverAtATime)
{
    // A configuration folder below a plain file cannot be created, not even by root.
    const QString blocker = home.configDir() + "/blocker";
    ASSERT_TRUE(testsupport::writeFile(blocker, "not a folder"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker + "/config"));

    QStringList saved;
    RegisterSettingsSaver(TSettingsSaver::MainWindowSettings, [&] {
        TRegistry reg;
        OpenSettingsKey(reg, "MainForm");
        reg.WriteInteger("Left", 1);
    });
    RegisterSettingsSaver(TSettingsSaver::SpellingOptions, [&] { saved << "spelling"; });

    TOptionValues v;
    EXPECT_EQ(runEverySaver(v), 0);
    EXPECT_NO_THROW(SaveAllSettings());
    EXPECT_EQ(saved, QStringList{"spelling"});
    // The store told why; nothing is told twice.
    EXPECT_FALSE(storeReports.isEmpty());
    EXPECT_TRUE(boxes.Shown().isEmpty());
    // The load still works, from the first-run values.
    TOptionValues loaded;
    loaded.LoadOptions();
    EXPECT_TRUE(loaded.Splash);
    EXPECT_EQ(loaded.CellTransparency, 64);
}

TEST_F(UnwritableStoreTest, WritesRefusedUnderExistingKeysAreShownWithTheStandardBox)
{
    TOptionValues v;
    ASSERT_TRUE(ApplyFirstRunDefaults(v));
    WriteToolbarsVersion();
    WriteProgramStamp();
    // The writers' lock cannot be taken when its file is a folder: every write
    // fails, for root too, while the keys can still be opened and read.
    const QString lock = home.configDir() + "/Velmora/registry.reg.lock";
    QFile::remove(lock);
    ASSERT_TRUE(QDir().mkpath(lock));

    // Values the file already holds lose nothing: the savers succeed, untold.
    EXPECT_EQ(runEverySaver(v), 6);
    EXPECT_TRUE(storeReports.isEmpty()) << storeReports.join(" | ").toStdString();

    // Changed values cannot be saved: the three savers of their own and the
    // options' saver, which writes them too; the two calendar groups are unchanged.
    v.DeleteConfirmation = !v.DeleteConfirmation;
    v.NotRemindVersion += 1;
    v.UpdateChecked = TDateTime::FromDate(2026, 12, 1);
    EXPECT_EQ(runEverySaver(v), 2);
    // One report for the file and its problem, however many savers fail.
    EXPECT_TRUE(boxes.Shown().isEmpty());
    ASSERT_EQ(storeReports.size(), 1);
    EXPECT_TRUE(storeReports.first().contains("lock")) << storeReports.first().toStdString();
    EXPECT_EQ(getInt(OptionsSubKey, "PTop"), 5); // the old values are intact
}

} // namespace
