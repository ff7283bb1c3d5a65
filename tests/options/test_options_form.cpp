// Creating and destroying the options window: the order of its creation steps
// as the settings show them, the global pointer and the hot key.
#include "OptionsTestSupport.h"

#include "options/OptionsForm.h"
#include "platform/desktop/GlobalHotKey.h"
#include "platform/ui/Skins.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSignalSpy>

using namespace optionstest;

namespace {

using OptionsFormTest = OptionsFixture;

TEST_F(OptionsFormTest, CreationStampsWritesTheFirstRunAndLoads)
{
    // The recorder is created before the form and outlives it, so it would see a hot key call from
    // the constructor as well as from the destructor.
    HotKeyRecorder recorder;
    {
        TOptionsFrm form;
        EXPECT_EQ(OptionsFrm, &form);
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(form.IsWindows9x);
        EXPECT_FALSE(form.IsWindowsNT5);
        EXPECT_TRUE(form.IsWindows7OrLater);
        const TOptionValues& v = form.Values;
        // The settings hold no main window key yet, and that is what makes this a first run.
        EXPECT_TRUE(v.FirstRun);
        EXPECT_FALSE(v.UpdatingControls);
        EXPECT_EQ(v.FolderPictureIndex, -1);
        EXPECT_EQ(v.HotKeyAtom, 0); // no hot key stored: none registered
        EXPECT_EQ(getText("", "Program"), "Morvanta");
        // The stamp comes before the options.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly(ProductKey));
        // The order of the value names shows the order of writing: these three were put under the
        // product key first.
        EXPECT_EQ(reg.GetValueNames().mid(0, 3), (QStringList{"Program", "Version", "File"}));
        EXPECT_EQ(v.CaptionFont.Name, "Arial");
        EXPECT_EQ(v.CalendarSettings.CaptionFontColor, 0x00FAFA);
        EXPECT_EQ(v.CalendarSettings.ChangerTime, -700000.0);
        // One digit for each day, Sunday first, so this is Monday to Friday.
        EXPECT_EQ(v.WorkDaysText(), "0111110");
    }
    EXPECT_EQ(OptionsFrm, nullptr);
    // Checked after the form is gone: with no atom there is nothing to unregister either.
    EXPECT_TRUE(recorder.Calls().isEmpty());
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(OptionsFormTest, NoFirstRunOnceTheMainWindowKeyExists)
{
    // This makes the main window key exist. It and the option below must be stored before the form
    // is built, since the constructor does the loading.
    WriteToolbarsVersion();
    putInt(OptionsSubKey, "PTop", 42);
    TOptionsFrm form;
    EXPECT_FALSE(form.Values.FirstRun);
    EXPECT_EQ(form.Values.PTop, 42);
    // An absent value shows that this start did not write the options out, as a first run does.
    EXPECT_FALSE(getInt(OptionsSubKey, "Splash").has_value()); // nothing written
}

TEST_F(OptionsFormTest, StoredHotKeyIsRegisteredAndAnsweredUntilDestroyed)
{
    WriteToolbarsVersion();
    putText(OptionsSubKey, "Hotkey", "Ctrl+Alt+M");
    HotKeyRecorder recorder;
    // Declared outside the block because the unregistering is checked once the form, and its
    // Values, are gone.
    quint16 atom = 0;
    {
        TOptionsFrm form;
        atom = form.Values.HotKeyAtom;
        ASSERT_NE(atom, 0);
        ASSERT_EQ(recorder.Calls().size(), 1);
        EXPECT_TRUE(recorder.Calls()[0].registering);
        EXPECT_EQ(recorder.Calls()[0].id, atom);
        EXPECT_EQ(recorder.Calls()[0].virtualKey, unsigned('M'));

        QSignalSpy pressed(&form, &TOptionsFrm::HotKeyPressed);
        // The signal carries only an id and comes from one shared object, so the form must compare
        // the id with its own atom before passing the press on.
        Q_EMIT GlobalHotKeys::Instance().Pressed(atom + 1); // not ours
        EXPECT_EQ(pressed.count(), 0);
        Q_EMIT GlobalHotKeys::Instance().Pressed(atom);
        EXPECT_EQ(pressed.count(), 1);
    }
    // Destroying the form makes the second call, which releases the same id that the constructor
    // registered.
    ASSERT_EQ(recorder.Calls().size(), 2);
    EXPECT_FALSE(recorder.Calls()[1].registering);
    EXPECT_EQ(recorder.Calls()[1].id, atom);
}

TEST_F(OptionsFormTest, IncompleteHotKeyTextAndChangerOutsideAFolderAreLeftOff)
{
    WriteToolbarsVersion();
    // The prefix without a key is not a usable hot key, so no atom is made and no registration is
    // tried.
    putText(OptionsSubKey, "Hotkey", "Ctrl+Alt+");
    putInt(CalendarOptionsSubKey, "BackgroundMode", 0);
    // Rotation is stored as on, but with background mode 0 the load turns it off.
    putInt(CalendarOptionsSubKey, "EnableRotation", 1);
    HotKeyRecorder recorder;
    TOptionsFrm form;
    EXPECT_EQ(form.Values.HotKeyAtom, 0);
    EXPECT_TRUE(recorder.Calls().isEmpty());
    EXPECT_FALSE(form.Values.EnableRotation);
}

TEST_F(OptionsFormTest, StartUpStaysSilentAboutAKeyAnotherProgramHolds)
{
    WriteToolbarsVersion();
    putText(OptionsSubKey, "Hotkey", "F8");
    HotKeyRecorder recorder;
    // The result has to be set before the form is built, because registration happens in the
    // constructor.
    recorder.SetResult(THotKeyResult::Taken);
    TOptionsFrm form;
    EXPECT_EQ(recorder.Calls().size(), 1);
    EXPECT_TRUE(boxes.Shown().isEmpty());
    // The failed registration does not clear the option: the stored text stays in Values.
    EXPECT_EQ(form.Values.Hotkey, "F8");
}

// --- The cell-skin list ---

TEST_F(OptionsFormTest, CellSkinListOffersEverySkin)
{
    TOptionsFrm form;
    // This entry takes index 0, so each skin's stored number is its place in SkinNames plus one.
    QStringList expected{"Use program skin"};
    expected += SkinNames();
    EXPECT_EQ(form.Values.CellSkin.Items(), expected);
    EXPECT_GT(expected.size(), 12);
    EXPECT_EQ(form.Values.CellSkin.ItemIndex(), 0);
}

TEST_F(OptionsFormTest, StoredCellSkinSurvivesAStart)
{
    // 20 lies past the eleven skins of the old list; 300 past every skin
    // there is. Both are kept, even when the load writes everything back.
    for (int stored : {20, 300}) {
        wipeSettings();
        WriteToolbarsVersion();
        putInt(CalendarOptionsSubKey, "CellSkin", stored);
        // With a single monitor the load changes this 0 to 1 and saves. That save is the moment at
        // which an out-of-range skin number could be lost, so the test provokes it.
        putInt(CalendarOptionsSubKey, "ShowOnPrimaryMonitor", 0); // one monitor: a correction is saved
        OptionHooks().MonitorCount = [] { return 1; };
        {
            TOptionsFrm form;
            EXPECT_EQ(form.Values.CellSkin.ItemIndex(), stored);
            EXPECT_EQ(form.Values.CalendarSettings.CellSkin, stored);
            EXPECT_EQ(getInt(CalendarOptionsSubKey, "ShowOnPrimaryMonitor"), 1) << "the correction was written";
            EXPECT_EQ(getInt(CalendarOptionsSubKey, "CellSkin"), stored);
        }
        // The first form has been destroyed by now, so this one reads what the corrected save left
        // behind.
        TOptionsFrm again;
        EXPECT_EQ(again.Values.CellSkin.ItemIndex(), stored);
        // Only a number within the list has a name to compare: 20 is entry 19 of SkinNames, while
        // 300 has none.
        if (stored < again.Values.CellSkin.Items().size()) {
            EXPECT_EQ(again.Values.CellSkin.Text(), SkinNames().value(stored - 1));
        }
    }
}

// --- The work week ---

TEST_F(OptionsFormTest, WorkWeekBoxesFollowTheDesktopCalendarsWeek)
{
    // Every week start but Monday gets the Sunday layout, as on the desktop.
    struct Case
    {
        QLocale locale;
        Qt::DayOfWeek firstDay;
        bool sundayFirst;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), Qt::Sunday, true},
        {QLocale(QLocale::German, QLocale::Germany), Qt::Monday, false},
        {QLocale(QLocale::Persian, QLocale::Iran), Qt::Saturday, true},
    };
    // The default locale is shared by the whole process, so it is kept here and put back after the
    // loop for the tests that follow.
    const QLocale before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        ASSERT_EQ(c.locale.firstDayOfWeek(), c.firstDay) << "the locale data changed";
        // The form takes its week layout from the default locale while it is being built, so this
        // must come before the form.
        QLocale::setDefault(c.locale);
        wipeSettings();
        WriteToolbarsVersion();
        // The stored text starts with Sunday in every locale; only the boxes are rearranged. With
        // the German week the leading 1 ends up in box 6.
        putText(OptionsSubKey, "WorkDays", "1000000"); // Sunday only
        TOptionsFrm form;
        EXPECT_EQ(form.Values.WeekStartsOnSunday, c.sundayFirst);
        EXPECT_EQ(LocaleWeekStartsOnSunday(c.locale), c.sundayFirst);
        // Sunday's box: the first in the Sunday layout, the last in the Monday one.
        EXPECT_TRUE(form.Values.WorkDayBoxes[c.sundayFirst ? 0 : 6]);
    }
    QLocale::setDefault(before);
}

} // namespace
