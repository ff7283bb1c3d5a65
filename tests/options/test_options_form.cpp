// Creating and destroying the options window: the order of its creation steps
// as the settings show them, the global pointer and the hot key.
#include "OptionsTestSupport.h"

#include "options/OptionsForm.h"
#include "platform/desktop/GlobalHotKey.h"

#include <QCoreApplication>
#include <QSignalSpy>

using namespace optionstest;

namespace {

using OptionsFormTest = OptionsFixture;

TEST_F(OptionsFormTest, CreationStampsWritesTheFirstRunAndLoads)
{
    HotKeyRecorder recorder;
    {
        TOptionsFrm form;
        EXPECT_EQ(OptionsFrm, &form);
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(form.IsWindows9x);
        EXPECT_FALSE(form.IsWindowsNT5);
        EXPECT_TRUE(form.IsWindows7OrLater);
        const TOptionValues& v = form.Values;
        EXPECT_TRUE(v.FirstRun);
        EXPECT_FALSE(v.UpdatingControls);
        EXPECT_EQ(v.FolderPictureIndex, -1);
        EXPECT_EQ(v.HotKeyAtom, 0); // no hot key stored: none registered
        EXPECT_EQ(getText("", "Program"), "Morvanta");
        // The stamp comes before the options.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly(ProductKey));
        EXPECT_EQ(reg.GetValueNames().mid(0, 3), (QStringList{"Program", "Version", "File"}));
        EXPECT_EQ(v.cxFontNameComboBox1, "Arial");
        EXPECT_EQ(v.CalendarSettings.CaptionFontColor, 0x00FAFA);
        EXPECT_EQ(v.CalendarSettings.ChangerTime, -700000.0);
        EXPECT_EQ(v.WorkDaysText(), "0111110");
    }
    EXPECT_EQ(OptionsFrm, nullptr);
    EXPECT_TRUE(recorder.Calls().isEmpty());
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(OptionsFormTest, NoFirstRunOnceTheMainWindowKeyExists)
{
    WriteToolbarsVersion();
    putInt(OptionsSubKey, "PTop", 42);
    TOptionsFrm form;
    EXPECT_FALSE(form.Values.FirstRun);
    EXPECT_EQ(form.Values.cxSpinEdit9, 42);
    EXPECT_FALSE(getInt(OptionsSubKey, "Splash").has_value()); // nothing written
}

TEST_F(OptionsFormTest, StoredHotKeyIsRegisteredAndAnsweredUntilDestroyed)
{
    WriteToolbarsVersion();
    putText(OptionsSubKey, "Hotkey", "Ctrl+Alt+M");
    HotKeyRecorder recorder;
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
        Q_EMIT GlobalHotKeys::Instance().Pressed(atom + 1); // not ours
        EXPECT_EQ(pressed.count(), 0);
        Q_EMIT GlobalHotKeys::Instance().Pressed(atom);
        EXPECT_EQ(pressed.count(), 1);
    }
    ASSERT_EQ(recorder.Calls().size(), 2);
    EXPECT_FALSE(recorder.Calls()[1].registering);
    EXPECT_EQ(recorder.Calls()[1].id, atom);
}

TEST_F(OptionsFormTest, IncompleteHotKeyTextAndChangerOutsideAFolderAreLeftOff)
{
    WriteToolbarsVersion();
    putText(OptionsSubKey, "Hotkey", "Ctrl+Alt+");
    putInt(CalendarOptionsSubKey, "BackgroundMode", 0);
    putInt(CalendarOptionsSubKey, "EnableRotation", 1);
    HotKeyRecorder recorder;
    TOptionsFrm form;
    EXPECT_EQ(form.Values.HotKeyAtom, 0);
    EXPECT_TRUE(recorder.Calls().isEmpty());
    EXPECT_FALSE(form.Values.cxCheckBox5);
}

} // namespace
