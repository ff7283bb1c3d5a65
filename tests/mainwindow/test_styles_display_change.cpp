// A display change under the options dialog: the rebuild of the wallpaper
// marks no edit the user did not make (and keeps the mark of one they did),
// and a monitor coming or going switches the monitor choice.
#include "desktop/WallpaperTestSupport.h"
#include "mainwindow/DisplayWatch.h"

#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>
#include <functional>

namespace {

using wallpapertest::Monitor;

class DisplayChangeTest : public wallpapertest::WallpaperFixture
{
protected:
    void SetUp() override
    {
        WallpaperFixture::SetUp();
        BuildDesktopWallpaper(QString(), true, false);
        ASSERT_TRUE(ProgramWallpaperInstalled());
        watch.Start();
    }
    QRadioButton* Radio(const char* name) { return form->Control<QRadioButton>(QString::fromLatin1(name)); }

    TDisplayWatch watch;
};

TEST_F(DisplayChangeTest, TheRebuildKeepsTheApplyButtonAsItWas)
{
    const QString foreign = home.path("holiday.png");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(foreign));
    struct TRow
    {
        const char* what;
        bool applyBefore;
        bool foreignWallpaper;
        bool rebuilt;
    };
    for (const TRow& row : {TRow{"foreign wallpaper, nothing to apply", false, true, true},
                            TRow{"foreign wallpaper, edits to apply", true, true, true},
                            TRow{"nothing changed, nothing to apply", false, false, false},
                            TRow{"nothing changed, edits to apply", true, false, false}}) {
        SCOPED_TRACE(row.what);
        watch.Start(); // the desktop as it is now is ours
        form->ApplyButton()->setEnabled(row.applyBefore);
        if (row.foreignWallpaper) {
            desktop->wallpaper = foreign;
            desktop->style = WallpaperStyle::Center;
        }
        EXPECT_EQ(watch.DisplaySettingsChanged(), row.rebuilt);
        EXPECT_EQ(form->ApplyEnabled(), row.applyBefore);
        EXPECT_FALSE(values().UpdatingControls);
        if (row.foreignWallpaper) {
            EXPECT_EQ(values().CalendarSettings.BackgroundPicturePath, foreign);
        }
    }
}

TEST_F(DisplayChangeTest, AMonitorComingOrGoingSwitchesTheMonitorChoice)
{
    const MonitorInfo second = Monitor(QRect(1920, 0, 1280, 1024), false, QStringLiteral("second"));
    // A second monitor: the choice is offered.
    ASSERT_FALSE(Radio("cxRadioButton5")->isEnabled());
    monitors.append(second);
    form->ApplyButton()->setEnabled(false);
    EXPECT_TRUE(watch.DisplaySettingsChanged());
    EXPECT_TRUE(Radio("cxRadioButton4")->isEnabled());
    EXPECT_TRUE(Radio("cxRadioButton5")->isEnabled());
    EXPECT_FALSE(form->ApplyEnabled());

    // The calendar is on the second monitor when it goes: back to the
    // primary, and the choice is no longer offered.
    Radio("cxRadioButton5")->setChecked(true);
    ASSERT_FALSE(values().ShowOnPrimaryMonitor);
    form->ApplyButton()->setEnabled(false);
    monitors.removeLast();
    EXPECT_TRUE(watch.DisplaySettingsChanged());
    EXPECT_TRUE(Radio("cxRadioButton4")->isChecked());
    EXPECT_TRUE(values().ShowOnPrimaryMonitor);
    EXPECT_TRUE(values().CalendarSettings.ShowOnPrimaryMonitor);
    EXPECT_FALSE(Radio("cxRadioButton4")->isEnabled());
    EXPECT_FALSE(Radio("cxRadioButton5")->isEnabled());
    EXPECT_FALSE(form->ApplyEnabled());
}

} // namespace
