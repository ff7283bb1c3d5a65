// The wallpaper changer: when the next step is due, and which picture a step
// moves to.
#include "desktop/DesktopMonth.h"
#include "desktop/DesktopTestSupport.h"
#include "desktop/FolderPictures.h"
#include "desktop/WallpaperChanger.h"
#include "app/settings/RegistryFunctions.h"
#include "options/OptionValues.h"
#include "platform/core/TDateTime.h"
#include "platform/registry/Registry.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Omitted parts are zero, so an expected time cut to the minute or hour is written without its
// trailing fields.
TDateTime at(int year, int month, int day, int hour, int minute, int second = 0, int msec = 0)
{
    return TDateTime::FromDateTime(year, month, day, hour, minute, second, msec);
}

// The numbers go as they are into RotationValueType, which is a plain int. The table also passes
// -1, outside this set, and expects it to count as minutes.
enum Unit { Seconds = 0, Minutes = 1, Hours = 2, Days = 3 };

// The new time is the old due time plus one period, or, if none is set or the sum is not later
// than now, the current time cut to the unit plus one period. Due at 10:00 with five minutes and
// now 10:03:30 gives 10:05. With now exactly 10:05 that sum no longer counts, so 10:05 plus five
// gives 10:10. Three days late with one hour, 14:25:10 is cut to 14:00 and gives 15:00, so missed
// periods are not caught up one by one.
TEST(ComputeNextPictureChangeTime, FollowsTheUnitAndNeverSchedulesInThePast)
{
    struct Case
    {
        const char* what;
        std::optional<TDateTime> changerTime; // empty: "not set"
        int value;
        int unit;
        TDateTime now;
        TDateTime expected;
    } cases[] = {
        {"minutes from now, cut to the minute", {}, 5, Minutes, at(2026, 5, 4, 10, 7, 42), at(2026, 5, 4, 10, 12)},
        {"seconds keep the seconds, drop the milliseconds", {}, 30, Seconds, at(2026, 5, 4, 10, 7, 42, 750),
         at(2026, 5, 4, 10, 8, 12)},
        {"hours from now, cut to the hour", {}, 2, Hours, at(2026, 5, 4, 10, 59, 59), at(2026, 5, 4, 12, 0)},
        {"one day: the coming midnight", {}, 1, Days, at(2026, 5, 4, 15, 30), at(2026, 5, 5, 0, 0)},
        {"three days from midnight on", {}, 3, Days, at(2026, 5, 4, 0, 0), at(2026, 5, 7, 0, 0)},
        {"a step due at 10:00 that runs at 10:00:01", at(2026, 5, 4, 10, 0), 1, Hours, at(2026, 5, 4, 10, 0, 1),
         at(2026, 5, 4, 11, 0)},
        {"from the due time, not from a late tick", at(2026, 5, 4, 10, 0), 5, Minutes, at(2026, 5, 4, 10, 3, 30),
         at(2026, 5, 4, 10, 5)},
        {"a due time in the future is kept as the base", at(2026, 5, 4, 12, 0), 5, Minutes, at(2026, 5, 4, 10, 0),
         at(2026, 5, 4, 12, 5)},
        {"three days off: one hour after the current hour began", at(2026, 5, 1, 10, 0), 1, Hours,
         at(2026, 5, 4, 14, 25, 10), at(2026, 5, 4, 15, 0)},
        {"next equal to now counts as past", at(2026, 5, 4, 10, 0), 5, Minutes, at(2026, 5, 4, 10, 5),
         at(2026, 5, 4, 10, 10)},
        {"a due time in the past with days", at(2026, 4, 20, 0, 0), 1, Days, at(2026, 5, 4, 9, 0),
         at(2026, 5, 5, 0, 0)},
        {"minutes across midnight", {}, 5, Minutes, at(2026, 5, 4, 23, 57, 30), at(2026, 5, 5, 0, 2)},
        {"hours across midnight", {}, 1, Hours, at(2026, 5, 4, 23, 30), at(2026, 5, 5, 0, 0)},
        {"seconds across midnight", {}, 45, Seconds, at(2026, 5, 4, 23, 59, 30, 999), at(2026, 5, 5, 0, 0, 15)},
        {"from yesterday's due time into today", at(2026, 5, 3, 23, 58), 5, Minutes, at(2026, 5, 4, 0, 1, 30),
         at(2026, 5, 4, 0, 3)},
        {"a day at the year's end", {}, 1, Days, at(2026, 12, 31, 23, 59, 59, 999), at(2027, 1, 1, 0, 0)},
        {"a hundred days", {}, 100, Days, at(2026, 1, 1, 8, 0), at(2026, 4, 11, 0, 0)},
        {"a due time with milliseconds, seconds unit", at(2026, 5, 4, 10, 0, 0, 500), 10, Seconds,
         at(2026, 5, 4, 10, 0, 1), at(2026, 5, 4, 10, 0, 10)},
        {"an unknown unit counts as minutes", {}, 5, -1, at(2026, 5, 4, 10, 7, 42), at(2026, 5, 4, 10, 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TOptionValues values;
        // The due time is stored as an OLE date number, so "not set" has to be a reserved number
        // rather than an empty value.
        values.CalendarSettings.ChangerTime = c.changerTime ? c.changerTime->ToOle() : ChangerTimeNotSet;
        values.RotationValue = c.value;
        values.RotationValueType = c.unit;
        // The clock has to be set before the call, because the computation takes no time as an
        // argument and every expected value depends on this one.
        ScopedClock clock(c.now);

        ComputeNextPictureChangeTime(values);

        const TDateTime next = TDateTime::FromOle(values.CalendarSettings.ChangerTime);
        EXPECT_EQ(next.ToDbText(), c.expected.ToDbText());
        // The timer steps only once the time is not later than now: never twice in a row.
        EXPECT_GT(next, c.now);
    }
}

TEST(ComputeNextPictureChangeTime, OnlyTheExactSentinelMeansNotSet)
{
    // A due time long ago (but not the sentinel) is a base like any other,
    // and still ends up one period after now.
    TOptionValues values;
    // Five minutes added to a date this far back is still before now, so the base becomes the
    // current time: 10:07:42 is cut to 10:07 and gives 10:12.
    values.CalendarSettings.ChangerTime = -699999.0;
    values.RotationValue = 5;
    values.RotationValueType = Minutes;
    ScopedClock clock(at(2026, 5, 4, 10, 7, 42));
    ComputeNextPictureChangeTime(values);
    EXPECT_EQ(TDateTime::FromOle(values.CalendarSettings.ChangerTime), at(2026, 5, 4, 10, 12));
}

// A step over a list filled by hand, so that the order, the failed marks and
// the files on disk are the test's to choose.
class ChangerStepTest : public ::testing::Test
{
protected:
    // The defaults describe a usable picture, so a case spells out only what is wrong with one. A
    // missing file and a failed mark are separate reasons for a step to pass a picture over.
    struct Picture
    {
        const char* name;
        bool onDisk = true;
        bool failed = false;
    };

    // The busy flag, the desktop calendar and the registered options view live outside the
    // fixture, so they are set here before each test. The two recorders must be in place before a
    // step runs, or its build and preview would not be seen.
    void SetUp() override
    {
        values.ChooseBackgroundMode(2);
        values.BackgroundFolderPath = dir.path();
        values.EnableRotation = true;
        values.RotationValue = 5;
        values.RotationValueType = Minutes;
        WallpaperChangerBusy = false;
        DesktopCalendar().Wallpaper = &wallpaper;
        SetChangerOptionsView(&optionsView);
    }
    // The registered view is a member of this fixture and is destroyed with it, so it must be
    // taken out before a later test can reach it through the old pointer.
    void TearDown() override { ClearChangerOptionsView(&optionsView); }

    // The options dialog as the step sees it.
    struct OptionsView : IChangerOptionsView
    {
        explicit OptionsView(ChangerStepTest& test) : test(test) {}
        void RenderOptionsPreview(const QString& path) override { test.previews << path; }
        void DisableApplyButton() override { ++test.applyDisabled; }
        ChangerStepTest& test;
    };

    // The wallpaper pipeline as the step sees it: the dialog's background
    // path, as the options window would give it, and each build recorded.
    struct Wallpaper : IDesktopWallpaper
    {
        explicit Wallpaper(ChangerStepTest& test) : test(test) {}
        // The path is put together from the values at the moment of the call, so it names the new
        // picture only if the step has already stored the new name. Asking for the saved path
        // instead returns a text that cannot match the path expected in the build record.
        QString BackgroundPicturePath(bool fromDialog) override
        {
            return fromDialog ? test.values.BackgroundFolderPath + "/" + test.values.FolderPictureName
                              : QString("saved values");
        }
        // The booleans are written as 1 or 0, so a record reads like "folder/b.png 1 0". Both
        // flags are copied here because the step holds them only while it runs; after it returns
        // they are false again and could not be checked.
        void Build(const QString& path, bool drawCalendar, bool repeat) override
        {
            test.built << QString("%1 %2 %3").arg(path).arg(drawCalendar).arg(repeat);
            test.busyDuringStep = WallpaperChangerBusy;
            test.updatingDuringStep = test.values.UpdatingControls;
        }
        ChangerStepTest& test;
    };

    // The pictures' files go into the folder of BackgroundFolderPath.
    void fill(const std::vector<Picture>& pictures, const QString& current, int currentIndex)
    {
        // The file only has to exist: its content is not a real image, and the list gets an empty
        // QImage in its place.
        for (const Picture& p : pictures) {
            TFolderPictureItem item;
            item.Text = p.name;
            // Taken before the image is appended, so it is the index that image is about to get: 0
            // for the first picture, 1 for the second. The image list must therefore be empty when
            // filling starts.
            item.ImageIndex = int(list.ImageListFolderPictures.size());
            item.Data = p.failed ? 1 : 0;
            list.cxTreeViewFolderImages << item;
            list.ImageListFolderPictures << QImage();
            if (p.onDisk) {
                EXPECT_TRUE(testsupport::writeFile(values.BackgroundFolderPath + "/" + p.name, "picture"));
            }
        }
        list.FolderPictureCount = int(pictures.size());
        // Name and index are set without looking at the list, so a case can describe a current
        // picture that has left it, such as "gone.png" with -1, or an index past its end.
        values.FolderPictureName = current;
        values.FolderPictureIndex = currentIndex;
    }

    // The background values as they were saved.
    QString saved(const QString& name)
    {
        // A registry object of its own reads back what the step wrote, independently of the values
        // still in memory.
        TRegistry reg;
        EXPECT_TRUE(reg.OpenKey(ProductSubKey(CalendarOptionsSubKey), true));
        // Each value is read by the type it was stored with and turned into text for comparing.
        // Names without a branch of their own are read as strings, so a value of another type
        // needs a new branch here.
        if (name == "EnableRotation") return reg.ReadBool(name) ? "1" : "0";
        if (name == "ChangerTime") return TDateTime::FromOle(reg.ReadFloat(name)).ToDbText();
        return reg.ReadString(name);
    }

    // Members are constructed in this order and destroyed in reverse. The list works on the option
    // values, so those must be declared before it.
    testsupport::ScopedTestHome home;
    QTemporaryDir dir;
    TOptionValues values;
    TFolderPictureList list{values};
    QStringList built, previews;
    int applyDisabled = 0;
    bool busyDuringStep = false, updatingDuringStep = false;
    desktoptest::ScopedDesktopCalendar calendar;
    Wallpaper wallpaper{*this};
    OptionsView optionsView{*this};
    // Never registered by SetUp; it serves to show that clearing a view other than the current one
    // has no effect.
    OptionsView otherView{*this};
};

// The search begins after the current index, wraps at the end and gives up when it is back at the
// current picture. With b.png current at 1 and c.png missing, index 2 is passed over and 0 is
// taken. A current name that is no longer listed starts the search at the first picture, while an
// empty name switches the changer off even though usable pictures exist.
TEST_F(ChangerStepTest, MovesToTheNextUsablePictureOrSwitchesItselfOff)
{
    struct Case
    {
        const char* what;
        std::vector<Picture> pictures;
        const char* current;
        int currentIndex;
        int expected; // -1: the changer switches itself off
    } cases[] = {
        {"the next one", {{"a.png"}, {"b.png"}, {"c.png"}}, "a.png", 0, 1},
        {"from the last one round to the first", {{"a.png"}, {"b.png"}, {"c.png"}}, "c.png", 2, 0},
        {"a picture that failed is passed over", {{"a.png"}, {"b.png", true, true}, {"c.png"}}, "a.png", 0, 2},
        {"a deleted picture is passed over", {{"a.png"}, {"b.png", false}, {"c.png"}}, "a.png", 0, 2},
        {"passing over wraps round", {{"a.png"}, {"b.png"}, {"c.png", false}}, "b.png", 1, 0},
        {"every other picture gone or failed", {{"a.png"}, {"b.png", false}, {"c.png", true, true}}, "a.png", 0, -1},
        {"a single picture", {{"a.png"}}, "a.png", 0, -1},
        {"no pictures at all", {}, "a.png", -1, -1},
        {"no current picture", {{"a.png"}, {"b.png"}}, "", -1, -1},
        {"the current picture left the list: the first usable one", {{"a.png", false}, {"b.png"}, {"c.png"}},
         "gone.png", -1, 1},
        {"the current picture left the list and nothing is usable",
         {{"a.png", false}, {"b.png", true, true}}, "gone.png", -1, -1},
        {"a current picture marked failed is still the current one", {{"a.png", true, true}, {"b.png", false}},
         "a.png", 0, -1},
        {"an index beyond the list counts as none", {{"a.png"}, {"b.png"}}, "x.png", 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh folder: the a.png, b.png and c.png written by the first case
        // would otherwise make a later case's deleted picture exist again.
        QTemporaryDir folder;
        values.BackgroundFolderPath = folder.path();
        // All cases share one fixture, so the list, the due time and the records are reset before
        // filling; builds left from an earlier case would break the exact comparisons below.
        list.cxTreeViewFolderImages.clear();
        list.ImageListFolderPictures.clear();
        list.SelectedIndex = -1;
        values.EnableRotation = true;
        values.CalendarSettings.ChangerTime = ChangerTimeNotSet;
        built.clear();
        previews.clear();
        applyDisabled = 0;
        fill(c.pictures, c.current, c.currentIndex);
        ScopedClock clock(at(2026, 5, 4, 10, 7, 42));

        ChangeToNextFolderPicture(list);

        EXPECT_FALSE(WallpaperChangerBusy);
        EXPECT_FALSE(values.UpdatingControls);
        // Switching off leaves name and index as they were, even an index of -1, and builds
        // nothing. The switch itself is still saved, so the changer does not come back on with the
        // stored options.
        if (c.expected < 0) {
            EXPECT_FALSE(values.EnableRotation);
            EXPECT_EQ(values.FolderPictureName, c.current);
            EXPECT_EQ(values.FolderPictureIndex, c.currentIndex);
            EXPECT_TRUE(built.isEmpty());
            EXPECT_EQ(applyDisabled, 0);
            EXPECT_EQ(saved("EnableRotation"), "0");
            continue;
        }
        const QString name = c.pictures[c.expected].name;
        const QString path = folder.path() + "/" + name;
        EXPECT_TRUE(values.EnableRotation);
        EXPECT_EQ(values.FolderPictureName, name);
        EXPECT_EQ(values.FolderPictureIndex, c.expected);
        EXPECT_EQ(list.SelectedIndex, c.expected);
        EXPECT_EQ(built, QStringList{path + " 1 0"}); // calendar drawn, no repeat
        EXPECT_EQ(previews, QStringList{path});
        EXPECT_EQ(applyDisabled, 1);
        EXPECT_TRUE(busyDuringStep);
        EXPECT_TRUE(updatingDuringStep);
        // With no due time set, the step counts from the clock: 10:07:42 cut to 10:07 plus five
        // minutes. The same time must also reach the registry, which is checked below.
        EXPECT_EQ(TDateTime::FromOle(values.CalendarSettings.ChangerTime), at(2026, 5, 4, 10, 12));
        EXPECT_EQ(saved("FolderPictureName"), name);
        EXPECT_EQ(saved("EnableRotation"), "1");
        EXPECT_EQ(saved("ChangerTime"), at(2026, 5, 4, 10, 12).ToDbText());
    }
}

TEST_F(ChangerStepTest, EntryPointWithoutArgumentsWorksOnTheInstalledList)
{
    fill({{"a.png"}, {"b.png"}}, "a.png", 0);
    ScopedClock clock(at(2026, 5, 4, 10, 7, 42));
    ChangeToNextFolderPicture(); // nothing installed: nothing happens
    EXPECT_EQ(values.FolderPictureName, "a.png");

    InstallFolderPictureList(list);
    // With two pictures the first step goes from a.png to b.png and the second wraps back to
    // a.png.
    ChangeToNextFolderPicture();
    EXPECT_EQ(values.FolderPictureName, "b.png");
    ChangeToNextFolderPicture();
    EXPECT_EQ(values.FolderPictureName, "a.png");

    // The steps above have already moved the due time ahead, and a future due time is kept as the
    // base. Without this reset the result would be later than 10:12.
    values.CalendarSettings.ChangerTime = ChangerTimeNotSet;
    ComputeNextPictureChangeTime();
    EXPECT_EQ(TDateTime::FromOle(values.CalendarSettings.ChangerTime), at(2026, 5, 4, 10, 12));
}

TEST_F(ChangerStepTest, WithoutAnOptionsViewTheStepStillRebuildsAndSaves)
{
    fill({{"a.png"}, {"b.png"}}, "a.png", 0);
    ScopedClock clock(at(2026, 5, 4, 10, 7, 42));
    ClearChangerOptionsView(&otherView); // not the registered one: changes nothing
    EXPECT_EQ(ChangerOptionsView(), &optionsView);
    ClearChangerOptionsView(&optionsView);
    EXPECT_EQ(ChangerOptionsView(), nullptr);

    // Preview and apply button belong to the view and are skipped without one; the build and the
    // saving must not depend on it.
    ChangeToNextFolderPicture(list);
    EXPECT_EQ(values.FolderPictureName, "b.png");
    EXPECT_EQ(built, QStringList{dir.path() + "/b.png 1 0"});
    EXPECT_EQ(saved("FolderPictureName"), "b.png");
    EXPECT_TRUE(previews.isEmpty());
    EXPECT_EQ(applyDisabled, 0);
}

} // namespace
