// Which wallpaper backend a session gets, as one table of sessions: the
// desktop XDG_CURRENT_DESKTOP names, the GSettings schemas installed, the
// programs that own their bus names and whether a desktop window is shown.
// A desktop is reached only by its own name and its own service together;
// a desktop that paints its own background and is reached by none is told.
#include "platform/desktop/WallpaperBackend.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(WallpaperBackendChoice, ATableOfSessions)
{
    using K = WallpaperBackendKind;
    const QString gnome = WallpaperSchemaId(K::GSettingsGnome);
    const QString cinnamon = WallpaperSchemaId(K::GSettingsCinnamon);
    const QString mate = WallpaperSchemaId(K::GSettingsMate);
    const QStringList everything{gnome, cinnamon, mate};
    const QString xfdesktop = QString::fromLatin1(XfceDesktopBusName);
    const QString plasma = QStringLiteral("org.kde.plasmashell"); // as Plasma documents it
    const QStringList both{xfdesktop, plasma};
    const struct
    {
        const char* desktop;
        QStringList installed; // schemas
        QStringList owned;     // bus names
        bool desktopWindow;
        K expected;
        bool notReached;
    } table[] = {
        {"GNOME", everything, {}, false, K::GSettingsGnome, false},
        {"gnome", everything, {}, false, K::GSettingsGnome, false},
        {"ubuntu:GNOME", everything, {}, false, K::GSettingsGnome, false},
        {"GNOME-Flashback:GNOME", everything, {}, false, K::GSettingsGnome, false},
        {"Unity", everything, {}, false, K::GSettingsGnome, false},
        {"Unity:Unity7:ubuntu", everything, {}, false, K::GSettingsGnome, false},
        {"X-Cinnamon", everything, {}, false, K::GSettingsCinnamon, false},
        {"Cinnamon", everything, {}, false, K::GSettingsCinnamon, false},
        {"MATE", everything, {}, false, K::GSettingsMate, false},
        {"mate", everything, {}, false, K::GSettingsMate, false},
        // a desktop that shows its own window is still reached through its settings
        {"GNOME", everything, {}, true, K::GSettingsGnome, false},
        {"MATE", everything, both, true, K::GSettingsMate, false},
        // Xfce and KDE Plasma while their painters run
        {"XFCE", {}, {xfdesktop}, true, K::Xfce, false},
        {"xfce", everything, both, true, K::Xfce, false},
        {"KDE", {}, {plasma}, true, K::KdePlasma, false},
        {"ubuntu:KDE", everything, {plasma}, true, K::KdePlasma, false},
        // ... and not otherwise: Xfce without xfdesktop shows the root window
        {"XFCE", everything, {}, false, K::X11RootPixmap, false},
        {"KDE", everything, {}, true, K::X11RootPixmap, true},
        {"XFCE", everything, {plasma}, true, K::X11RootPixmap, true},
        {"KDE", everything, {xfdesktop}, true, K::X11RootPixmap, true},
        // a running painter proves nothing without its desktop's name
        {"", everything, both, true, K::X11RootPixmap, true},
        {"LXQt", everything, both, true, K::X11RootPixmap, true},
        // desktops we have no backend for
        {"LXQt", everything, {}, true, K::X11RootPixmap, true},
        {"LXQt", everything, {}, false, K::X11RootPixmap, false},
        {"", everything, {}, false, K::X11RootPixmap, false},
        {"GNOMEish", everything, {}, false, K::X11RootPixmap, false},
        {"X-GNOME-Classic", everything, {}, false, K::X11RootPixmap, false},
        // schemas installed without their desktop prove nothing
        {"i3", everything, {}, false, K::X11RootPixmap, false},
        // the desktop named, its schema missing
        {"GNOME", {cinnamon, mate}, {}, false, K::X11RootPixmap, false},
        {"X-Cinnamon", {gnome}, {}, false, K::X11RootPixmap, false},
        {"MATE", {gnome, cinnamon}, {}, true, K::X11RootPixmap, true},
        // the next name in the list is tried
        {"MATE:GNOME", {gnome}, {}, false, K::GSettingsGnome, false},
        {"KDE:XFCE", {}, {xfdesktop}, true, K::Xfce, false},
    };
    for (const auto& row : table) {
        DesktopSession session;
        session.currentDesktop = QString::fromLatin1(row.desktop);
        session.schemaInstalled = [&](const QString& id) { return row.installed.contains(id); };
        session.busNameOwned = [&](const QString& name) { return row.owned.contains(name); };
        session.desktopWindowShown = row.desktopWindow;
        const WallpaperBackendChoice choice = ChooseWallpaperBackend(session);
        const std::string what = std::string(row.desktop) + " with " + row.installed.join(' ').toStdString() +
                                 " / " + row.owned.join(' ').toStdString() +
                                 (row.desktopWindow ? " and a desktop window" : "");
        EXPECT_EQ(choice.kind, row.expected) << what;
        EXPECT_EQ(choice.desktopNotReached, row.notReached) << what;
    }
}

TEST(WallpaperBackendChoice, TheDesktopIsNamedAsTheSessionNamesIt)
{
    const struct
    {
        const char* desktop;
        const char* name;
    } table[] = {{"LXQt", "LXQt"}, {"ubuntu:GNOME", "ubuntu:GNOME"}, {" LXQt ::", "LXQt"}, {"", ""}, {":", ""}};
    for (const auto& row : table) {
        DesktopSession session;
        session.currentDesktop = QString::fromLatin1(row.desktop);
        session.desktopWindowShown = true;
        EXPECT_EQ(ChooseWallpaperBackend(session).desktopName, QString::fromLatin1(row.name)) << row.desktop;
    }
    // A session without services to ask is only the root window's.
    DesktopSession bare;
    bare.currentDesktop = QStringLiteral("KDE");
    EXPECT_EQ(ChooseWallpaperBackend(bare).kind, WallpaperBackendKind::X11RootPixmap);
}

} // namespace
