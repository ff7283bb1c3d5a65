// Loading, saving and caching the option values.
#include "OptionsTestSupport.h"

#include "platform/core/FontText.h"
#include "platform/core/ProgramFolder.h"

#include <QFile>

using namespace optionstest;

namespace {

// Tests plant raw registry values with the put helpers, load them into a TOptionValues and check
// its fields. Several then wipe the registry and save, to see what the object itself writes. The
// hooks stand in for the monitor count and the folder's picture list, so a test that depends on
// either sets its hook before it loads.
class OptionValuesTest : public OptionsFixture
{
protected:
    // Loads into a new object, so fields that a load leaves alone still hold their constructor
    // values. Tests that need other starting values fill their own object and call LoadOptions on
    // it. A load can also write to the registry when it corrects something.
    TOptionValues loaded()
    {
        TOptionValues v;
        v.LoadOptions();
        return v;
    }
    QByteArray settingsFile() const { return testsupport::readFile(home.configDir() + "/Velmora/registry.reg"); }
};

// --- Every stored option, row by row from the catalogue ---

TEST_F(OptionValuesTest, MissingValuesLoadTheirFirstRunValues)
{
    const TOptionValues v = loaded();
    // The expected values come from missingValue, row by row, so a row added to the catalogue is
    // checked here without a change to this test.
    for (const TOptionRow* row : storedRows())
        EXPECT_EQ(OptionFieldValue(v, *row), missingValue(*row)) << label(*row);
    EXPECT_TRUE(boxes.Shown().isEmpty());
    EXPECT_EQ(valueNames(OptionsSubKey), QStringList()) << "nothing corrected, nothing written";
}

TEST_F(OptionValuesTest, StoredValuesLoadAndAreWrittenBackUnchanged)
{
    // Every row at once, so the rows that depend on others (the changer on a
    // picture folder, the secondary monitor) see their sample values too.
    OptionHooks().MonitorCount = [] { return 2; };
    // A sample is a pair: first is the form kept in the registry, second the value the field
    // should hold after loading. The load is compared with second and the save with first, so both
    // directions of the conversion are covered.
    for (const TOptionRow* row : storedRows()) putValue(*row, sampleValue(*row).first);
    TOptionValues v = loaded();
    for (const TOptionRow* row : storedRows())
        EXPECT_EQ(OptionFieldValue(v, *row), sampleValue(*row).second) << "loaded " << label(*row);

    // Without the wipe, the values planted above would still be there and would pass for saved
    // ones even if SaveOptions left some out.
    wipeSettings();
    ASSERT_TRUE(v.SaveOptions());
    for (const TOptionRow* row : storedRows())
        EXPECT_EQ(getValue(*row), sampleValue(*row).first) << "saved " << label(*row);
}

// Round i stores the i-th bad value of each row that has one, and the first round in which no row
// has any ends the loop. A row with two cases takes part in rounds 0 and 1; after that it just
// keeps what the previous round's SaveOptions wrote.
TEST_F(OptionValuesTest, OutOfRangeValuesAreHeldAsTheirControlHoldsThem)
{
    // Spin boxes clamp to their limits, fixed lists select nothing (-1) but the
    // skin list keeps any choice, the calendar area keeps its minimum size,
    // choice groups take their fallback; what the field holds is saved.
    for (size_t i = 0;; ++i) {
        bool any = false;
        for (const TOptionRow* row : storedRows()) {
            const auto cases = outOfRangeValues(*row);
            if (i >= cases.size()) continue;
            any = true;
            putValue(*row, cases[i].first);
        }
        if (!any) break;
        // The changer's period is read only while its switch is stored.
        putValue(FindOptionRow(&TOptionValues::EnableRotation), false);
        // Loaded after all rows of the round are stored, so the bad values meet in one object; a
        // row whose result depends on another row sees that row's bad value too.
        TOptionValues v = loaded();
        wipeSettings();
        ASSERT_TRUE(v.SaveOptions());
        for (const TOptionRow* row : storedRows()) {
            const auto cases = outOfRangeValues(*row);
            if (i >= cases.size()) continue;
            // The pair holds what goes into the registry and what the field must hold afterwards.
            // asStored then turns the field value back into its registry form for the check of the
            // save.
            const auto& [stored, expected] = cases[i];
            const std::string what = label(*row) + " stored " + stored.toString().toStdString();
            EXPECT_EQ(OptionFieldValue(v, *row), expected) << what;
            EXPECT_EQ(getValue(*row), asStored(expected)) << what << ", written back";
        }
    }
}

TEST_F(OptionValuesTest, ValuesOfAnotherRegistryTypeLoadAsMissing)
{
    // Rows kept as integers get the text "0" and all other rows get the integer 1. Both could be
    // converted to something plausible, so the test shows that a value of the wrong type is passed
    // over and not converted.
    for (const TOptionRow* row : storedRows()) {
        const QString key = OptionKeyPath(row->Key);
        if (storedAs(*row) == StoredAs::Integer)
            putText(key, row->ValueName, "0");
        else
            putInt(key, row->ValueName, 1);
    }
    const TOptionValues v = loaded();
    for (const TOptionRow* row : storedRows())
        EXPECT_EQ(OptionFieldValue(v, *row), missingValue(*row)) << label(*row);
}

TEST_F(OptionValuesTest, EveryFieldHasOneRowAndEveryRowItsOwnValue)
{
    // One registry value is never held by two rows, and every value that
    // SaveOptions writes has its row, in the order it is written.
    QStringList seen;
    // The names are collected in catalogue order and compared as a whole list below, first the
    // Options key and then the calendar key. A value added to SaveOptions therefore needs its row
    // at the same position, or the comparison fails.
    for (const TOptionRow* row : storedRows()) {
        const QString name = OptionKeyPath(row->Key) + "\\" + row->ValueName;
        EXPECT_FALSE(seen.contains(name)) << label(*row);
        seen << name;
    }
    QStringList expected;
    for (const QString& name : SavedOptionsNames()) expected << OptionsSubKey + "\\" + name;
    for (const QString& name : SavedCalendarNames()) expected << CalendarOptionsSubKey + "\\" + name;
    EXPECT_EQ(seen, expected);
    // This loop covers the whole catalogue, not just the stored rows. It compares addresses: if
    // two rows had the same field name, the lookup could return one of them at most, and the other
    // would fail.
    for (const TOptionRow& row : OptionCatalogue())
        EXPECT_EQ(FindOptionRow(QString::fromLatin1(row.Field)), &row) << row.Field << ": one row per field";
}

TEST_F(OptionValuesTest, SaveWritesEveryValueInItsOrderWithItsType)
{
    // Saved straight from a new object without a load, so each value must be written from
    // constructor defaults alone. The list comparisons check the order as well as the names.
    TOptionValues v;
    ASSERT_TRUE(v.SaveOptions());
    EXPECT_EQ(valueNames(OptionsSubKey), SavedOptionsNames());
    EXPECT_EQ(valueNames(CalendarOptionsSubKey), SavedCalendarNames());
    TRegistry reg;
    // TRegistry is used directly because the helpers return values, not their types. It needs the
    // path that ProductSubKey builds, while the helpers are given the plain sub key.
    ASSERT_TRUE(reg.OpenKeyReadOnly(ProductSubKey(CalendarOptionsSubKey)));
    EXPECT_EQ(reg.GetDataType("ChangerTime"), rdBinary);
    // The time is kept as the eight raw bytes of a double, not as text or an integer.
    EXPECT_EQ(reg.ReadBinaryData("ChangerTime").size(), 8);
    EXPECT_EQ(reg.GetDataType("CaptionFont"), rdString);
    EXPECT_EQ(reg.GetDataType("ShowOnPrimaryMonitor"), rdInteger);
}

// --- Choices ---

TEST_F(OptionValuesTest, ChoiceValuesFallBackToTheirNamedButton)
{
    // Exactly one of the three flags is true in each case. A missing value and an invalid one
    // differ: nothing stored gives the picture, while 7 and -1 give no background.
    struct Case
    {
        std::optional<int> stored;
        bool none, picture, folder;
    } backgrounds[] = {
        {std::nullopt, false, true, false}, {0, true, false, false},  {1, false, true, false},
        {2, false, false, true},            {7, true, false, false},  {-1, true, false, false},
    };
    for (const Case& c : backgrounds) {
        wipeSettings();
        if (c.stored) putInt(CalendarOptionsSubKey, "BackgroundMode", *c.stored);
        const TOptionValues v = loaded();
        const int stored = c.stored.value_or(-999);
        EXPECT_EQ(v.BackgroundMode == bmNone, c.none) << stored;
        EXPECT_EQ(v.BackgroundMode == bmPicture, c.picture) << stored;
        EXPECT_EQ(v.BackgroundMode == bmPicturesFolder, c.folder) << stored;
    }

    // Here a missing value picks the first choice, but one out of range picks the last. The
    // choices are numbered 7 to 9, and the stored number is the choice minus 7: a stored 5 loads
    // as choice 9 and is saved as 2.
    struct CellCase
    {
        std::optional<int> stored;
        int chosen; // 7, 8 or 9
    } cells[] = {{std::nullopt, 7}, {0, 7}, {1, 8}, {2, 9}, {5, 9}, {-3, 9}};
    for (const CellCase& c : cells) {
        wipeSettings();
        if (c.stored) putInt(CalendarOptionsSubKey, "CellMode", *c.stored);
        TOptionValues v = loaded();
        EXPECT_EQ(v.CellMode == cmCellSkin, c.chosen == 7) << c.stored.value_or(-999);
        EXPECT_EQ(v.CellMode == cmCellImage, c.chosen == 8) << c.stored.value_or(-999);
        EXPECT_EQ(v.CellMode == cmCellColor, c.chosen == 9) << c.stored.value_or(-999);
        EXPECT_EQ(v.CalendarSettings.CellMode, c.chosen - 7);
        wipeSettings();
        ASSERT_TRUE(v.SaveOptions());
        EXPECT_EQ(getInt(CalendarOptionsSubKey, "CellMode"), c.chosen - 7);
    }
}

TEST_F(OptionValuesTest, MonitorChoiceNeedsExactlyTwoMonitors)
{
    // The secondary monitor, stored as 0, is accepted with two monitors. With one or three the
    // load changes it to the primary and saves. A missing value already means the primary, so
    // nothing is corrected and nothing is written.
    struct Case
    {
        std::optional<int> stored;
        int monitors;
        bool primary, writtenBack;
    } cases[] = {
        {std::nullopt, 1, true, false}, {1, 2, true, false}, {0, 2, false, false},
        {0, 1, true, true},             {0, 3, true, true},
    };
    for (const Case& c : cases) {
        // After the wipe no Splash value exists and the test puts none, so finding one after the
        // load shows that the load itself called for a save.
        wipeSettings();
        // The lambda refers to the loop variable, so it is good for this round; the next round
        // installs its own before it loads.
        OptionHooks().MonitorCount = [&] { return c.monitors; };
        if (c.stored) putInt(CalendarOptionsSubKey, "ShowOnPrimaryMonitor", *c.stored);
        const TOptionValues v = loaded();
        EXPECT_EQ(v.ShowOnPrimaryMonitor, c.primary);
                EXPECT_EQ(v.CalendarSettings.ShowOnPrimaryMonitor, c.primary);
        // A correction is written back at once, together with every other option.
        EXPECT_EQ(getInt(OptionsSubKey, "Splash").has_value(), c.writtenBack);
        if (c.writtenBack) {
            EXPECT_EQ(getInt(CalendarOptionsSubKey, "ShowOnPrimaryMonitor"), 1);
        }
    }
}

// --- The wallpaper changer ---

TEST_F(OptionValuesTest, ChangerRunsOnlyOnAPictureFolderAndKeepsItsTimeOnlyThen)
{
    // Reports any name as found at index 0. An answer of -1 would make the load leave the folder
    // mode, and the cases with mode 2 would no longer test the changer.
    OptionHooks().FindFolderPicture = [](const QString& name, QString& text) {
        text = name;
        return 0;
    };
    // The switch ends up ticked when the mode is 2 and the stored switch is 1, and the stored time
    // survives just then. -700000.0 is the value that means no time is set: a ticked switch
    // without a stored time gets it too.
    struct Case
    {
        int mode;
        std::optional<int> enable;
        std::optional<double> changerTime;
        bool ticked;
        double expectedTime;
    } cases[] = {
        {2, 1, 45000.5, true, 45000.5},
        {1, 1, 45000.5, false, -700000.0}, // "Picture": unticked, the stored time is dropped
        {2, 0, 45000.5, false, -700000.0},
        {2, 1, std::nullopt, true, -700000.0},
        {2, std::nullopt, 45000.5, false, -700000.0},
    };
    for (const Case& c : cases) {
        wipeSettings();
        putInt(CalendarOptionsSubKey, "BackgroundMode", c.mode);
        putText(CalendarOptionsSubKey, "FolderPictureName", "a.jpg");
        if (c.enable) putInt(CalendarOptionsSubKey, "EnableRotation", *c.enable);
        if (c.changerTime) putFloat(CalendarOptionsSubKey, "ChangerTime", *c.changerTime);
        putInt(CalendarOptionsSubKey, "RotationValue", 30);
        putInt(CalendarOptionsSubKey, "RotationValueType", 3);
        const TOptionValues v = loaded();
        EXPECT_EQ(v.EnableRotation, c.ticked) << c.mode << " " << c.enable.value_or(-1);
        EXPECT_EQ(v.CalendarSettings.ChangerTime, c.expectedTime) << c.mode << " " << c.enable.value_or(-1);
        EXPECT_EQ(v.CalendarSettings.EnableRotation, c.ticked);
    }
}

TEST_F(OptionValuesTest, ChangerPeriodIsReadOnlyWhenTheSwitchIsStored)
{
    putInt(CalendarOptionsSubKey, "RotationValue", 30);
    putInt(CalendarOptionsSubKey, "RotationValueType", 3);
    TOptionValues v;
    // 7 and 2 differ from the stored 30 and 3, so a period that was read despite the missing
    // switch would show.
    v.RotationValue = 7;
    v.RotationValueType = 2;
    v.LoadOptions(); // EnableRotation missing: the period stays as it was
    EXPECT_EQ(v.RotationValue, 7);
    EXPECT_EQ(v.RotationValueType, 2);

    // A stored 0 is enough: what counts is that the switch exists, not that it is on. From here on
    // the period is read.
    putInt(CalendarOptionsSubKey, "EnableRotation", 0);
    putInt(CalendarOptionsSubKey, "RotationValue", 500);
    v.LoadOptions();
    EXPECT_EQ(v.RotationValue, 100); // clamped to 1..100
    EXPECT_EQ(v.RotationValueType, 3);
    // The two fields treat bad values differently. The number is clamped, so 0 becomes 1, while
    // the unit is a fixed list: 3 was accepted above, but 4 selects nothing and gives -1.
    putInt(CalendarOptionsSubKey, "RotationValue", 0);
    putInt(CalendarOptionsSubKey, "RotationValueType", 4);
    v.LoadOptions();
    EXPECT_EQ(v.RotationValue, 1);
    EXPECT_EQ(v.RotationValueType, -1);
}

TEST_F(OptionValuesTest, DamagedChangerTimeCountsAsNotSet)
{
    OptionHooks().FindFolderPicture = [](const QString& name, QString& text) {
        text = name;
        return 0;
    };
    // Folder mode, a picture that is found and a ticked switch are all needed for a time to be
    // kept. Without them every entry would load as not set, and the test would prove nothing about
    // the bytes.
    putInt(CalendarOptionsSubKey, "BackgroundMode", 2);
    putText(CalendarOptionsSubKey, "FolderPictureName", "a.jpg");
    putInt(CalendarOptionsSubKey, "EnableRotation", 1);
    // The first entry fails by its length, four bytes where a double needs eight. The next two
    // have the right length, so the number itself has to be checked. The last one shows that a
    // good value written the same way does get through.
    const QByteArray damaged[] = {QByteArray(4, '\x01'), QByteArray::fromHex("000000000000f87f") /* NaN */,
                                  QByteArray::fromHex("000000000000f07f") /* +inf */,
                                  QByteArray::fromHex("0000000000001040") /* 4.0: valid */};
    const double expected[] = {-700000.0, -700000.0, -700000.0, 4.0};
    for (int i = 0; i < 4; ++i) {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(ProductSubKey(CalendarOptionsSubKey), true));
        reg.WriteBinaryData("ChangerTime", damaged[i]);
        // reg is still open while this loads through the registry again, so the test relies on a
        // written value being visible at once to other readers.
        EXPECT_EQ(loaded().CalendarSettings.ChangerTime, expected[i]) << i;
    }
}

// --- The folder picture ---

TEST_F(OptionValuesTest, LostFolderPictureFallsBackToTheComposedWallpaper)
{
    // Both files exist with different contents, so the check below can tell a real replacement of
    // Calendar.bmp from a copy that was skipped because the target was already there.
    ASSERT_TRUE(testsupport::writeFile(ProgramFolder::FilePath("Morvanta.bmp"), "composed"));
    ASSERT_TRUE(testsupport::writeFile(ProgramFolder::FilePath("Calendar.bmp"), "old copy"));
    QStringList loadedFolders;
    OptionHooks().LoadFolderPictures = [&](const QString& folder) { loadedFolders << folder; };
    // -1 means that the stored name is not in the folder's list, which is what starts the
    // fallback.
    OptionHooks().FindFolderPicture = [](const QString&, QString&) { return -1; };
    putInt(CalendarOptionsSubKey, "BackgroundMode", 2);
    putText(CalendarOptionsSubKey, "BackgroundFolderPath", "/pictures/walls");
    putText(CalendarOptionsSubKey, "FolderPictureName", "gone.jpg");
    // A position other than 0, so that the 0 expected later must come from the fallback and not
    // from a value that happened to be right.
    putInt(CalendarOptionsSubKey, "BackgroundPicturePosition", 3);

    const TOptionValues v = loaded();
    // The list of the stored folder is loaded exactly once, even though the picture is then not
    // found in it.
    EXPECT_EQ(loadedFolders, QStringList{"/pictures/walls"});
    const QString copy = ProgramFolder::FilePath("Calendar.bmp");
    EXPECT_EQ(testsupport::readFile(copy), "composed");
    EXPECT_TRUE(v.BackgroundMode == bmPicture);
    EXPECT_FALSE(v.BackgroundMode == bmPicturesFolder);
    EXPECT_EQ(v.BackgroundPicturePath, copy);
    EXPECT_EQ(v.BackgroundPicturePosition, 0); // "Stretch"
    EXPECT_EQ(v.FolderPictureIndex, -1);
    // Every option was written back.
    EXPECT_EQ(getInt(CalendarOptionsSubKey, "BackgroundMode"), 1);
    EXPECT_EQ(getText(CalendarOptionsSubKey, "BackgroundPicturePath"), copy);
    EXPECT_EQ(getInt(CalendarOptionsSubKey, "BackgroundPicturePosition"), 0);
    // The full list of names shows that the fallback saves all options, not just the three it
    // changed.
    EXPECT_EQ(valueNames(OptionsSubKey), SavedOptionsNames());
}

TEST_F(OptionValuesTest, LostFolderPictureWithoutComposedWallpaperStillSwitchesToPicture)
{
    // Morvanta.bmp is left out on purpose. The mode and the path change all the same, so the
    // switch does not depend on there being a file to copy.
    ASSERT_TRUE(testsupport::writeFile(ProgramFolder::FilePath("Calendar.bmp"), "old copy"));
    OptionHooks().FindFolderPicture = [](const QString&, QString&) { return -1; };
    putInt(CalendarOptionsSubKey, "BackgroundMode", 2);
    putText(CalendarOptionsSubKey, "FolderPictureName", "gone.jpg");
    const TOptionValues v = loaded();
    EXPECT_TRUE(v.BackgroundMode == bmPicture);
    EXPECT_EQ(v.BackgroundPicturePath, ProgramFolder::FilePath("Calendar.bmp"));
    EXPECT_FALSE(QFile::exists(ProgramFolder::FilePath("Calendar.bmp"))); // the old copy is gone
}

TEST_F(OptionValuesTest, FoundOrUnsetFolderPictureKeepsTheFolder)
{
    putInt(CalendarOptionsSubKey, "BackgroundMode", 2);
    putText(CalendarOptionsSubKey, "BackgroundFolderPath", "/pictures/walls");

    // Not stored, current box empty: nothing to replace.
    bool asked = false;
    // Answers -1 so that a lookup made by mistake would also push the mode to the picture; the
    // flag shows whether the question was asked at all.
    OptionHooks().FindFolderPicture = [&](const QString&, QString&) { asked = true; return -1; };
    TOptionValues none = loaded();
    EXPECT_FALSE(asked);
    EXPECT_TRUE(none.BackgroundMode == bmPicturesFolder);
    EXPECT_FALSE(getInt(OptionsSubKey, "Splash").has_value()); // nothing written back

    // Found in the list: its list text and index are taken.
    putText(CalendarOptionsSubKey, "FolderPictureName", "b.jpg");
    // The second parameter is an output: the text set there becomes FolderPictureName, and the
    // returned number becomes FolderPictureIndex. Index 4 cannot be confused with the -1 of a lost
    // picture.
    OptionHooks().FindFolderPicture = [](const QString& name, QString& text) {
        text = name;
        return name == "b.jpg" ? 4 : -1;
    };
    const TOptionValues found = loaded();
    EXPECT_TRUE(found.BackgroundMode == bmPicturesFolder);
    EXPECT_EQ(found.FolderPictureName, "b.jpg");
    EXPECT_EQ(found.FolderPictureIndex, 4);
    EXPECT_EQ(found.CalendarSettings.FolderPictureName, "b.jpg");

    // No picture list installed yet: the stored name counts as found.
    OptionHooks() = {};
    const TOptionValues unlisted = loaded();
    EXPECT_TRUE(unlisted.BackgroundMode == bmPicturesFolder);
    EXPECT_EQ(unlisted.FolderPictureName, "b.jpg");
    EXPECT_FALSE(getInt(OptionsSubKey, "Splash").has_value());
}

// --- Work days ---

TEST_F(OptionValuesTest, WorkDaysMapSundayFirstTextOntoEitherBoxOrder)
{
    // The stored text has one character per day from Sunday on, and '1' means a work day.
    // "1000001" is Sunday and Saturday; with Monday first these are the last two boxes, "0000011".
    // Missing characters count as 0, characters other than '1' too, and those after the seventh
    // are ignored. What is saved has seven characters, Sunday first, whatever the box order.
    struct Case
    {
        QString stored;
        bool sundayFirst;
        QString boxes; // WorkDayBoxes in box order
        QString savedBack;
    } cases[] = {
        {"1000001", true, "1000001", "1000001"},  {"1000001", false, "0000011", "1000001"},
        {"11", true, "1100000", "1100000"},       {"11", false, "1000001", "1100000"},
        {"0111110", false, "1111100", "0111110"}, {"x1y1z10", true, "0101010", "0101010"},
        {"", true, "0000000", "0000000"},         {"111111111", false, "1111111", "1111111"},
    };
    for (const Case& c : cases) {
        wipeSettings();
        putText(OptionsSubKey, "WorkDays", c.stored);
        TOptionValues v;
        // Set before the load, because LoadOptions uses the object's own week start when it
        // spreads the text over the boxes.
        v.WeekStartsOnSunday = c.sundayFirst;
        v.LoadOptions();
        const bool boxes[] = {v.WorkDayBoxes[0], v.WorkDayBoxes[1], v.WorkDayBoxes[2], v.WorkDayBoxes[3],
                              v.WorkDayBoxes[4], v.WorkDayBoxes[5], v.WorkDayBoxes[6]};
        QString ticked;
        for (bool b : boxes) ticked += b ? u'1' : u'0';
        EXPECT_EQ(ticked, c.boxes) << c.stored.toStdString() << " sundayFirst " << c.sundayFirst;
        // The cache holds the Sunday-first text, not the box order, so it equals what is saved:
        // boxes "0000011" are cached as "1000001".
        EXPECT_EQ(v.CalendarSettings.WorkDays, c.savedBack);
        wipeSettings();
        ASSERT_TRUE(v.SaveOptions());
        EXPECT_EQ(getText(OptionsSubKey, "WorkDays"), c.savedBack);
    }
}

// --- Fonts ---

TEST_F(OptionValuesTest, FontTextsAreReadWithOrWithoutTheirColour)
{
    // The parts are name, size, four style places for bold, italic, underline and strike-out,
    // colour and character set. A 0 in a style place means off, so "BI00" is bold and italic.
    const QString red = "Verdana,12,BI00,255,204";
    putText(OptionsSubKey, "TextEditorFont", red);
    putText(OptionsSubKey, "CalendarFont", red);
    putText(OptionsSubKey, "RecordsListFont", "Courier New,9,000S,255,0");
    putText(CalendarOptionsSubKey, "CaptionFont", "Georgia,14,0IUS,65280,204");
    // -16777208 is clWindowText as a signed number, the system's window text colour. It must
    // survive as a negative value and not be taken for a plain colour.
    putText(CalendarOptionsSubKey, "RecordFont", "Verdana,72,B00S,-16777208,0");

    TOptionValues v = loaded();
    // The text editor's font keeps its colour; the list fonts follow the system.
    EXPECT_EQ(v.TextEditorFont, (TFont{"Verdana", 12, true, true, false, false, 255, 204}));
    EXPECT_EQ(v.CalendarFont, (TFont{"Verdana", 12, true, true, false, false, clWindowText, 204}));
    EXPECT_EQ(v.RecordsListFont, (TFont{"Courier New", 9, false, false, false, true, clWindowText, 0}));
    // The box text is name and size alone; styles, colour and character set do not appear in it.
    EXPECT_EQ(TOptionValues::FontBoxText(v.TextEditorFont), "Verdana, 12");
    EXPECT_EQ(TOptionValues::FontBoxText(v.CalendarFont), "Verdana, 12");
    EXPECT_EQ(TOptionValues::FontBoxText(v.RecordsListFont), "Courier New, 9");
    // The desktop fonts are spread over their controls, colour included.
    EXPECT_EQ(v.CaptionFont.Name, "Georgia");
    EXPECT_EQ(v.CaptionFont.SizeText, "14");
    EXPECT_EQ(v.CaptionFont.Color, 65280);
    EXPECT_FALSE(v.CaptionFont.Bold);
    EXPECT_TRUE(v.CaptionFont.Italic);
    EXPECT_TRUE(v.CaptionFont.Underline);
    EXPECT_EQ(v.RecordFont.Name, "Verdana");
    EXPECT_EQ(v.RecordFont.SizeText, "72");
    EXPECT_EQ(v.RecordFont.Color, clWindowText);
    EXPECT_TRUE(v.RecordFont.Bold);
    EXPECT_EQ(v.CalendarSettings.CaptionFontSize, 14);
    EXPECT_EQ(v.CalendarSettings.RecordFontColor, clWindowText);

    wipeSettings();
    ASSERT_TRUE(v.SaveOptions());
    EXPECT_EQ(getText(OptionsSubKey, "TextEditorFont"), red);
    // The same text was stored for the editor, but here the 255 is replaced for good: once the
    // options are saved, the list font's own colour is no longer in the registry.
    EXPECT_EQ(getText(OptionsSubKey, "CalendarFont"), "Verdana,12,BI00,-16777208,204");
    EXPECT_EQ(getText(OptionsSubKey, "RecordsListFont"), "Courier New,9,000S,-16777208,0");
    // Rebuilt from the controls: no strike-out, the default character set.
    EXPECT_EQ(getText(CalendarOptionsSubKey, "CaptionFont"), "Georgia,14,0IU0,65280,1");
    // Stored as "B00S" with character set 0, it comes back as "B000" with 1, since the controls
    // have no place for either.
    EXPECT_EQ(getText(CalendarOptionsSubKey, "RecordFont"), "Verdana,72,B000,-16777208,1");
}

TEST_F(OptionValuesTest, MissingOrBrokenFontTextsChangeAsLittleAsTheyCan)
{
    // Missing: the fonts stay as they are; the desktop fonts are a new font.
    TOptionValues v;
    // A marker name that no default has, so finding it after the load proves that the missing text
    // left the editor's font untouched.
    v.TextEditorFont.Name = "Kept";
    v.LoadOptions();
    EXPECT_EQ(v.TextEditorFont.Name, "Kept");
    EXPECT_EQ(v.CaptionFont.Name, TFont().Name);
    EXPECT_EQ(v.CaptionFont.SizeText, QString::number(TFont().Size));
    EXPECT_EQ(v.CaptionFont.Color, TFont().Color);
    // A new object starts with a bold caption, as the cache test at the end shows. Not bold here
    // means that the load replaced the caption font with a plain TFont instead of keeping it.
    EXPECT_FALSE(v.CaptionFont.Bold);

    // "Arial,12": no comma after the size, so size 8, regular.
    putText(OptionsSubKey, "TextEditorFont", "Arial,12");
    // Without any comma not even a name can be read, so the name is that of a new font. In
    // "Arial,12" the name is complete and is taken, though the size is not.
    putText(CalendarOptionsSubKey, "CaptionFont", "NoCommas");
    v.LoadOptions();
    EXPECT_EQ(v.TextEditorFont.Name, "Arial");
    EXPECT_EQ(v.TextEditorFont.Size, 8);
    EXPECT_EQ(v.TextEditorFont.Color, clWindowText);
    EXPECT_EQ(v.CaptionFont.Name, TFont().Name);
    EXPECT_EQ(v.CaptionFont.SizeText, "8");
}

TEST_F(OptionValuesTest, SizeBoxTextThatIsNoNumberCachesTen)
{
    TOptionValues v;
    // "12pt" shows that the whole text must be a number; its leading digits are not used. The
    // values are set on the object directly, as a user typing into the size box could leave them.
    const QString texts[] = {"abc", "", "12pt"};
    for (const QString& text : texts) {
        v.CaptionFont.SizeText = text;
        v.RecordFont.SizeText = text;
        v.CacheOptionValues();
        EXPECT_EQ(v.CalendarSettings.CaptionFontSize, 10) << text.toStdString();
        EXPECT_EQ(v.CalendarSettings.RecordFontSize, 10) << text.toStdString();
    }
    v.CaptionFont.SizeText = "36";
    v.CacheOptionValues();
    EXPECT_EQ(v.CalendarSettings.CaptionFontSize, 36);
    ASSERT_TRUE(v.SaveOptions());
    // The size is the one typed in; the name, bold style and colour are those a new object starts
    // with, since nothing was loaded.
    EXPECT_EQ(getText(CalendarOptionsSubKey, "CaptionFont"), "Arial,36,B000,64250,1");
}

// --- Dates ---

TEST_F(OptionValuesTest, UpdateCheckedIsStoredAsAWholeDay)
{
    TOptionValues v;
    // The half past six in the evening is there to be lost: the value is stored as an integer day
    // number, so loading gives midnight of the same day.
    v.UpdateChecked = TDateTime::FromDateTime(2024, 3, 5, 18, 30);
    ASSERT_TRUE(v.SaveOptions());
    const int day = TDateTime::FromDate(2024, 3, 5).ToDayNumber();
    EXPECT_EQ(getInt(OptionsSubKey, "UpdateChecked"), day);
    EXPECT_EQ(loaded().UpdateChecked, TDateTime::FromDate(2024, 3, 5));
}

// --- The cache ---

TEST_F(OptionValuesTest, CacheCopiesTheFieldsAndLeavesTheChangerTime)
{
    TOptionValues v;
    // This field has no counterpart among the options that CacheOptionValues copies. Overwriting
    // it there would lose the changer's time each time the cache is refreshed.
    v.CalendarSettings.ChangerTime = 1234.5;
    v.ChooseBackgroundMode(2);
    v.BackgroundFolderPath = "/walls";
    v.FolderPictureName = "x.png";
    v.ChooseMonitor(false);
    v.CalendarAreaPB.SetBounds(5, 6, 70, 80);
    v.ChooseCellMode(1);
    // Offsets may be negative, so the sign has to survive the copy.
    v.ShadowHorOffset = -7;
    v.CacheOptionValues();
    const TCalendarSettings& s = v.CalendarSettings;
    EXPECT_EQ(s.ChangerTime, 1234.5);
    EXPECT_EQ(s.BackgroundMode, 2);
    EXPECT_EQ(s.BackgroundFolderPath, "/walls");
    EXPECT_EQ(s.FolderPictureName, "x.png");
    EXPECT_FALSE(s.ShowOnPrimaryMonitor);
    EXPECT_EQ(s.CalendarLeft, 5);
    EXPECT_EQ(s.CalendarTop, 6);
    EXPECT_EQ(s.CalendarWidth, 70);
    EXPECT_EQ(s.CalendarHeight, 80);
    EXPECT_EQ(s.CellMode, 1);
    EXPECT_EQ(s.ShadowHorOffset, -7);
    // From here on the fields were not set by the test, so these are constructor defaults passing
    // through the cache. "0111110" is Monday to Friday, counted from Sunday.
    EXPECT_EQ(s.CaptionFontName, "Arial");
    EXPECT_TRUE(s.CaptionBold);
    EXPECT_EQ(s.CaptionHolidayColor, 0x0066FF);
    EXPECT_EQ(s.WorkDays, "0111110");
}

} // namespace
