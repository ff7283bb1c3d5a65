// Start-up: the user's wallpaper adopted as the background (with the
// position of its style, the desktop colour, a picture without an extension
// taken where it lies), our own bitmap still up (its copy
// "Calendar.bmp" becomes the picture when the saved one is unusable), the
// record of the monitors, and the start-up step with the preview and the
// hooks the desktop month and the changer use.
#include "WallpaperTestSupport.h"

#include "program/StartupHooks.h"
#include "desktop/BackgroundPicture.h"
#include "desktop/DesktopCalendarStart.h"
#include "desktop/DesktopTestSupport.h"

#include <QDir>

using namespace wallpapertest;

namespace {

class StartWallpaper : public WallpaperFixture
{
protected:
    QString userPicture(const QString& name)
    {
        const QString path = m_user.filePath(name);
        QImage solid(40, 30, QImage::Format_RGB32);
        solid.fill(Qt::darkCyan);
        EXPECT_TRUE(solid.save(path, "PNG"));
        return path;
    }
    QStringList userFolder() const { return QDir(m_user.path()).entryList(QDir::Files | QDir::Hidden); }

private:
    QTemporaryDir m_user;
};

} // namespace

TEST_F(StartWallpaper, ForeignWallpaperBecomesThePictureWithItsStylesPosition)
{
    struct Case
    {
        WallpaperStyle style;
        int position;
    };
    const Case cases[] = {{WallpaperStyle::Stretch, 0}, {WallpaperStyle::Center, 1}, {WallpaperStyle::Fit, 2},
                          {WallpaperStyle::Fill, 3},    {WallpaperStyle::Tile, 4}};
    const QString picture = userPicture("holiday.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.style));
        desktop->wallpaper = picture;
        desktop->style = c.style;
        desktop->color = 0x204060;
        desktop->calls.clear();
        SetUpDesktopCalendar();

        EXPECT_TRUE(values().BackgroundMode == bmPicture);
        EXPECT_EQ(values().BackgroundPicturePath, picture);
        EXPECT_EQ(values().BackgroundPicturePosition.ItemIndex(), c.position);
        EXPECT_EQ(values().BackgroundColor, 0x204060);
        EXPECT_EQ(savedInt("BackgroundMode"), 1);
        EXPECT_EQ(savedText("BackgroundPicturePath"), picture);
        EXPECT_EQ(savedInt("BackgroundPicturePosition"), c.position);
        EXPECT_EQ(savedInt("BackgroundColor"), 0x204060);

        // Then the first composed wallpaper goes up over it.
        EXPECT_EQ(desktop->wallpaper, ProgramWallpaperPath());
        EXPECT_TRUE(ProgramWallpaperInstalled());
        EXPECT_EQ(WallpaperState().InstalledWallpaperPath, ProgramWallpaperPath());
        EXPECT_EQ(desktop->Count("colour"), 0); // the colour read is the one saved
    }
    EXPECT_EQ(userFolder(), QStringList{"holiday.png"});
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(StartWallpaper, ReadingRecordsTheStyleAndTheAdoptedFile)
{
    const QString picture = userPicture("mine.png");
    desktop->wallpaper = picture;
    desktop->style = WallpaperStyle::Fit;
    ReadCurrentWallpaperSettings();
    const TWallpaperState& st = WallpaperState();
    EXPECT_EQ(st.InstalledWallpaperPath, picture);
    EXPECT_TRUE(st.WallpaperStyleFit);
    EXPECT_FALSE(st.WallpaperStyleStretch || st.WallpaperStyleTile || st.WallpaperStyleCenter || st.WallpaperStyleFill);
    EXPECT_EQ(st.AppliedDesktopColor, desktop->color);

    // Our own bitmap is not adopted: the dialog keeps its picture, only the
    // colour follows the desktop.
    BuildDesktopWallpaper(QString(), true, false);
    desktop->color = 0x0A0B0C;
    values().BackgroundPicturePosition = ppTile;
    ReadCurrentWallpaperSettings();
    EXPECT_EQ(values().BackgroundPicturePath, picture);
    EXPECT_EQ(values().BackgroundPicturePosition.ItemIndex(), int(ppTile));
    EXPECT_EQ(values().BackgroundColor, 0x0A0B0C);
    EXPECT_EQ(st.InstalledWallpaperPath, ProgramWallpaperPath());
    EXPECT_EQ(st.AppliedDesktopColor, 0x0A0B0C);
}

TEST_F(StartWallpaper, NoWallpaperMeansNoPicture)
{
    values().ChooseBackgroundMode(1);
    values().BackgroundPicturePath = "/old/choice.png";
    desktop->wallpaper.clear();
    ReadCurrentWallpaperSettings();
    EXPECT_TRUE(values().BackgroundMode == bmNone);
    EXPECT_EQ(savedInt("BackgroundMode"), 0);
    EXPECT_EQ(WallpaperState().InstalledWallpaperPath, QString());
}

TEST_F(StartWallpaper, PictureWithoutExtensionIsAdoptedWhereItLies)
{
    for (const QString& name : {QStringLiteral("wallpaper"), QStringLiteral("sunset.")}) {
        SCOPED_TRACE(name.toStdString());
        const QString picture = userPicture(name);
        desktop->wallpaper = picture;
        EXPECT_EQ(GetCurrentWallpaper(), picture);
        // The picture itself is the background and renders by its content (a PNG).
        SetUpDesktopCalendar();
        EXPECT_EQ(values().BackgroundPicturePath, picture);
        EXPECT_EQ(savedText("BackgroundPicturePath"), picture);
        EXPECT_TRUE(boxes.Shown().isEmpty());
        EXPECT_EQ(QImage(ProgramWallpaperPath()).pixel(0, 0), QColor(Qt::darkCyan).rgb());
    }
    // Nothing was written beside the user's pictures, and no copy of them
    // into the program folder.
    EXPECT_EQ(userFolder(), (QStringList{"sunset.", "wallpaper"}));
    for (const QString& copy : {home.path("wallpaper.jpg"), home.path("sunset.jpg")})
        EXPECT_FALSE(QFileInfo::exists(copy)) << copy.toStdString();
}

TEST_F(StartWallpaper, FileOfTheProgramFolderIsNeverTheUsersPicture)
{
    // The desktop names files an earlier run left in the program folder: a
    // copy of an extension-less picture, a numbered name of our bitmap.
    const QString saved = userPicture("chosen.png");
    values().ChooseBackgroundMode(1);
    values().BackgroundPicturePath = saved;
    values().BackgroundPicturePosition = ppCenter;
    saveBackground();
    for (const QString& name : {QStringLiteral("default.jpg"), QStringLiteral("Morvanta-1700000000000.bmp"),
                                QStringLiteral("MorvantaDark-1700000000000.bmp"), QStringLiteral("Morvanta-workspace1.bmp")}) {
        SCOPED_TRACE(name.toStdString());
        QImage leftover(40, 30, QImage::Format_RGB32);
        leftover.fill(Qt::red);
        ASSERT_TRUE(leftover.save(home.path(name), "PNG"));
        desktop->wallpaper = home.path(name);
        SetUpDesktopCalendar();
        EXPECT_EQ(values().BackgroundPicturePath, saved);
        EXPECT_EQ(savedText("BackgroundPicturePath"), saved);
        EXPECT_EQ(values().BackgroundPicturePosition.ItemIndex(), int(ppCenter));
    }
}

TEST_F(StartWallpaper, OurBitmapStillUpWithoutAPictureMakesCalendarBmpThePicture)
{
    // The last run put the background back without the calendar, and our
    // bitmap is still the wallpaper.
    BuildDesktopWallpaper(QString(), false, false);
    EXPECT_FALSE(WallpaperCalendarLeftUp());
    const QByteArray lastRun = testsupport::readFile(ProgramWallpaperPath());
    ASSERT_FALSE(lastRun.isEmpty());
    ASSERT_TRUE(testsupport::writeFile(CalendarPicturePath(), "stale"));
    desktop->color = 0x0000AA;
    desktop->calls.clear();

    for (const QString& saved : {QString(), home.path("deleted.png")}) {
        SCOPED_TRACE(saved.toStdString());
        values().ChooseBackgroundMode(saved.isEmpty() ? 0 : 1);
        values().BackgroundPicturePath = saved;
        values().BackgroundPicturePosition = ppTile;
        saveBackground();
        ASSERT_TRUE(testsupport::writeFile(ProgramWallpaperPath(), lastRun));
        SetUpDesktopCalendar();

        EXPECT_EQ(testsupport::readFile(CalendarPicturePath()), lastRun);
        EXPECT_TRUE(values().BackgroundMode == bmPicture);
        EXPECT_EQ(values().BackgroundPicturePath, CalendarPicturePath());
        EXPECT_EQ(values().BackgroundPicturePosition.ItemIndex(), int(ppStretch));
        EXPECT_EQ(values().BackgroundColor, 0x0000AA);
        EXPECT_EQ(savedText("BackgroundPicturePath"), CalendarPicturePath());
        EXPECT_EQ(savedInt("BackgroundPicturePosition"), 0);
        EXPECT_EQ(savedInt("BackgroundMode"), 1);
        EXPECT_EQ(WallpaperState().AppliedDesktopColor, 0x0000AA);
        EXPECT_TRUE(ProgramWallpaperInstalled());
        // The exit puts the background back alone, as the last run did.
        DrawWallpaperWithoutCalendar();
        EXPECT_FALSE(WallpaperCalendarLeftUp());
    }
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// A run that was killed (or crashed) leaves its calendar up. The next start
// recognises the bitmap as ours and draws on the saved background, never on
// the old calendar: the file equals what a first start draws, however many
// killed runs came before.
TEST_F(StartWallpaper, AfterAKilledRunTheOldCalendarIsNeverTheBackground)
{
    desktop->color = Background;
    auto firstStartOf = [&](int month) {
        DesktopCalendar().Shown.ShowDate(QDate(2024, month, 17));
        BuildDesktopWallpaper(QString(), true, true);
        return testsupport::readFile(ProgramWallpaperPath());
    };
    const QByteArray december = firstStartOf(12);
    ASSERT_FALSE(december.isEmpty());
    ASSERT_TRUE(testsupport::writeFile(CalendarPicturePath(), "stale"));

    for (const QString& saved : {QString(), home.path("deleted.png")}) {
        SCOPED_TRACE(saved.toStdString());
        values().ChooseBackgroundMode(saved.isEmpty() ? 0 : 1);
        values().BackgroundPicturePath = saved;
        saveBackground();
        // A run in July, killed with its calendar up.
        firstStartOf(7);
        EXPECT_TRUE(WallpaperCalendarLeftUp());
        // Two starts in December, the first one killed too.
        for (int start = 0; start < 2; ++start) {
            WallpaperState() = {};
            DesktopCalendar().Shown.ShowDate(QDate(2024, 12, 17));
            SetUpDesktopCalendar();
            EXPECT_EQ(testsupport::readFile(ProgramWallpaperPath()), december) << "start " << start;
            EXPECT_EQ(testsupport::readFile(CalendarPicturePath()), "stale");
            EXPECT_NE(values().BackgroundPicturePath, CalendarPicturePath());
            EXPECT_NE(savedText("BackgroundPicturePath"), CalendarPicturePath());
            EXPECT_TRUE(ProgramWallpaperInstalled());
        }
        // The picture that is gone is reported and left for the colour.
        EXPECT_TRUE(values().BackgroundMode == bmNone);
        EXPECT_EQ(savedInt("BackgroundMode"), 0);
        // The exit puts the background back alone: the next start may keep it.
        DrawWallpaperWithoutCalendar();
        EXPECT_FALSE(WallpaperCalendarLeftUp());
    }
    EXPECT_EQ(boxes.Shown().size(), 1); // "File not found.", at the start that found it gone
}

// A wallpaper named as ours in another program folder (the data folder moved)
// is ours too: it is never adopted as the user's picture.
TEST_F(StartWallpaper, OurBitmapFromAnotherFolderIsNotTheUsersPicture)
{
    QTemporaryDir otherHome;
    const QString elsewhere = otherHome.filePath("Morvanta.bmp");
    // Whether or not the last run here left its calendar up.
    for (const bool calendarLeftUp : {true, false}) {
        SCOPED_TRACE(calendarLeftUp);
        BuildDesktopWallpaper(QString(), calendarLeftUp, false);
        QFile::remove(elsewhere);
        ASSERT_TRUE(QFile::copy(ProgramWallpaperPath(), elsewhere));
        desktop->wallpaper = elsewhere;
        values().ChooseBackgroundMode(0);
        saveBackground();
        ReadCurrentWallpaperSettings();
        EXPECT_TRUE(values().BackgroundMode == bmNone);
        SetUpDesktopCalendar();
        EXPECT_TRUE(values().BackgroundMode == bmNone);
        EXPECT_EQ(savedInt("BackgroundMode"), 0);
        EXPECT_EQ(desktop->wallpaper, ProgramWallpaperPath());
        EXPECT_FALSE(QFileInfo::exists(CalendarPicturePath()));
    }
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// Where the desktop paints its own background and no backend reaches it, the
// start says so once for each desktop, and the desktop calendar then answers
// no click.
TEST_F(StartWallpaper, ADesktopThatIsNotReachedIsToldOncePerDesktop)
{
    desktoptest::ScopedDesktopCalendar calendar;
    auto useDesktop = [&](const QString& name, bool notReached) {
        auto fake = std::make_unique<FakeWallpaperBackend>();
        desktop = fake.get();
        WallpaperBackendChoice choice;
        choice.desktopName = name;
        choice.desktopNotReached = notReached;
        SetDesktopWallpaperBackend(std::move(fake), choice);
    };
    const struct
    {
        QString desktop;
        bool notReached;
        int told; // boxes shown so far
    } table[] = {
        {"LXQt", true, 1},  {"LXQt", true, 1}, // once
        {"GNOME", false, 1},                   // reached: nothing to tell
        {"Budgie:GNOME", true, 2},             // another desktop: told again
        {"", true, 3},                         // an unnamed one is an X11 desktop
        {"", true, 3},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.desktop.toStdString());
        useDesktop(row.desktop, row.notReached);
        SetUpDesktopCalendarAtStart();
        ASSERT_EQ(boxes.Shown().size(), row.told);
        EXPECT_EQ(DesktopCalendar().HiddenByDesktop, row.notReached);
    }
    EXPECT_TRUE(boxes.Shown()[0].text.contains(QStringLiteral("(LXQt)"))) << boxes.Shown()[0].text.toStdString();
    EXPECT_TRUE(boxes.Shown()[1].text.contains(QStringLiteral("(Budgie:GNOME)")));
    EXPECT_TRUE(boxes.Shown()[2].text.contains(QStringLiteral("(X11)")));
    EXPECT_EQ(savedText("DesktopNotReachedTold"), "X11");
}

TEST_F(StartWallpaper, OurBitmapStillUpWithAUsablePictureRebuildsOverIt)
{
    const QString picture = userPicture("kept.png");
    values().ChooseBackgroundMode(1);
    values().BackgroundPicturePath = picture;
    values().BackgroundPicturePosition = ppCenter;
    saveBackground();
    BuildDesktopWallpaper(QString(), true, false);
    desktop->calls.clear();

    SetUpDesktopCalendar();
    EXPECT_EQ(values().BackgroundPicturePath, picture);
    EXPECT_EQ(values().BackgroundPicturePosition.ItemIndex(), int(ppCenter));
    EXPECT_FALSE(QFileInfo::exists(CalendarPicturePath()));
    EXPECT_EQ(desktop->Count("wallpaper"), 1); // a picture: one round
    // The centred picture is in the new file.
    EXPECT_EQ(Pixel(QImage(ProgramWallpaperPath()), 960, 540), QColor(Qt::darkCyan));
}

TEST_F(StartWallpaper, MonitorsAreRecordedFromThePrimarysCorner)
{
    monitors = {Monitor(QRect(0, 56, 1280, 1024), false, "left"), Monitor(QRect(1280, 0, 1920, 1080), true, "main")};
    RecordMonitors();
    const TWallpaperState& st = WallpaperState();
    EXPECT_EQ(st.FirstMonitorWidth, 1280);
    EXPECT_EQ(st.FirstMonitorHeight, 1024);
    EXPECT_EQ(st.SecondMonitorWidth, 1920);
    EXPECT_EQ(st.SecondMonitorHeight, 1080);
    EXPECT_EQ(st.SecondaryMonitorLeft, -1280);
    EXPECT_EQ(st.SecondaryMonitorTop, 56);
    EXPECT_EQ(st.PrimaryMonitorHandle, "main");

    for (const QList<MonitorInfo>& other :
         {QList<MonitorInfo>{Monitor(QRect(0, 0, 1600, 900), true)},
          QList<MonitorInfo>{Monitor(QRect(0, 0, 1280, 1024), false), Monitor(QRect(1280, 0, 1600, 900), true),
                             Monitor(QRect(2880, 0, 1280, 1024), false)}}) {
        monitors = other;
        RecordMonitors();
        EXPECT_EQ(st.FirstMonitorWidth, 1600);
        EXPECT_EQ(st.FirstMonitorHeight, 900);
        EXPECT_EQ(st.SecondMonitorWidth, 0);
        EXPECT_EQ(st.SecondMonitorHeight, 0);
        EXPECT_EQ(st.SecondaryMonitorLeft, 0);
        EXPECT_EQ(st.SecondaryMonitorTop, 0);
        EXPECT_EQ(st.PrimaryMonitorHandle, QString());
    }
}

TEST_F(StartWallpaper, StartStepDrawsTheWallpaperAndPreparesThePreview)
{
    OptionsPreview().PreviewWidth = 0;     // not laid out yet
    DesktopCalendar().Shown.Month = 0; // the options window has not set the month
    monitors = {Monitor(QRect(0, 0, 1920, 1200), true)};
    const QString picture = userPicture("start.png");
    desktop->wallpaper = picture;
    SetUpDesktopCalendarAtStart();

    EXPECT_EQ(DesktopCalendar().Shown.Month, 7);
    EXPECT_EQ(DesktopCalendar().Shown.Year, 2024);
    EXPECT_EQ(DesktopCalendar().Shown.Day, 17);
    EXPECT_TRUE(ProgramWallpaperInstalled());
    const TOptionsPreview& p = OptionsPreview();
    EXPECT_EQ(p.PreviewWidth, 384);
    EXPECT_EQ(p.PreviewImage.size(), QSize(384, 240));
    EXPECT_FALSE(p.CalendarAreaVisible);

    // The desktop month and the changer now reach the pipeline.
    IDesktopWallpaper* wallpaper = DesktopCalendar().Wallpaper;
    ASSERT_TRUE(wallpaper);
    EXPECT_EQ(wallpaper->BackgroundPicturePath(false), picture);
    desktop->calls.clear();
    DesktopCalendar().SetMonth(TDateTime::FromDateTime(2024, 9, 1, 0, 0));
    EXPECT_EQ(desktop->Count("wallpaper"), 1);
    IChangerOptionsView* view = ChangerOptionsView();
    ASSERT_TRUE(view);
    OptionsPreview().PreviewImage = QImage();
    view->RenderOptionsPreview(QString());
    EXPECT_EQ(OptionsPreview().PreviewImage.size(), QSize(384, 240));
    InstallDesktopWallpaperHooks(); // again: the options window keeps its one view
    EXPECT_EQ(ChangerOptionsView(), view);

    // Exit: the background alone goes back up.
    DrawWallpaperWithoutCalendar();
    const QImage last(ProgramWallpaperPath());
    EXPECT_EQ(Pixel(last, 1500, 600), QColor(Qt::darkCyan)); // the adopted picture, stretched, no calendar
    EXPECT_TRUE(boxes.Shown().isEmpty());

    // The options window's view goes with the window.
    form.reset();
    EXPECT_EQ(ChangerOptionsView(), nullptr);
}
