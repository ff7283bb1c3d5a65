// The wallpaper backends of Xfce and KDE Plasma on the test's own session bus
// (dbus-run-session): Xfce against Debian's real settings daemon xfconfd
// (no desktop painting needed to keep the settings), Plasma against a
// stand-in shell that records the scripts it gets, with its configuration
// read from a fixture file as Plasma writes it.
#include "platform/core/ExitWait.h"
#include "platform/desktop/PlasmaWallpaper.h"
#include "platform/desktop/SessionTestSupport.h"
#include "platform/desktop/XfceWallpaper.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace sessiontest;

namespace {

const QString Fixture = QStringLiteral(MORVANTA_DESKTOP_DATA_DIR "/plasma-org.kde.plasma.desktop-appletsrc");

QString MakePicture(const QString& path, const QColor& color = Qt::darkGreen)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
    return path;
}

// ---------------------------------------------------------------- Xfce

QVariant PlainValue(QVariant value)
{
    if (value.userType() == qMetaTypeId<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        QVariantList items;
        value.value<QDBusArgument>() >> items;
        return items;
    }
    return value;
}

// The settings as xfconf-query would read and write them.
QVariant XfGet(const QString& property)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.xfce.Xfconf"), QStringLiteral("/org/xfce/Xfconf"),
                                                       QStringLiteral("org.xfce.Xfconf"), QStringLiteral("GetProperty"));
    call << QString::fromLatin1(XfceDesktopChannel) << property;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    return reply.type() == QDBusMessage::ReplyMessage ? PlainValue(reply.arguments().value(0)) : QVariant();
}

void XfSet(const QString& property, const QVariant& value)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.xfce.Xfconf"), QStringLiteral("/org/xfce/Xfconf"),
                                                       QStringLiteral("org.xfce.Xfconf"), QStringLiteral("SetProperty"));
    call << QString::fromLatin1(XfceDesktopChannel) << property << QVariant::fromValue(QDBusVariant(value));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
}

// The monitors xfdesktop would name; the first one is the primary screen
// where Qt names it (not on its offscreen platform).
QStringList MonitorNames()
{
    const QString primary = QGuiApplication::primaryScreen()->name();
    return {primary.isEmpty() ? QStringLiteral("eDP-1") : primary, QStringLiteral("HDMI-9")};
}

class XfceBackend : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(daemon.ok()) << daemon.why().toStdString(); }

    // Backdrops as xfdesktop writes them when it starts: every monitor and workspace.
    void makeBackdrops(const QStringList& monitors, int workspaces)
    {
        for (const QString& monitor : monitors)
            for (int w = 0; w < workspaces; ++w) {
                const QString base = QStringLiteral("/backdrop/screen0/monitor%1/workspace%2/").arg(monitor).arg(w);
                XfSet(base + "last-image", QStringLiteral("/usr/share/backgrounds/xfce/xfce-shapes.svg"));
                XfSet(base + "image-style", 5);
                XfSet(base + "color-style", 0);
            }
    }

    XfconfDaemon daemon;
    QTemporaryDir pictures;
    XfceWallpaperBackend backend;
};

TEST(XfceBackdrops, FoundSortedAndTheShownOnePicked)
{
    QVariantMap properties;
    for (const char* p : {"/backdrop/screen0/monitorHDMI-1/workspace10/last-image",
                          "/backdrop/screen0/monitorHDMI-1/workspace2/image-style",
                          "/backdrop/screen0/monitoreDP-1/workspace0/last-image",
                          "/backdrop/screen0/monitoreDP-1/workspace0/image-style",
                          "/backdrop/screen0/monitoreDP-1/workspace0/rgba1", "/backdrop/single-workspace-mode",
                          "/backdrop/screen0/monitor0/image-path", "/desktop-icons/style"})
        properties.insert(QString::fromLatin1(p), 1);
    const QStringList backdrops = XfceBackdrops(properties);
    EXPECT_EQ(backdrops, (QStringList{"/backdrop/screen0/monitorHDMI-1/workspace2/",
                                      "/backdrop/screen0/monitorHDMI-1/workspace10/",
                                      "/backdrop/screen0/monitoreDP-1/workspace0/"}));
    const struct
    {
        const char* monitor;
        int workspace;
        const char* shown;
    } table[] = {
        {"HDMI-1", 10, "/backdrop/screen0/monitorHDMI-1/workspace10/"},
        {"HDMI-1", 0, "/backdrop/screen0/monitorHDMI-1/workspace2/"}, // its lowest workspace
        {"HDMI-1", 1, "/backdrop/screen0/monitorHDMI-1/workspace2/"}, // "workspace1" is no prefix of "workspace10"
        {"eDP-1", 3, "/backdrop/screen0/monitoreDP-1/workspace0/"},
        // an unknown monitor stands for the first backdrop's
        {"DP-2", 0, "/backdrop/screen0/monitorHDMI-1/workspace2/"},
        {"DP-2", 10, "/backdrop/screen0/monitorHDMI-1/workspace10/"},
        {"", 0, "/backdrop/screen0/monitorHDMI-1/workspace2/"},
    };
    for (const auto& row : table)
        EXPECT_EQ(ShownXfceBackdrop(backdrops, QString::fromLatin1(row.monitor), row.workspace),
                  QString::fromLatin1(row.shown))
            << row.monitor << " " << row.workspace;
    EXPECT_EQ(ShownXfceBackdrop({}, QStringLiteral("eDP-1"), 0), QString());
}

TEST(XfceBackdrops, StylesBothWays)
{
    const struct
    {
        WallpaperStyle style;
        int number;
    } table[] = {{WallpaperStyle::Center, 1}, {WallpaperStyle::Tile, 2}, {WallpaperStyle::Stretch, 3},
                 {WallpaperStyle::Fit, 4},    {WallpaperStyle::Fill, 5}};
    for (const auto& row : table) {
        EXPECT_EQ(XfceImageStyle(row.style, false), row.number);
        EXPECT_EQ(XfceImageStyle(row.style, true), 6);
        EXPECT_EQ(StyleForXfceImageStyle(row.number), row.style);
    }
    for (int other : {0, 6, 7, -1}) EXPECT_EQ(StyleForXfceImageStyle(other), WallpaperStyle::Stretch) << other;
}

TEST_F(XfceBackend, EveryBackdropTakesThePictureAndTheShownOneIsRead)
{
    // Before xfdesktop ever ran there is nothing to set.
    EXPECT_EQ(backend.CurrentWallpaper(), QString());
    const QString picture = MakePicture(pictures.filePath(QStringLiteral("Öl auf Leinwand/a \"b\" %1.png")));
    EXPECT_FALSE(backend.SetWallpaper(picture, WallpaperStyle::Center));
    EXPECT_TRUE(backend.ErrorString().contains(QStringLiteral("xfdesktop"))) << backend.ErrorString().toStdString();

    const QStringList monitors = MonitorNames();
    makeBackdrops(monitors, 3);
    const struct
    {
        WallpaperStyle style;
        bool span;
        int number;
    } table[] = {{WallpaperStyle::Center, false, 1}, {WallpaperStyle::Tile, false, 2},
                 {WallpaperStyle::Stretch, false, 3}, {WallpaperStyle::Fit, false, 4},
                 {WallpaperStyle::Fill, false, 5},    {WallpaperStyle::Tile, true, 6}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.number);
        ASSERT_TRUE(backend.SetWallpaper(picture, row.style, row.span)) << backend.ErrorString().toStdString();
        for (const QString& monitor : monitors)
            for (int w = 0; w < 3; ++w) {
                const QString base = QStringLiteral("/backdrop/screen0/monitor%1/workspace%2/").arg(monitor).arg(w);
                EXPECT_EQ(XfGet(base + "last-image").toString(), picture) << base.toStdString();
                EXPECT_EQ(XfGet(base + "image-style").toInt(), row.number) << base.toStdString();
            }
        EXPECT_EQ(backend.CurrentWallpaper(), picture);
        EXPECT_EQ(backend.CurrentStyle(), row.span ? WallpaperStyle::Stretch : row.style);
        EXPECT_TRUE(backend.IsOurWallpaper(picture));
    }

    // The user picks another picture for the workspace shown: foreign.
    QStringList all;
    for (const QString& monitor : monitors)
        for (int w = 0; w < 3; ++w) all << QStringLiteral("/backdrop/screen0/monitor%1/workspace%2/").arg(monitor).arg(w);
    const QString shown = ShownXfceBackdrop(XfceBackdrops([&] {
        QVariantMap properties;
        for (const QString& b : all) properties.insert(b + "last-image", QString());
        return properties;
    }()), QGuiApplication::primaryScreen()->name(), 0);
    ASSERT_TRUE(shown.endsWith(QStringLiteral("/workspace0/"))) << shown.toStdString();
    const QString other = MakePicture(pictures.filePath(QStringLiteral("other.png")), Qt::red);
    XfSet(shown + "last-image", other);
    XfSet(shown + "image-style", 2);
    EXPECT_FALSE(backend.IsOurWallpaper(picture));
    EXPECT_EQ(backend.CurrentWallpaper(), other);
    EXPECT_EQ(backend.CurrentStyle(), WallpaperStyle::Tile);

    // In xfdesktop's single-workspace mode one workspace shows everywhere.
    XfSet(QStringLiteral("/backdrop/single-workspace-mode"), true);
    XfSet(QStringLiteral("/backdrop/single-workspace-number"), 1);
    EXPECT_TRUE(backend.IsOurWallpaper(picture));
    XfSet(QStringLiteral("/backdrop/single-workspace-mode"), false);

    // A change the program has not looked at before it writes is the
    // user's new choice: that backdrop keeps it, the others take ours.
    ASSERT_TRUE(backend.SetWallpaper(QString(), WallpaperStyle::Stretch));
    EXPECT_EQ(XfGet(shown + "image-style").toInt(), 2);
    EXPECT_EQ(XfGet(shown + "last-image").toString(), other);
    for (const QString& backdrop : all)
        if (backdrop != shown) EXPECT_EQ(XfGet(backdrop + "image-style").toInt(), 0) << backdrop.toStdString();
    // Once looked at (as the program looks before each drawing), it is
    // written over.
    backend.KeepUserSettings(QString(), picture);

    // No picture: the colour shows, the last picture stays named.
    ASSERT_TRUE(backend.SetWallpaper(QString(), WallpaperStyle::Stretch));
    EXPECT_EQ(XfGet(shown + "image-style").toInt(), 0);
    EXPECT_EQ(XfGet(shown + "last-image").toString(), other);
    EXPECT_EQ(backend.CurrentWallpaper(), QString());
    EXPECT_FALSE(backend.IsOurWallpaper(other));

    // A relative path is stored absolute; a missing picture changes nothing.
    const QString before = XfGet(shown + "last-image").toString();
    EXPECT_FALSE(backend.SetWallpaper(pictures.filePath(QStringLiteral("gone.png")), WallpaperStyle::Fit));
    EXPECT_EQ(XfGet(shown + "last-image").toString(), before);
    EXPECT_EQ(XfGet(shown + "image-style").toInt(), 0);
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(pictures.path()));
    EXPECT_TRUE(backend.SetWallpaper(QStringLiteral("other.png"), WallpaperStyle::Fit));
    ASSERT_TRUE(QDir::setCurrent(cwd));
    EXPECT_EQ(XfGet(shown + "last-image").toString(), other);
}

TEST_F(XfceBackend, DesktopColour)
{
    const QString monitor = MonitorNames().constFirst();
    makeBackdrops({monitor}, 2);
    EXPECT_EQ(backend.DesktopColor(), clBlack); // none stored yet
    // Older xfdesktop versions kept 16-bit channels in "color1".
    const QString shown = QStringLiteral("/backdrop/screen0/monitor%1/workspace0/").arg(monitor);
    XfSet(shown + "color1", QVariantList{QVariant::fromValue<quint16>(0xFFFF), QVariant::fromValue<quint16>(0x8080),
                                         QVariant::fromValue<quint16>(0), QVariant::fromValue<quint16>(0xFFFF)});
    EXPECT_EQ(backend.DesktopColor(), RGBColor(255, 128, 0));

    ASSERT_TRUE(backend.SetDesktopColor(0x996633)) << backend.ErrorString().toStdString(); // $BBGGRR
    for (int w = 0; w < 2; ++w) {
        const QString base = QStringLiteral("/backdrop/screen0/monitor%1/workspace%2/").arg(monitor).arg(w);
        const QVariantList rgba = XfGet(base + "rgba1").toList();
        ASSERT_EQ(rgba.size(), 4);
        EXPECT_NEAR(rgba[0].toDouble(), 0x33 / 255.0, 1e-9);
        EXPECT_NEAR(rgba[1].toDouble(), 0x66 / 255.0, 1e-9);
        EXPECT_NEAR(rgba[2].toDouble(), 0x99 / 255.0, 1e-9);
        EXPECT_EQ(rgba[3].toDouble(), 1.0);
        EXPECT_EQ(XfGet(base + "color-style").toInt(), 0);
    }
    EXPECT_EQ(backend.DesktopColor(), 0x996633); // "rgba1" before "color1"
    ASSERT_TRUE(backend.SetDesktopColor(clBtnFace));  // a system colour is resolved
    EXPECT_EQ(backend.DesktopColor(), ColorToRGB(clBtnFace));
}

// A workspace whose own backdrop differs from the background the program
// adopted gets a bitmap of its own; one that looks like it shows ours, until
// the background is changed in the options.
TEST_F(XfceBackend, EachWorkspaceWithABackdropOfItsOwnGetsItsOwnBitmap)
{
    const QString monitor = MonitorNames().constFirst();
    makeBackdrops({monitor}, 3);
    auto backdrop = [&](int workspace) {
        return QStringLiteral("/backdrop/screen0/monitor%1/workspace%2/").arg(monitor).arg(workspace);
    };
    const QString shapes = XfGet(backdrop(0) + "last-image").toString();
    // The third workspace: a picture of its own, tiled over a vertical gradient.
    const QString mine = MakePicture(pictures.filePath(QStringLiteral("mine.png")), Qt::red);
    XfSet(backdrop(2) + "last-image", mine);
    XfSet(backdrop(2) + "image-style", 2);
    XfSet(backdrop(2) + "color-style", 2);
    XfSet(backdrop(2) + "rgba1", QVariantList{1.0, 0.0, 0.0, 1.0});
    XfSet(backdrop(2) + "rgba2", QVariantList{0.0, 0.0, 1.0, 1.0});
    const QString ours = MakePicture(pictures.filePath(QStringLiteral("program/Morvanta.bmp")));
    const QString kept = backend.KeepUserSettings({}, ours);
    const WallpaperBackend::UserBackground adopted{shapes, WallpaperStyle::Fill, clBlack};

    QList<WallpaperBackend::OwnBackground> own = backend.OwnBackgrounds(kept, ours, adopted);
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own[0].part, QStringLiteral("workspace2"));
    EXPECT_EQ(own[0].file, pictures.filePath(QStringLiteral("program/Morvanta-workspace2.bmp")));
    EXPECT_EQ(own[0].file, XfceWorkspaceWallpaper(ours, 2));
    EXPECT_EQ(own[0].picture, mine);
    EXPECT_EQ(own[0].style, WallpaperStyle::Tile);
    EXPECT_EQ(own[0].color, RGBColor(255, 0, 0));
    ASSERT_TRUE(own[0].gradient.has_value());
    EXPECT_EQ(own[0].gradient->from, RGBColor(255, 0, 0));
    EXPECT_EQ(own[0].gradient->to, RGBColor(0, 0, 255));
    EXPECT_TRUE(own[0].gradient->vertical);
    EXPECT_TRUE(own[0].whole.isNull()); // one monitor

    // Up: the third workspace its own bitmap, the others ours.
    MakePicture(own[0].file);
    // Each under a numbered name of its own, one name for one bitmap.
    ASSERT_TRUE(backend.SetWallpapers(ours, own, WallpaperStyle::Stretch, false)) << backend.ErrorString().toStdString();
    const QString shownOurs = XfGet(backdrop(0) + "last-image").toString();
    EXPECT_TRUE(IsNumberedCopy(shownOurs, ours)) << shownOurs.toStdString();
    EXPECT_EQ(XfGet(backdrop(1) + "last-image").toString(), shownOurs);
    EXPECT_TRUE(IsNumberedCopy(XfGet(backdrop(2) + "last-image").toString(), own[0].file));
    for (int workspace = 0; workspace < 3; ++workspace)
        EXPECT_EQ(XfGet(backdrop(workspace) + "image-style").toInt(), 3) << workspace;
    EXPECT_TRUE(backend.IsOurWallpaper(ours));
    // Both are ours, and a look at the settings again keeps the user's.
    auto usersPart = [](const QString& record) {
        QJsonObject o = QJsonDocument::fromJson(record.toUtf8()).object();
        o.remove(QStringLiteral("put"));
        return o;
    };
    EXPECT_EQ(usersPart(backend.KeepUserSettings(kept, ours)), usersPart(kept));
    EXPECT_EQ(backend.OwnBackgrounds(kept, ours, adopted).size(), 1);
    // The same pixels again keep their name; new pixels go up under a new
    // one, and the name no backdrop shows any more is gone.
    ASSERT_TRUE(backend.SetWallpapers(ours, own, WallpaperStyle::Stretch, false));
    EXPECT_EQ(XfGet(backdrop(0) + "last-image").toString(), shownOurs);
    MakePicture(ours, Qt::green);
    ASSERT_TRUE(backend.SetWallpapers(ours, own, WallpaperStyle::Stretch, false));
    const QString newOurs = XfGet(backdrop(0) + "last-image").toString();
    EXPECT_NE(newOurs, shownOurs);
    EXPECT_TRUE(IsNumberedCopy(newOurs, ours));
    EXPECT_FALSE(QFile::exists(shownOurs));

    // A background changed in the options is the adopted workspace's alone:
    // every other workspace shows its own picture.
    own = backend.OwnBackgrounds(kept, ours, {mine, WallpaperStyle::Center, clBlack});
    ASSERT_EQ(own.size(), 2);
    EXPECT_EQ(own[0].part, QStringLiteral("workspace1"));
    EXPECT_EQ(own[0].picture, shapes);
    EXPECT_EQ(own[0].style, WallpaperStyle::Fill);
    EXPECT_FALSE(own[0].gradient.has_value());
    EXPECT_EQ(own[1].part, QStringLiteral("workspace2"));

    // xfdesktop's single workspace mode shows one workspace everywhere: the
    // third one's bitmap is ours too, and no other workspace shows.
    XfSet(QStringLiteral("/backdrop/single-workspace-mode"), true);
    XfSet(QStringLiteral("/backdrop/single-workspace-number"), 2);
    EXPECT_TRUE(backend.IsOurWallpaper(ours));
    EXPECT_TRUE(backend.OwnBackgrounds(kept, ours, adopted).isEmpty());
    EXPECT_FALSE(backend.IsOurWallpaper(mine));
    XfSet(QStringLiteral("/backdrop/single-workspace-mode"), false);

    // Given back: each workspace its own, and the bitmap no backdrop shows
    // any more is gone.
    ASSERT_TRUE(backend.GiveBackUserSettings(kept, ours, adopted)) << backend.ErrorString().toStdString();
    for (int workspace : {0, 1}) {
        EXPECT_EQ(XfGet(backdrop(workspace) + "last-image").toString(), shapes) << workspace;
        EXPECT_EQ(XfGet(backdrop(workspace) + "image-style").toInt(), 5) << workspace;
    }
    EXPECT_EQ(XfGet(backdrop(2) + "last-image").toString(), mine);
    EXPECT_EQ(XfGet(backdrop(2) + "image-style").toInt(), 2);
    EXPECT_EQ(XfGet(backdrop(2) + "color-style").toInt(), 2);
    EXPECT_FALSE(QFile::exists(XfceWorkspaceWallpaper(ours, 2)));
    EXPECT_TRUE(QFile::exists(ours));
}

// While ours is up the user changes single settings, as Xfce's settings
// dialog does: a picture alone on one monitor, a style alone on another
// backdrop. The kept settings take each change with the user's other
// settings, not ours (no spanning style stays behind the new picture); a
// later run knows from the record what is ours. Giving back restores only
// what still holds ours, and what was never set stays unset.
TEST_F(XfceBackend, ASettingTheUserChangesWhileOursIsUpStaysTheUsers)
{
    const QStringList monitors = MonitorNames();
    makeBackdrops(monitors, 2);
    auto backdropOf = [&](int monitor, int workspace) {
        return QStringLiteral("/backdrop/screen0/monitor%1/workspace%2/").arg(monitors[monitor]).arg(workspace);
    };
    const QString shapes = XfGet(backdropOf(0, 0) + "last-image").toString();
    ASSERT_FALSE(XfGet(backdropOf(0, 0) + "rgba1").isValid());
    const QString ours = MakePicture(pictures.filePath(QStringLiteral("program/Morvanta.bmp")));
    const QString kept = backend.KeepUserSettings({}, ours);
    // Monitor 0 below is the one whose backdrop the background comes from.
    const QString adoptedBackdrop = QJsonDocument::fromJson(kept.toUtf8()).object().value("shown").toString();
    const int first = adoptedBackdrop == backdropOf(0, 0) ? 0 : 1;
    ASSERT_EQ(adoptedBackdrop, backdropOf(first, 0));
    auto backdrop = [&](int monitor, int workspace) { return backdropOf(monitor == 0 ? first : 1 - first, workspace); };
    ASSERT_TRUE(backend.SetDesktopColor(0x996633)) << backend.ErrorString().toStdString();
    ASSERT_TRUE(backend.SetWallpapers(ours, {}, WallpaperStyle::Tile, true)) << backend.ErrorString().toStdString();
    const QString recorded = backend.KeepUserSettings(kept, ours);
    ASSERT_EQ(XfGet(backdrop(1, 0) + "image-style").toInt(), 6);

    const QString mine = MakePicture(pictures.filePath(QStringLiteral("mine.png")), Qt::red);
    XfSet(backdrop(1, 0) + "last-image", mine);
    XfSet(backdrop(0, 1) + "image-style", 1);
    auto keptOf = [](const QString& record, const QString& backdrop) {
        return QJsonDocument::fromJson(record.toUtf8()).object().value("backdrops").toObject().value(backdrop).toObject();
    };
    const QString now = backend.KeepUserSettings(recorded, ours);
    EXPECT_EQ(keptOf(now, backdrop(1, 0)).value("last-image").toString(), mine);
    EXPECT_EQ(keptOf(now, backdrop(1, 0)).value("image-style").toInt(), 5);
    EXPECT_TRUE(keptOf(now, backdrop(1, 0)).value("rgba1").isNull());
    EXPECT_EQ(keptOf(now, backdrop(0, 1)).value("last-image").toString(), shapes);
    EXPECT_EQ(keptOf(now, backdrop(0, 1)).value("image-style").toInt(), 1);
    EXPECT_EQ(keptOf(now, backdrop(0, 0)), keptOf(kept, backdrop(0, 0)));
    // A later run, from the record alone, where our picture is still up.
    XfceWallpaperBackend later;
    EXPECT_EQ(keptOf(later.KeepUserSettings(recorded, ours), backdrop(0, 1)), keptOf(now, backdrop(0, 1)));
    // Also where the user has chosen a picture since (a killed run's style
    // still behind it): that style is ours, not the user's.
    EXPECT_EQ(keptOf(later.KeepUserSettings(recorded, ours), backdrop(1, 0)), keptOf(now, backdrop(1, 0)));

    // The marks of the user's settings follow the change; those of the
    // adopted workspace only a change there.
    const WallpaperBackend::UserSettingsMarks before = backend.UserSettingsNow(recorded, ours);
    XfSet(backdrop(1, 1) + "image-style", 4);
    const WallpaperBackend::UserSettingsMarks after = backend.UserSettingsNow(recorded, ours);
    EXPECT_NE(after.all, before.all);
    EXPECT_EQ(after.background, before.background);

    // The background is still the adopted one: every backdrop goes back at
    // once, each change of the user's stays.
    const WallpaperBackend::UserBackground adopted{shapes, WallpaperStyle::Fill, clBlack};
    ASSERT_TRUE(backend.GiveBackInsteadOfBackground(now, ours, adopted)) << backend.ErrorString().toStdString();
    const struct
    {
        int monitor, workspace;
        QString picture;
        int style;
    } expected[] = {{0, 0, shapes, 5}, {1, 0, mine, 5}, {0, 1, shapes, 1}, {1, 1, shapes, 4}};
    for (const auto& e : expected) {
        SCOPED_TRACE(backdrop(e.monitor, e.workspace).toStdString());
        EXPECT_EQ(XfGet(backdrop(e.monitor, e.workspace) + "last-image").toString(), e.picture);
        EXPECT_EQ(XfGet(backdrop(e.monitor, e.workspace) + "image-style").toInt(), e.style);
        EXPECT_EQ(XfGet(backdrop(e.monitor, e.workspace) + "color-style").toInt(), 0);
        EXPECT_FALSE(XfGet(backdrop(e.monitor, e.workspace) + "rgba1").isValid());
    }
    EXPECT_TRUE(QDir(QFileInfo(ours).path()).entryList({QStringLiteral("Morvanta-*")}, QDir::Files).isEmpty());
    // Another background chosen in the options is not given back at once.
    EXPECT_FALSE(backend.GiveBackInsteadOfBackground(now, ours, {mine, WallpaperStyle::Center, clBlack}));
}

// Without its settings daemon every call fails, and none is asked for: a
// daemon the bus started would keep its files in the real home folder.
TEST(XfceBackendAlone, WithoutTheSettingsDaemonEveryCallFailsAndNoneIsStarted)
{
    const QString xfconf = QStringLiteral("org.xfce.Xfconf");
    ASSERT_TRUE(WaitForBusName(xfconf, 5000, false));
    XfceWallpaperBackend backend;
    QTemporaryDir dir;
    const QString picture = MakePicture(dir.filePath(QStringLiteral("p.png")));
    EXPECT_FALSE(backend.SetWallpaper(picture, WallpaperStyle::Fill));
    EXPECT_TRUE(backend.ErrorString().contains(QStringLiteral("xfconf"))) << backend.ErrorString().toStdString();
    EXPECT_FALSE(backend.SetDesktopColor(clRed));
    EXPECT_EQ(backend.CurrentWallpaper(), QString());
    EXPECT_FALSE(backend.IsOurWallpaper(picture));
    EXPECT_EQ(backend.DesktopColor(), clBlack);
    EXPECT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(xfconf).value());
}

// The wait at the end of every test program and of the sanitizer builds of
// the program finds Qt's D-Bus thread by its name: a Qt that named it
// otherwise would turn that wait into nothing.
TEST(QtDbusThread, IsFoundByTheNameTheExitWaitLooksFor)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    EXPECT_TRUE(QtDbusThreadRunning());
}

// ---------------------------------------------------------------- KDE Plasma

TEST(PlasmaConfiguration, TheFirstScreensDesktopIsReadFromTheFixture)
{
    const PlasmaDesktopWallpaper w = ReadPlasmaDesktopWallpaper(Fixture);
    ASSERT_TRUE(w.found);
    // Not the panel on screen 0, not the desktop of screen 1, not the later
    // desktop of another activity; the escapes of KConfig resolved.
    EXPECT_EQ(w.plugin, QStringLiteral("org.kde.image"));
    EXPECT_EQ(w.image, QStringLiteral("file:///srv/pictures/Lake at dusk.jpg"));
    EXPECT_EQ(w.fillMode, 6);
    EXPECT_EQ(w.color, QStringLiteral("30,60,90"));
    EXPECT_EQ(PlasmaImageFile(w.image), QStringLiteral("/srv/pictures/Lake at dusk.jpg"));

    EXPECT_FALSE(ReadPlasmaDesktopWallpaper(QStringLiteral("/nonexistent/appletsrc")).found);
    QTemporaryDir dir;
    const QString panelsOnly = dir.filePath(QStringLiteral("appletsrc"));
    ASSERT_TRUE(testsupport::writeFile(panelsOnly, "[Containments][2]\nformfactor=2\nlastScreen=0\nlocation=4\n"
                                                   "plugin=org.kde.panel\nwallpaperplugin=org.kde.image\n"));
    EXPECT_FALSE(ReadPlasmaDesktopWallpaper(panelsOnly).found);
    // No desktop on the first screen: the lowest-numbered; no FillMode: Plasma's default.
    ASSERT_TRUE(testsupport::writeFile(panelsOnly, "[Containments][12]\nlastScreen=2\nwallpaperplugin=org.kde.image\n"
                                                   "[Containments][12][Wallpaper][org.kde.image][General]\n"
                                                   "Image=/srv/b.png\n"
                                                   "[Containments][5]\nlastScreen=1\nwallpaperplugin=org.kde.color\n"
                                                   "[Containments][5][Wallpaper][org.kde.color][General]\n"
                                                   "Color=#102030\n"));
    const PlasmaDesktopWallpaper colour = ReadPlasmaDesktopWallpaper(panelsOnly);
    ASSERT_TRUE(colour.found);
    EXPECT_EQ(colour.plugin, QStringLiteral("org.kde.color"));
    EXPECT_EQ(colour.color, QStringLiteral("#102030"));
    EXPECT_EQ(colour.fillMode, 2);
}

// Every desktop with the screen it was last on; panels are none of them.
TEST(PlasmaConfiguration, EveryDesktopIsReadWithItsScreen)
{
    const QList<PlasmaDesktop> desktops = ReadPlasmaDesktops(Fixture);
    ASSERT_EQ(desktops.size(), 3);
    const struct
    {
        int id;
        int screen;
        QString image;
        int fillMode;
    } expected[] = {
        {1, 1, "file:///srv/pictures/second screen.png", 1},
        {7, 0, "file:///srv/pictures/Lake at dusk.jpg", 6},
        {9, 0, "file:///srv/pictures/other activity.png", 2},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(desktops[i].id, expected[i].id);
        EXPECT_EQ(desktops[i].screen, expected[i].screen);
        EXPECT_EQ(desktops[i].wallpaper.image, expected[i].image);
        EXPECT_EQ(desktops[i].wallpaper.fillMode, expected[i].fillMode);
    }
    EXPECT_EQ(desktops[0].activity, desktops[1].activity);
    EXPECT_NE(desktops[2].activity, desktops[1].activity);
    EXPECT_TRUE(ReadPlasmaDesktops(QStringLiteral("/nonexistent/appletsrc")).isEmpty());
}

// Plasma numbers its screens itself: the shell's own word on where a screen
// lies comes first, then the connector plasmashellrc names, then screen 0 on
// the primary monitor and the others in order.
TEST(PlasmaConfiguration, ScreenNumbersFindTheirMonitors)
{
    QTemporaryDir dir;
    const QString rc = dir.filePath(QStringLiteral("plasmashellrc"));
    const QRect left(0, 0, 1600, 900), right(1600, 0, 1280, 960);
    const QList<MonitorInfo> monitors{{left, left, false, QStringLiteral("DP-1")},
                                      {right, right, true, QStringLiteral("HDMI-1")}};
    const struct
    {
        const char* why;
        QList<int> screens;
        QMap<int, QRect> said;
        QByteArray connectors;
        QMap<int, QRect> placed;
    } table[] = {
        {"nothing known: screen 0 on the primary", {0, 1}, {}, "", {{0, right}, {1, left}}},
        {"the connectors", {0, 1}, {}, "0=DP-1\n1=HDMI-1\n", {{0, left}, {1, right}}},
        {"the shell before the connectors", {0, 1}, {{0, right}, {1, left}}, "0=DP-1\n1=HDMI-1\n", {{0, right}, {1, left}}},
        {"a scaled geometry matches none: the connectors", {0, 1}, {{0, QRect(0, 0, 800, 450)}}, "0=DP-1\n",
         {{0, left}, {1, right}}},
        {"an unplugged connector: the order", {0, 1}, {}, "0=DVI-9\n1=DP-1\n", {{0, right}, {1, left}}},
        {"more screens than monitors", {2, 0, 1, 1}, {}, "", {{0, right}, {1, left}}},
        {"one screen", {1}, {}, "", {{1, left}}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.why);
        ASSERT_TRUE(testsupport::writeFile(rc, "[ScreenConnectors]\n" + row.connectors));
        EXPECT_EQ(PlasmaScreenGeometries(row.screens, row.said, rc, monitors), row.placed);
    }
}

TEST(PlasmaConfiguration, ImageValuesNameTheirPictures)
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Next"));
    for (const char* name : {"1280x800.png", "3840x2160.png", "1920x1080.jpg", "screenshot.png"})
        MakePicture(package + QStringLiteral("/contents/images/") + QString::fromLatin1(name));
    QDir().mkpath(dir.filePath(QStringLiteral("Empty/contents/images")));
    const struct
    {
        QString image;
        QString file;
    } table[] = {
        {"file:///srv/a%20b.png", "/srv/a b.png"},
        {"file:///srv/a b.png", "/srv/a b.png"},
        {"/srv/plain.jpg", "/srv/plain.jpg"},
        {QUrl::fromLocalFile(package).toString(), package + "/contents/images/3840x2160.png"},
        {package + "/", package + "/contents/images/3840x2160.png"},
        {dir.filePath("Empty"), ""},
        {"relative/picture.png", ""},
        {"https://example.org/picture.png", ""},
        {"", ""},
    };
    for (const auto& row : table) EXPECT_EQ(PlasmaImageFile(row.image), row.file) << row.image.toStdString();
}

// A desktop whose picture plugin names no picture shows the look-and-feel
// package's default wallpaper: found through kdeglobals and the data folders
// as Plasma's packages lay them out, the user's folders before the system's.
TEST(PlasmaConfiguration, WithoutAnImageTheLookAndFeelsDefaultIsShown)
{
    QTemporaryDir dir;
    const QString user = dir.filePath(QStringLiteral("user")), system = dir.filePath(QStringLiteral("system"));
    const QString config = dir.filePath(QStringLiteral("config")), systemConfig = dir.filePath(QStringLiteral("xdg"));
    const struct
    {
        const char* name;
        const char* value;
    } variables[] = {{"XDG_DATA_HOME", "user"}, {"XDG_DATA_DIRS", "system"}, {"XDG_CONFIG_HOME", "config"},
                     {"XDG_CONFIG_DIRS", "xdg"}};
    QList<QByteArray> old;
    for (const auto& v : variables) {
        old << qgetenv(v.name);
        qputenv(v.name, dir.filePath(QString::fromLatin1(v.value)).toUtf8());
    }
    auto write = [](const QString& path, const QByteArray& text) { ASSERT_TRUE(testsupport::writeFile(path, text)); };
    const QString lookAndFeel = QStringLiteral("/plasma/look-and-feel/");
    write(system + lookAndFeel + "org.kde.breeze.desktop/contents/defaults",
          "[kdeglobals][KDE]\nwidgetStyle=Breeze\n\n[Wallpaper]\nImage=Next\n");
    for (const char* name : {"1280x800.png", "3840x2160.png"})
        MakePicture(system + "/wallpapers/Next/contents/images/" + name);
    PlasmaWallpaperBackend backend(config + "/" + PlasmaAppletsFileName);
    write(config + "/" + PlasmaAppletsFileName,
          "[Containments][1]\nformfactor=0\nlastScreen=0\nlocation=0\nwallpaperplugin=org.kde.image\n");

    // Breeze's default, from the system's folders.
    const QString next = system + "/wallpapers/Next/contents/images/3840x2160.png";
    EXPECT_EQ(PlasmaDefaultImageFile(), next);
    EXPECT_EQ(backend.CurrentWallpaper(), next);
    EXPECT_FALSE(backend.IsOurWallpaper(next));
    // A package of the same name in the user's folder comes first.
    MakePicture(user + "/wallpapers/Next/contents/images/1920x1080.png");
    EXPECT_EQ(PlasmaDefaultImageFile(), user + "/wallpapers/Next/contents/images/1920x1080.png");
    // Another look and feel, named in the system's kdeglobals, gives a path.
    write(systemConfig + "/kdeglobals", "[KDE]\nLookAndFeelPackage=org.example.dusk\n");
    write(system + lookAndFeel + "org.example.dusk/contents/defaults", "[Wallpaper]\nImage=/srv/dusk.jpg\n");
    EXPECT_EQ(PlasmaDefaultImageFile(), "/srv/dusk.jpg");
    // The user's kdeglobals wins; a package without defaults gives nothing.
    write(config + "/kdeglobals", "[KDE]\nLookAndFeelPackage=org.example.bare\n");
    EXPECT_EQ(PlasmaDefaultImageFile(), QString());
    // A picture the desktop names is shown, not the default.
    write(config + "/" + PlasmaAppletsFileName,
          "[Containments][1]\nformfactor=0\nlastScreen=0\nlocation=0\nwallpaperplugin=org.kde.image\n"
          "[Containments][1][Wallpaper][org.kde.image][General]\nImage=file:///srv/own.png\n");
    EXPECT_EQ(PlasmaWallpaperBackend(config + "/" + PlasmaAppletsFileName).CurrentWallpaper(), "/srv/own.png");

    for (qsizetype i = 0; i < old.size(); ++i) qputenv(variables[i].name, old[i]);
}

TEST(PlasmaConfiguration, FillModesBothWays)
{
    const struct
    {
        WallpaperStyle style;
        int mode;
    } table[] = {{WallpaperStyle::Stretch, 0}, {WallpaperStyle::Fit, 1}, {WallpaperStyle::Fill, 2},
                 {WallpaperStyle::Tile, 3},    {WallpaperStyle::Center, 6}};
    for (const auto& row : table) {
        EXPECT_EQ(PlasmaFillMode(row.style), row.mode);
        EXPECT_EQ(StyleForPlasmaFillMode(row.mode), row.style);
    }
    EXPECT_EQ(StyleForPlasmaFillMode(4), WallpaperStyle::Tile);
    EXPECT_EQ(StyleForPlasmaFillMode(5), WallpaperStyle::Tile);
    EXPECT_EQ(StyleForPlasmaFillMode(9), WallpaperStyle::Stretch);
}

// Whatever a file name holds stays one string of the script: a JSON reader
// (JSON's strings are JavaScript's) gets the text back.
TEST(PlasmaScripts, FileNamesStayOneString)
{
    const QString texts[] = {
        QStringLiteral("/srv/plain.png"),
        QStringLiteral("/srv/\"); desktops()[0].wallpaperPlugin = (\"x"),
        QStringLiteral("C:\\\\share\\\\a.png"),
        QStringLiteral("/srv/line\nbreak\r\ttab.png"),
        QString::fromUtf16(u"/srv/sep\u2028par\u2029end \u00d6l %1 %25.png"),
        QStringLiteral("/srv/\x01\x1f\x7f.png"),
    };
    for (const QString& text : texts) {
        const QString literal = JavaScriptString(text);
        QJsonParseError error;
        const QJsonDocument parsed = QJsonDocument::fromJson(("[" + literal + "]").toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << literal.toStdString();
        EXPECT_EQ(parsed.array().at(0).toString(), text);
        EXPECT_FALSE(literal.contains(QChar(0x2028)) || literal.contains(QLatin1Char('\n')));
        // The script carries it once, untouched by any formatting.
        const QString script = PlasmaWallpaperScript(text, 3);
        EXPECT_EQ(script.count(literal), 1) << script.toStdString();
        EXPECT_TRUE(script.contains(QStringLiteral("d.writeConfig(\"FillMode\", 3);"))) << script.toStdString();
    }
}

// Each screen its own URL: the screens' table is one JSON object, and a
// desktop on a screen it does not name shows the whole picture.
TEST(PlasmaScripts, EachScreenGetsItsOwnUrl)
{
    const QString whole = QStringLiteral("file:///srv/Morvanta.bmp");
    const QMap<int, QString> screens{{0, QStringLiteral("file:///srv/Morvanta-screen0.bmp")},
                                     {1, QStringLiteral("file:///srv/\"quoted\" screen1.bmp")}};
    const QString script = PlasmaWallpaperScript(whole, 0, screens);
    const qsizetype from = script.indexOf(QStringLiteral("var screens = ")) + 14;
    const qsizetype to = script.indexOf(QStringLiteral(";\n"), from);
    ASSERT_GT(from, 13) << script.toStdString();
    QJsonParseError error;
    const QJsonObject table = QJsonDocument::fromJson(script.mid(from, to - from).toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << script.toStdString();
    EXPECT_EQ(table.value(QStringLiteral("0")).toString(), screens[0]);
    EXPECT_EQ(table.value(QStringLiteral("1")).toString(), screens[1]);
    EXPECT_EQ(table.size(), 2);
    EXPECT_TRUE(script.contains(QStringLiteral("var url = screens[String(d.screen)];\n    if (url === undefined) url = ") +
                                JavaScriptString(whole)))
        << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("d.writeConfig(\"Image\", url);"))) << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("d.writeConfig(\"FillMode\", 0);")));
}

class PlasmaBackend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.ok());
        ASSERT_TRUE(WaitForBusName(QString::fromLatin1(PlasmaShellService), 5000));
        ASSERT_TRUE(QFile::copy(Fixture, appletsrc));
        QFile::setPermissions(appletsrc, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Plasma writes its configuration anew; the time stamp moves on.
    void plasmaWrites(const QByteArray& imageLine)
    {
        QByteArray text = testsupport::readFile(Fixture);
        text.replace("Image[$e]=file:///srv/pictures/Lake\\sat\\x20dusk.jpg", imageLine);
        QThread::msleep(20);
        ASSERT_TRUE(testsupport::writeFile(appletsrc, text));
    }

    FakePlasmaShell shell;
    QTemporaryDir dir;
    QString appletsrc = dir.filePath(QString::fromLatin1(PlasmaAppletsFileName));
    PlasmaWallpaperBackend backend{appletsrc};
};

TEST_F(PlasmaBackend, ReadsThePictureAndSetsEveryDesktopByScript)
{
    EXPECT_EQ(backend.CurrentWallpaper(), QStringLiteral("/srv/pictures/Lake at dusk.jpg"));
    EXPECT_EQ(backend.CurrentStyle(), WallpaperStyle::Center);
    EXPECT_EQ(backend.DesktopColor(), RGBColor(30, 60, 90));

    const QString ours = MakePicture(dir.filePath(QStringLiteral("Morvanta.bmp")));
    EXPECT_FALSE(backend.IsOurWallpaper(ours));
    ASSERT_TRUE(backend.SetWallpaper(ours, WallpaperStyle::Tile, true)) << backend.ErrorString().toStdString();
    ASSERT_EQ(shell.scripts().size(), 1);
    const QString script = shell.scripts().constFirst();
    const QString url = QUrl::fromLocalFile(ours).toString();
    EXPECT_TRUE(script.contains(QStringLiteral("desktops()")));
    EXPECT_TRUE(script.contains(QStringLiteral("d.wallpaperPlugin = \"org.kde.image\";")));
    EXPECT_TRUE(script.contains(QStringLiteral("d.writeConfig(\"Image\", \"\");\n    d.writeConfig(\"Image\", ") +
                                JavaScriptString(url)))
        << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("d.writeConfig(\"FillMode\", 3);")));

    // Plasma has not written its file yet: what we set is what shows.
    EXPECT_TRUE(backend.IsOurWallpaper(ours));
    EXPECT_EQ(backend.CurrentWallpaper(), ours);
    EXPECT_EQ(backend.CurrentStyle(), WallpaperStyle::Tile);
    // Another run of the program knows it only from the file.
    EXPECT_FALSE(PlasmaWallpaperBackend(appletsrc).IsOurWallpaper(ours));
    plasmaWrites("Image=" + url.toUtf8() + "\nFillMode=3");
    EXPECT_TRUE(PlasmaWallpaperBackend(appletsrc).IsOurWallpaper(ours));
    EXPECT_TRUE(backend.IsOurWallpaper(ours));

    // The user chooses another picture in Plasma's settings: foreign.
    plasmaWrites("Image=file:///srv/pictures/new.png");
    EXPECT_FALSE(backend.IsOurWallpaper(ours));
    EXPECT_EQ(backend.CurrentWallpaper(), QStringLiteral("/srv/pictures/new.png"));

    // No picture: every desktop shows its colour.
    shell.clear();
    ASSERT_TRUE(backend.SetWallpaper(QString(), WallpaperStyle::Stretch));
    ASSERT_EQ(shell.scripts().size(), 1);
    EXPECT_TRUE(shell.scripts().constFirst().contains(QStringLiteral("d.wallpaperPlugin = \"org.kde.color\";")));
    EXPECT_FALSE(shell.scripts().constFirst().contains(QStringLiteral("Image")));
    EXPECT_EQ(backend.CurrentWallpaper(), QString());

    // A missing picture sends nothing.
    shell.clear();
    EXPECT_FALSE(backend.SetWallpaper(dir.filePath(QStringLiteral("gone.png")), WallpaperStyle::Fit));
    EXPECT_TRUE(shell.scripts().isEmpty());
}

// Each desktop's own settings are kept by its containment number before ours
// goes up, and given back where a desktop still shows ours: the first
// screen's only while the background is still its picture, style and colour;
// a desktop the user has changed since keeps the change.
TEST_F(PlasmaBackend, EachDesktopsOwnSettingsAreKeptAndGivenBack)
{
    const QString ours = MakePicture(dir.filePath(QStringLiteral("Morvanta.bmp")));
    const QString kept = backend.KeepUserSettings(QString(), ours);
    const QJsonObject record = QJsonDocument::fromJson(kept.toUtf8()).object();
    EXPECT_EQ(record.value(QStringLiteral("shown")).toString(), QStringLiteral("7"));
    const QJsonObject desktops = record.value(QStringLiteral("desktops")).toObject();
    EXPECT_EQ(desktops.keys(), (QStringList{"1", "7", "9"}));
    const QJsonObject second = desktops.value(QStringLiteral("1")).toObject();
    EXPECT_EQ(second.value(QStringLiteral("image")).toString(), QStringLiteral("file:///srv/pictures/second screen.png"));
    EXPECT_EQ(second.value(QStringLiteral("fillMode")).toInt(), 1);
    EXPECT_EQ(second.value(QStringLiteral("screen")).toInt(), 1);

    // Ours up, as a killed run left it: what was kept stays kept.
    ASSERT_TRUE(backend.SetWallpaper(ours, WallpaperStyle::Stretch));
    EXPECT_EQ(backend.KeepUserSettings(kept, ours), kept);

    // The exit with the first screen's own picture, style and colour as the
    // background: every desktop gets its own back, the colour as Plasma
    // takes it.
    const WallpaperBackend::UserBackground same{QStringLiteral("/srv/pictures/Lake at dusk.jpg"), WallpaperStyle::Center,
                                                RGBColor(30, 60, 90)};
    shell.clear();
    ASSERT_TRUE(backend.GiveBackUserSettings(kept, ours, same)) << backend.ErrorString().toStdString();
    ASSERT_EQ(shell.scripts().size(), 1);
    const QString script = shell.scripts().constFirst();
    for (const char* id : {"1", "7", "9"})
        EXPECT_TRUE(script.contains(QStringLiteral("if (d.id == %1) {").arg(QString::fromLatin1(id)))) << id;
    EXPECT_TRUE(script.contains(QStringLiteral("d.writeConfig(\"Color\", \"#1e3c5a\");"))) << script.toStdString();
    EXPECT_EQ(backend.CurrentWallpaper(), QStringLiteral("/srv/pictures/Lake at dusk.jpg"));
    EXPECT_EQ(backend.CurrentStyle(), WallpaperStyle::Center);
    // Nothing is left to give back.
    shell.clear();
    ASSERT_TRUE(backend.GiveBackUserSettings(kept, ours, same));
    EXPECT_TRUE(shell.scripts().isEmpty());

    // Ours up again; meanwhile the user gives the other activity's desktop
    // a picture in Plasma, and the options hold another background.
    const QByteArray url = QUrl::fromLocalFile(ours).toString().toUtf8();
    QByteArray text = testsupport::readFile(Fixture);
    text.replace("Image[$e]=file:///srv/pictures/Lake\\sat\\x20dusk.jpg", "Image=" + url);
    text.replace("Image=file:///srv/pictures/second screen.png", "Image=" + url);
    text.replace("Image=file:///srv/pictures/other activity.png", "Image=file:///srv/pictures/chosen later.png");
    QThread::msleep(20);
    ASSERT_TRUE(testsupport::writeFile(appletsrc, text));
    shell.clear();
    const WallpaperBackend::UserBackground other{QStringLiteral("/srv/pictures/other.png"), WallpaperStyle::Fill, clBlack};
    ASSERT_TRUE(backend.GiveBackUserSettings(kept, ours, other));
    ASSERT_EQ(shell.scripts().size(), 1);
    const QString some = shell.scripts().constFirst();
    EXPECT_TRUE(some.contains(QStringLiteral("if (d.id == 1) {"))) << some.toStdString();
    EXPECT_FALSE(some.contains(QStringLiteral("d.id == 7"))) << some.toStdString();
    EXPECT_FALSE(some.contains(QStringLiteral("d.id == 9"))) << some.toStdString();
}

// Our bitmap goes up under numbered names of its own: the shell never has a
// picture it shows or still loads rewritten under it. The name shown before
// a change stays until the next one.
TEST_F(PlasmaBackend, OursGoesUpUnderANewNameForNewPixels)
{
    const QString ours = MakePicture(dir.filePath(QStringLiteral("Morvanta.bmp")));
    ASSERT_TRUE(backend.SetWallpapers(ours, {}, WallpaperStyle::Stretch, false)) << backend.ErrorString().toStdString();
    const QString first = backend.CurrentWallpaper();
    EXPECT_TRUE(IsNumberedCopy(first, ours)) << first.toStdString();
    EXPECT_TRUE(shell.scripts().constLast().contains(JavaScriptString(QUrl::fromLocalFile(first).toString())));
    EXPECT_TRUE(backend.IsOurWallpaper(ours));

    // The same pixels keep their name.
    ASSERT_TRUE(backend.SetWallpapers(ours, {}, WallpaperStyle::Stretch, false));
    EXPECT_EQ(backend.CurrentWallpaper(), first);

    // New pixels go up under a new name; ours itself is never shown.
    MakePicture(ours, Qt::green);
    ASSERT_TRUE(backend.SetWallpapers(ours, {}, WallpaperStyle::Stretch, false));
    const QString second = backend.CurrentWallpaper();
    EXPECT_NE(second, first);
    EXPECT_TRUE(IsNumberedCopy(second, ours)) << second.toStdString();
    EXPECT_TRUE(QFileInfo::exists(first));
    MakePicture(ours, Qt::blue);
    ASSERT_TRUE(backend.SetWallpapers(ours, {}, WallpaperStyle::Stretch, false));
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(second));
    for (const QString& script : shell.scripts())
        EXPECT_FALSE(script.contains(JavaScriptString(QUrl::fromLocalFile(ours).toString()))) << script.toStdString();

    // The user's picture back: none of our names is left, ours stays.
    ASSERT_TRUE(backend.SetWallpaper(MakePicture(dir.filePath(QStringLiteral("mine.png"))), WallpaperStyle::Fill));
    backend.RemoveUnshownOwnFiles(ours);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("Morvanta-*")}, QDir::Files), QStringList());
    EXPECT_TRUE(QFileInfo::exists(ours));
}

// A screen's bitmap beside ours goes once no desktop shows it; other files
// stay, whatever their names.
TEST_F(PlasmaBackend, ScreensBitmapsGoWhenNoDesktopShowsThem)
{
    const QString ours = dir.filePath(QStringLiteral("Morvanta.bmp"));
    const QString shown = MakePicture(PlasmaScreenWallpaper(ours, 1)), unshown = MakePicture(PlasmaScreenWallpaper(ours, 0));
    const QString others[] = {MakePicture(dir.filePath(QStringLiteral("Morvanta-screenX.bmp"))),
                              MakePicture(dir.filePath(QStringLiteral("Wallpaper-screen0.bmp"))),
                              MakePicture(dir.filePath(QStringLiteral("Morvanta-screen2.png")))};
    EXPECT_EQ(QFileInfo(unshown).fileName(), QStringLiteral("Morvanta-screen0.bmp"));
    QByteArray text = testsupport::readFile(Fixture);
    text.replace("Image=file:///srv/pictures/second screen.png", "Image=" + QUrl::fromLocalFile(shown).toString().toUtf8());
    ASSERT_TRUE(testsupport::writeFile(appletsrc, text));
    PlasmaWallpaperBackend(appletsrc).RemoveUnshownOwnFiles(ours);
    EXPECT_TRUE(QFileInfo::exists(shown));
    EXPECT_FALSE(QFileInfo::exists(unshown));
    for (const QString& other : others) EXPECT_TRUE(QFileInfo::exists(other)) << other.toStdString();
}

// The running shell is found where Plasma puts it on the bus: a KDE session
// gets this backend, and without the shell the root window.
TEST_F(PlasmaBackend, ASessionWithTheShellRunningChoosesIt)
{
    const QByteArray old = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    EXPECT_EQ(ChooseWallpaperBackend(CurrentDesktopSession()).kind, WallpaperBackendKind::KdePlasma);
    qputenv("XDG_CURRENT_DESKTOP", "XFCE");
    EXPECT_EQ(ChooseWallpaperBackend(CurrentDesktopSession()).kind, WallpaperBackendKind::X11RootPixmap);
    qputenv("XDG_CURRENT_DESKTOP", old);
}

TEST_F(PlasmaBackend, ColourForEveryDesktopAndBothPlugins)
{
    ASSERT_TRUE(backend.SetDesktopColor(0x996633)); // $BBGGRR
    ASSERT_EQ(shell.scripts().size(), 1);
    const QString script = shell.scripts().constFirst();
    for (const char* plugin : {"org.kde.image", "org.kde.color"})
        EXPECT_TRUE(script.contains(QStringLiteral("d.currentConfigGroup = [\"Wallpaper\", \"%1\", \"General\"];\n"
                                                   "    d.writeConfig(\"Color\", \"#336699\");")
                                        .arg(QString::fromLatin1(plugin))))
            << script.toStdString();
    EXPECT_EQ(backend.DesktopColor(), 0x996633);
    // The picture set before stays what shows.
    EXPECT_EQ(backend.CurrentWallpaper(), QStringLiteral("/srv/pictures/Lake at dusk.jpg"));
}

TEST_F(PlasmaBackend, ARefusingShellIsAFailure)
{
    const QString picture = MakePicture(dir.filePath(QStringLiteral("p.png")));
    shell.refuseWith(QStringLiteral("Widgets are locked"));
    EXPECT_FALSE(backend.SetWallpaper(picture, WallpaperStyle::Fill));
    EXPECT_TRUE(backend.ErrorString().contains(QStringLiteral("Widgets are locked"))) << backend.ErrorString().toStdString();
    EXPECT_FALSE(backend.SetDesktopColor(clRed));
    EXPECT_FALSE(backend.IsOurWallpaper(picture));
    EXPECT_EQ(backend.CurrentWallpaper(), QStringLiteral("/srv/pictures/Lake at dusk.jpg"));
}

TEST(PlasmaBackendAlone, WithoutTheShellEveryChangeFails)
{
    QTemporaryDir dir;
    const QString picture = MakePicture(dir.filePath(QStringLiteral("p.png")));
    PlasmaWallpaperBackend backend(dir.filePath(QStringLiteral("none-appletsrc")));
    EXPECT_FALSE(backend.SetWallpaper(picture, WallpaperStyle::Fill));
    EXPECT_FALSE(backend.ErrorString().isEmpty());
    EXPECT_FALSE(backend.IsOurWallpaper(picture));
    EXPECT_EQ(backend.CurrentWallpaper(), QString());
    EXPECT_EQ(backend.DesktopColor(), clBlack);
    const QByteArray old = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    EXPECT_EQ(ChooseWallpaperBackend(CurrentDesktopSession()).kind, WallpaperBackendKind::X11RootPixmap);
    qputenv("XDG_CURRENT_DESKTOP", old);
}

} // namespace
