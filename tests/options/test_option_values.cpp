// Loading, saving and caching the option values.
#include "OptionsTestSupport.h"

#include "platform/core/FontText.h"
#include "platform/core/ProgramFolder.h"

#include <QFile>

using namespace optionstest;

namespace {

class OptionValuesTest : public OptionsFixture
{
protected:
    TOptionValues loaded()
    {
        TOptionValues v;
        v.LoadOptions();
        return v;
    }
    QByteArray settingsFile() const { return testsupport::readFile(home.configDir() + "/Velmora/registry.reg"); }
};

// --- The plain values, row by row from the catalogue ---

TEST_F(OptionValuesTest, MissingValuesLoadTheirFirstRunValues)
{
    const TOptionValues v = loaded();
    for (const CatalogueRow& row : Catalogue())
        EXPECT_EQ(row.held(v), row.firstRun) << row.key.toStdString() << "\\" << row.name.toStdString();
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(OptionValuesTest, StoredValuesLoadAndAreWrittenBackUnchanged)
{
    for (const CatalogueRow& row : Catalogue()) putRow(row, row.sample);
    TOptionValues v = loaded();
    for (const CatalogueRow& row : Catalogue())
        EXPECT_EQ(row.held(v), row.sample) << "loaded " << row.name.toStdString();

    wipeSettings();
    ASSERT_TRUE(v.SaveOptions());
    for (const CatalogueRow& row : Catalogue())
        EXPECT_EQ(getRow(row), row.sample) << "saved " << row.key.toStdString() << "\\" << row.name.toStdString();
}

TEST_F(OptionValuesTest, OutOfRangeValuesAreClampedOrRejectedAsTheirControlDoes)
{
    // Spin boxes clamp to their limits, fixed lists select nothing (-1), the
    // calendar area keeps its minimum size; what the control holds is saved.
    for (size_t i = 0;; ++i) {
        bool any = false;
        for (const CatalogueRow& row : Catalogue()) {
            if (i >= row.outOfRange.size()) continue;
            any = true;
            putRow(row, row.outOfRange[i].first);
        }
        if (!any) break;
        TOptionValues v = loaded();
        wipeSettings();
        ASSERT_TRUE(v.SaveOptions());
        for (const CatalogueRow& row : Catalogue()) {
            if (i >= row.outOfRange.size()) continue;
            const auto [stored, expected] = row.outOfRange[i];
            EXPECT_EQ(row.held(v), QVariant(expected)) << row.name.toStdString() << " stored " << stored;
            EXPECT_EQ(getRow(row), QVariant(expected)) << row.name.toStdString() << " written back";
        }
    }
}

TEST_F(OptionValuesTest, ValuesOfAnotherRegistryTypeLoadAsMissing)
{
    for (const CatalogueRow& row : Catalogue()) {
        if (row.kind == Kind::Text)
            putInt(row.key, row.name, 1);
        else
            putText(row.key, row.name, "0");
    }
    const TOptionValues v = loaded();
    for (const CatalogueRow& row : Catalogue())
        EXPECT_EQ(row.held(v), row.firstRun) << row.name.toStdString();
}

TEST_F(OptionValuesTest, SaveWritesEveryValueInItsOrderWithItsType)
{
    TOptionValues v;
    ASSERT_TRUE(v.SaveOptions());
    EXPECT_EQ(valueNames(OptionsSubKey), SavedOptionsNames());
    EXPECT_EQ(valueNames(CalendarOptionsSubKey), SavedCalendarNames());
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(ProductSubKey(CalendarOptionsSubKey)));
    EXPECT_EQ(reg.GetDataType("ChangerTime"), rdBinary);
    EXPECT_EQ(reg.ReadBinaryData("ChangerTime").size(), 8);
    EXPECT_EQ(reg.GetDataType("CaptionFont"), rdString);
    EXPECT_EQ(reg.GetDataType("ShowOnPrimaryMonitor"), rdInteger);
}

// --- Choices ---

TEST_F(OptionValuesTest, ChoiceValuesFallBackToTheirNamedButton)
{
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
        EXPECT_EQ(v.cxRadioButton1, c.none) << stored;
        EXPECT_EQ(v.cxRadioButton2, c.picture) << stored;
        EXPECT_EQ(v.cxRadioButton3, c.folder) << stored;
    }

    struct CellCase
    {
        std::optional<int> stored;
        int chosen; // 7, 8 or 9
    } cells[] = {{std::nullopt, 7}, {0, 7}, {1, 8}, {2, 9}, {5, 9}, {-3, 9}};
    for (const CellCase& c : cells) {
        wipeSettings();
        if (c.stored) putInt(CalendarOptionsSubKey, "CellMode", *c.stored);
        TOptionValues v = loaded();
        EXPECT_EQ(v.cxRadioButton7, c.chosen == 7) << c.stored.value_or(-999);
        EXPECT_EQ(v.cxRadioButton8, c.chosen == 8) << c.stored.value_or(-999);
        EXPECT_EQ(v.cxRadioButton9, c.chosen == 9) << c.stored.value_or(-999);
        EXPECT_EQ(v.CalendarSettings.CellMode, c.chosen - 7);
        wipeSettings();
        ASSERT_TRUE(v.SaveOptions());
        EXPECT_EQ(getInt(CalendarOptionsSubKey, "CellMode"), c.chosen - 7);
    }
}

TEST_F(OptionValuesTest, MonitorChoiceNeedsExactlyTwoMonitors)
{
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
        wipeSettings();
        OptionHooks().MonitorCount = [&] { return c.monitors; };
        if (c.stored) putInt(CalendarOptionsSubKey, "ShowOnPrimaryMonitor", *c.stored);
        const TOptionValues v = loaded();
        EXPECT_EQ(v.cxRadioButton4, c.primary);
        EXPECT_EQ(v.cxRadioButton5, !c.primary);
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
    OptionHooks().FindFolderPicture = [](const QString& name, QString& text) {
        text = name;
        return 0;
    };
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
        EXPECT_EQ(v.cxCheckBox5, c.ticked) << c.mode << " " << c.enable.value_or(-1);
        EXPECT_EQ(v.CalendarSettings.ChangerTime, c.expectedTime) << c.mode << " " << c.enable.value_or(-1);
        EXPECT_EQ(v.CalendarSettings.EnableRotation, c.ticked);
    }
}

TEST_F(OptionValuesTest, ChangerPeriodIsReadOnlyWhenTheSwitchIsStored)
{
    putInt(CalendarOptionsSubKey, "RotationValue", 30);
    putInt(CalendarOptionsSubKey, "RotationValueType", 3);
    TOptionValues v;
    v.cxSpinEdit1 = 7;
    v.cxComboBox2 = 2;
    v.LoadOptions(); // EnableRotation missing: the period stays as it was
    EXPECT_EQ(v.cxSpinEdit1, 7);
    EXPECT_EQ(v.cxComboBox2, 2);

    putInt(CalendarOptionsSubKey, "EnableRotation", 0);
    putInt(CalendarOptionsSubKey, "RotationValue", 500);
    v.LoadOptions();
    EXPECT_EQ(v.cxSpinEdit1, 100); // clamped to 1..100
    EXPECT_EQ(v.cxComboBox2, 3);
    putInt(CalendarOptionsSubKey, "RotationValue", 0);
    putInt(CalendarOptionsSubKey, "RotationValueType", 4);
    v.LoadOptions();
    EXPECT_EQ(v.cxSpinEdit1, 1);
    EXPECT_EQ(v.cxComboBox2, -1);
}

TEST_F(OptionValuesTest, DamagedChangerTimeCountsAsNotSet)
{
    OptionHooks().FindFolderPicture = [](const QString& name, QString& text) {
        text = name;
        return 0;
    };
    putInt(CalendarOptionsSubKey, "BackgroundMode", 2);
    putText(CalendarOptionsSubKey, "FolderPictureName", "a.jpg");
    putInt(CalendarOptionsSubKey, "EnableRotation", 1);
    const QByteArray damaged[] = {QByteArray(4, '\x01'), QByteArray::fromHex("000000000000f87f") /* NaN */,
                                  QByteArray::fromHex("000000000000f07f") /* +inf */,
                                  QByteArray::fromHex("0000000000001040") /* 4.0: valid */};
    const double expected[] = {-700000.0, -700000.0, -700000.0, 4.0};
    for (int i = 0; i < 4; ++i) {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(ProductSubKey(CalendarOptionsSubKey), true));
        reg.WriteBinaryData("ChangerTime", damaged[i]);
        EXPECT_EQ(loaded().CalendarSettings.ChangerTime, expected[i]) << i;
    }
}

// --- The folder picture ---

TEST_F(OptionValuesTest, LostFolderPictureFallsBackToTheComposedWallpaper)
{
    ASSERT_TRUE(testsupport::writeFile(ProgramFolder::FilePath("Morvanta.bmp"), "composed"));
    ASSERT_TRUE(testsupport::writeFile(ProgramFolder::FilePath("Calendar.bmp"), "old copy"));
    QStringList loadedFolders;
    OptionHooks().LoadFolderPictures = [&](const QString& folder) { loadedFolders << folder; };
    OptionHooks().FindFolderPicture = [](const QString&, QString&) { return -1; };
    putInt(CalendarOptionsSubKey, "BackgroundMode", 2);
    putText(CalendarOptionsSubKey, "BackgroundFolderPath", "/pictures/walls");
    putText(CalendarOptionsSubKey, "FolderPictureName", "gone.jpg");
    putInt(CalendarOptionsSubKey, "BackgroundPicturePosition", 3);

    const TOptionValues v = loaded();
    EXPECT_EQ(loadedFolders, QStringList{"/pictures/walls"});
    const QString copy = ProgramFolder::FilePath("Calendar.bmp");
    EXPECT_EQ(testsupport::readFile(copy), "composed");
    EXPECT_TRUE(v.cxRadioButton2);
    EXPECT_FALSE(v.cxRadioButton3);
    EXPECT_EQ(v.cxButtonEdit1, copy);
    EXPECT_EQ(v.cxComboBox3, 0); // "Stretch"
    EXPECT_EQ(v.FolderPictureIndex, -1);
    // Every option was written back.
    EXPECT_EQ(getInt(CalendarOptionsSubKey, "BackgroundMode"), 1);
    EXPECT_EQ(getText(CalendarOptionsSubKey, "BackgroundPicturePath"), copy);
    EXPECT_EQ(getInt(CalendarOptionsSubKey, "BackgroundPicturePosition"), 0);
    EXPECT_EQ(valueNames(OptionsSubKey), SavedOptionsNames());
}

TEST_F(OptionValuesTest, LostFolderPictureWithoutComposedWallpaperStillSwitchesToPicture)
{
    ASSERT_TRUE(testsupport::writeFile(ProgramFolder::FilePath("Calendar.bmp"), "old copy"));
    OptionHooks().FindFolderPicture = [](const QString&, QString&) { return -1; };
    putInt(CalendarOptionsSubKey, "BackgroundMode", 2);
    putText(CalendarOptionsSubKey, "FolderPictureName", "gone.jpg");
    const TOptionValues v = loaded();
    EXPECT_TRUE(v.cxRadioButton2);
    EXPECT_EQ(v.cxButtonEdit1, ProgramFolder::FilePath("Calendar.bmp"));
    EXPECT_FALSE(QFile::exists(ProgramFolder::FilePath("Calendar.bmp"))); // the old copy is gone
}

TEST_F(OptionValuesTest, FoundOrUnsetFolderPictureKeepsTheFolder)
{
    putInt(CalendarOptionsSubKey, "BackgroundMode", 2);
    putText(CalendarOptionsSubKey, "BackgroundFolderPath", "/pictures/walls");

    // Not stored, current box empty: nothing to replace.
    bool asked = false;
    OptionHooks().FindFolderPicture = [&](const QString&, QString&) { asked = true; return -1; };
    TOptionValues none = loaded();
    EXPECT_FALSE(asked);
    EXPECT_TRUE(none.cxRadioButton3);
    EXPECT_FALSE(getInt(OptionsSubKey, "Splash").has_value()); // nothing written back

    // Found in the list: its list text and index are taken.
    putText(CalendarOptionsSubKey, "FolderPictureName", "b.jpg");
    OptionHooks().FindFolderPicture = [](const QString& name, QString& text) {
        text = name;
        return name == "b.jpg" ? 4 : -1;
    };
    const TOptionValues found = loaded();
    EXPECT_TRUE(found.cxRadioButton3);
    EXPECT_EQ(found.cxPopupEdit1, "b.jpg");
    EXPECT_EQ(found.FolderPictureIndex, 4);
    EXPECT_EQ(found.CalendarSettings.FolderPictureName, "b.jpg");

    // No picture list installed yet: the stored name counts as found.
    OptionHooks() = {};
    const TOptionValues unlisted = loaded();
    EXPECT_TRUE(unlisted.cxRadioButton3);
    EXPECT_EQ(unlisted.cxPopupEdit1, "b.jpg");
    EXPECT_FALSE(getInt(OptionsSubKey, "Splash").has_value());
}

// --- Work days ---

TEST_F(OptionValuesTest, WorkDaysMapSundayFirstTextOntoEitherBoxOrder)
{
    struct Case
    {
        QString stored;
        bool sundayFirst;
        QString boxes; // cxCheckBox19 .. cxCheckBox25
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
        v.WeekStartsOnSunday = c.sundayFirst;
        v.LoadOptions();
        const bool boxes[] = {v.cxCheckBox19, v.cxCheckBox20, v.cxCheckBox21, v.cxCheckBox22,
                              v.cxCheckBox23, v.cxCheckBox24, v.cxCheckBox25};
        QString ticked;
        for (bool b : boxes) ticked += b ? u'1' : u'0';
        EXPECT_EQ(ticked, c.boxes) << c.stored.toStdString() << " sundayFirst " << c.sundayFirst;
        EXPECT_EQ(v.CalendarSettings.WorkDays, c.savedBack);
        wipeSettings();
        ASSERT_TRUE(v.SaveOptions());
        EXPECT_EQ(getText(OptionsSubKey, "WorkDays"), c.savedBack);
    }
}

// --- Fonts ---

TEST_F(OptionValuesTest, FontTextsAreReadWithOrWithoutTheirColour)
{
    const QString red = "Verdana,12,BI00,255,204";
    putText(OptionsSubKey, "TextEditorFont", red);
    putText(OptionsSubKey, "CalendarFont", red);
    putText(OptionsSubKey, "RecordsListFont", "Courier New,9,000S,255,0");
    putText(CalendarOptionsSubKey, "CaptionFont", "Georgia,14,0IUS,65280,204");
    putText(CalendarOptionsSubKey, "RecordFont", "Verdana,72,B00S,-16777208,0");

    TOptionValues v = loaded();
    // The text editor's font keeps its colour; the list fonts follow the system.
    EXPECT_EQ(v.TextEditorFont, (TFont{"Verdana", 12, true, true, false, false, 255, 204}));
    EXPECT_EQ(v.CalendarFont, (TFont{"Verdana", 12, true, true, false, false, clWindowText, 204}));
    EXPECT_EQ(v.RecordsListFont, (TFont{"Courier New", 9, false, false, false, true, clWindowText, 0}));
    EXPECT_EQ(v.cxButtonEdit6, "Verdana, 12");
    EXPECT_EQ(v.cxButtonEdit8, "Verdana, 12");
    EXPECT_EQ(v.cxButtonEdit11, "Courier New, 9");
    // The desktop fonts are spread over their controls, colour included.
    EXPECT_EQ(v.cxFontNameComboBox1, "Georgia");
    EXPECT_EQ(v.cxComboBox4, "14");
    EXPECT_EQ(v.cxColorComboBox3, 65280);
    EXPECT_FALSE(v.cxCheckBox8);
    EXPECT_TRUE(v.cxCheckBox9);
    EXPECT_TRUE(v.cxCheckBox10);
    EXPECT_EQ(v.cxFontNameComboBox2, "Verdana");
    EXPECT_EQ(v.cxComboBox6, "72");
    EXPECT_EQ(v.cxColorComboBox5, clWindowText);
    EXPECT_TRUE(v.cxCheckBox12);
    EXPECT_EQ(v.CalendarSettings.CaptionFontSize, 14);
    EXPECT_EQ(v.CalendarSettings.RecordFontColor, clWindowText);

    wipeSettings();
    ASSERT_TRUE(v.SaveOptions());
    EXPECT_EQ(getText(OptionsSubKey, "TextEditorFont"), red);
    EXPECT_EQ(getText(OptionsSubKey, "CalendarFont"), "Verdana,12,BI00,-16777208,204");
    EXPECT_EQ(getText(OptionsSubKey, "RecordsListFont"), "Courier New,9,000S,-16777208,0");
    // Rebuilt from the controls: no strike-out, the default character set.
    EXPECT_EQ(getText(CalendarOptionsSubKey, "CaptionFont"), "Georgia,14,0IU0,65280,1");
    EXPECT_EQ(getText(CalendarOptionsSubKey, "RecordFont"), "Verdana,72,B000,-16777208,1");
}

TEST_F(OptionValuesTest, MissingOrBrokenFontTextsChangeAsLittleAsTheyCan)
{
    // Missing: the fonts stay as they are; the desktop fonts are a new font.
    TOptionValues v;
    v.TextEditorFont.Name = "Kept";
    v.LoadOptions();
    EXPECT_EQ(v.TextEditorFont.Name, "Kept");
    EXPECT_EQ(v.cxFontNameComboBox1, TFont().Name);
    EXPECT_EQ(v.cxComboBox4, QString::number(TFont().Size));
    EXPECT_EQ(v.cxColorComboBox3, TFont().Color);
    EXPECT_FALSE(v.cxCheckBox8);

    // "Arial,12": no comma after the size, so size 8, regular.
    putText(OptionsSubKey, "TextEditorFont", "Arial,12");
    putText(CalendarOptionsSubKey, "CaptionFont", "NoCommas");
    v.LoadOptions();
    EXPECT_EQ(v.TextEditorFont.Name, "Arial");
    EXPECT_EQ(v.TextEditorFont.Size, 8);
    EXPECT_EQ(v.TextEditorFont.Color, clWindowText);
    EXPECT_EQ(v.cxFontNameComboBox1, TFont().Name);
    EXPECT_EQ(v.cxComboBox4, "8");
}

TEST_F(OptionValuesTest, SizeBoxTextThatIsNoNumberCachesTen)
{
    TOptionValues v;
    const QString texts[] = {"abc", "", "12pt"};
    for (const QString& text : texts) {
        v.cxComboBox4 = text;
        v.cxComboBox6 = text;
        v.CacheOptionValues();
        EXPECT_EQ(v.CalendarSettings.CaptionFontSize, 10) << text.toStdString();
        EXPECT_EQ(v.CalendarSettings.RecordFontSize, 10) << text.toStdString();
    }
    v.cxComboBox4 = "36";
    v.CacheOptionValues();
    EXPECT_EQ(v.CalendarSettings.CaptionFontSize, 36);
    ASSERT_TRUE(v.SaveOptions());
    EXPECT_EQ(getText(CalendarOptionsSubKey, "CaptionFont"), "Arial,36,B000,64250,1");
}

// --- Dates ---

TEST_F(OptionValuesTest, UpdateCheckedIsStoredAsAWholeDay)
{
    TOptionValues v;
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
    v.CalendarSettings.ChangerTime = 1234.5;
    v.ChooseBackgroundMode(2);
    v.cxButtonEdit2 = "/walls";
    v.cxPopupEdit1 = "x.png";
    v.ChooseMonitor(false);
    v.CalendarAreaPB.SetBounds(5, 6, 70, 80);
    v.ChooseCellMode(1);
    v.cxSpinEdit6 = -7;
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
    EXPECT_EQ(s.CaptionFontName, "Arial");
    EXPECT_TRUE(s.CaptionBold);
    EXPECT_EQ(s.CaptionHolidayColor, 0x0066FF);
    EXPECT_EQ(s.WorkDays, "0111110");
}

} // namespace
