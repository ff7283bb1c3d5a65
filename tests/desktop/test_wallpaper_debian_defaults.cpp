// The default backgrounds Debian gives the GSettings desktops, in their real
// schemas (GNOME's from gsettings-desktop-schemas, Cinnamon's from
// cinnamon-desktop-data, MATE's from mate-desktop-common; GIO's memory
// backend, never the user's settings): GNOME's background XML naming
// desktop-base's SVG in several sizes, and that SVG behind its name without
// an extension. On one and on two monitors the calendar is drawn on the
// picture with no message, the next start keeps the picture itself as the
// background, and "/uninstall" leaves exactly the settings the user had.
#include "WallpaperTestSupport.h"

#include "desktop/BackgroundPicture.h"
#include "desktop/DesktopCalendarStart.h"
#include "desktop/UninstallWallpaper.h"
#include "platform/desktop/GSettingsGlue.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cstdlib>
#include <map>

using namespace wallpapertest;

namespace {

// Before anything in the process can reach GSettings.
const bool SettingsInMemory = [] {
    setenv("GSETTINGS_BACKEND", "memory", 1);
    return true;
}();

const QString DebianXml = QStringLiteral("/usr/share/images/desktop-base/desktop-background.xml");
const QString DebianDefault = QStringLiteral("/usr/share/images/desktop-base/default");

struct DesktopDefault
{
    const char* name;
    WallpaperBackendKind kind;
    const char* package; // of its schema
    QString picture;     // the background it names
    std::map<std::string, std::string> settings;
};

std::string Uri(const QString& path) { return PictureUri(path); }

QList<DesktopDefault> Defaults()
{
    using K = WallpaperBackendKind;
    return {
        {"Gnome", K::GSettingsGnome, "gsettings-desktop-schemas", DebianXml,
         {{"picture-uri", Uri(DebianXml)},
          {"picture-uri-dark", "file:///usr/share/backgrounds/gnome/adwaita-d.webp"},
          {"picture-options", "zoom"},
          {"primary-color", "#023c88"},
          {"color-shading-type", "solid"}}},
        {"Cinnamon", K::GSettingsCinnamon, "cinnamon-desktop-data", DebianDefault,
         {{"picture-uri", Uri(DebianDefault)},
          {"picture-options", "zoom"},
          {"primary-color", "#000000"},
          {"color-shading-type", "solid"}}},
        {"Mate", K::GSettingsMate, "mate-desktop-common", DebianDefault,
         {{"picture-filename", DebianDefault.toStdString()},
          {"picture-options", "zoom"},
          {"primary-color", "#5891BC"},
          {"color-shading-type", "vertical-gradient"}}},
    };
}

class DebianDefaults : public WallpaperFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SettingsInMemory);
        if (!QFileInfo(DebianXml).isFile() || !QFileInfo(DebianDefault).isFile())
            GTEST_SKIP() << "desktop-base is not installed (scripts/install-deps installs it)";
        WallpaperFixture::SetUp();
    }
    void installBackend(WallpaperBackendKind kind)
    {
        desktop = nullptr;
        SetDesktopWallpaperBackend(CreateWallpaperBackend(kind));
    }
    // Puts the calendar up as a start does, checks it is drawn on the
    // picture, and ends as an exit does.
    void runOnce(const DesktopDefault& d)
    {
        installBackend(d.kind);
        WallpaperState() = {};
        SetUpDesktopCalendar();
        EXPECT_TRUE(values().BackgroundMode == bmPicture);
        EXPECT_EQ(values().BackgroundPicturePath, d.picture);
        EXPECT_EQ(savedText("BackgroundPicturePath"), d.picture);
        EXPECT_EQ(values().BackgroundPicturePosition.ItemIndex(), int(ppFillScreen));
        EXPECT_EQ(QDir(home.home()).entryList({"default*", "desktop-background*"}, QDir::Files), QStringList());
        // Outside the calendar the wallpaper shows the picture: Debian's
        // picture is no flat colour.
        const QImage file(ProgramWallpaperPath());
        ASSERT_FALSE(file.isNull());
        QImage background;
        RenderBackgroundPicture(background, d.picture, false, FindMonitor(true));
        QSet<QRgb> colours;
        for (const QPoint& p : {QPoint(2, 2), QPoint(400, 1000), QPoint(900, 40), QPoint(100, 500)}) {
            EXPECT_EQ(file.pixel(p), background.pixel(p)) << p.x() << "," << p.y();
            colours << file.pixel(p);
        }
        EXPECT_GT(colours.size(), 1) << "the calendar is drawn on a flat colour";
        for (const MessageAnswerer::Record& box : boxes.Shown()) ADD_FAILURE() << box.text.toStdString();
        DrawWallpaperWithoutCalendar();
    }
};

} // namespace

TEST_F(DebianDefaults, TheDesktopsDefaultIsDrawnAndComesBackExactlyAtUninstall)
{
    const QList<QList<MonitorInfo>> layouts{
        {Monitor(QRect(0, 0, 1920, 1080), true, QStringLiteral("primary"))},
        {Monitor(QRect(0, 0, 1920, 1080), true, QStringLiteral("primary")),
         Monitor(QRect(1920, 0, 1280, 1024), false, QStringLiteral("second"))}};
    for (const DesktopDefault& d : Defaults()) {
        SCOPED_TRACE(d.name);
        const std::string schema = WallpaperSchemaId(d.kind).toStdString();
        if (!gsettingsglue::SchemaInstalled(schema, {})) {
            ADD_FAILURE() << schema << " is not installed (Debian package " << d.package
                          << ", scripts/install-deps installs it)";
            continue;
        }
        for (const QList<MonitorInfo>& layout : layouts) {
            SCOPED_TRACE(layout.size() == 1 ? "one monitor" : "two monitors");
            monitors = layout;
            for (const auto& [key, value] : d.settings) GSettingsSet(schema, {}, key, value);
            // GNOME shows its light style's picture.
            if (d.kind == WallpaperBackendKind::GSettingsGnome)
                GSettingsSet("org.gnome.desktop.interface", {}, "color-scheme", "default");
            values().ChooseBackgroundMode(0);
            saveBackground();

            runOnce(d);
            // The next start takes the picture itself again, never a file of ours.
            runOnce(d);

            installBackend(d.kind);
            RestoreUserWallpaper();
            for (const auto& [key, value] : d.settings) EXPECT_EQ(GSettingsGet(schema, {}, key), value) << key;
            // Nothing of ours is left for the desktop to name.
            EXPECT_EQ(QDir(home.home()).entryList({"Morvanta-*", "Morvanta[DL]*"}, QDir::Files), QStringList());
        }
    }
}
