/*
 * Moves the main window's look, placement, view flags and side panel between the registry and a
 * TMainFrm, as matching load and save functions. Each load reads into locals that already hold the
 * defaults, lets the registry object go, and only then changes the window. Placement passes
 * through MainWindowPlacement, which works on plain values alone, and FitWindowToScreen then
 * corrects the result. Saves write from inside a lambda given to RunSettingsSaver. The view
 * functions finish by handing over to the grid column and side panel functions.
 */
#include "mainwindow/MainWindowSettings.h"

#include "app/helpers/WindowPlacement.h"
#include "app/settings/GridLayoutSettings.h"
#include "app/settings/RegistryFunctions.h"
#include "mainwindow/MainForm.h"
#include "platform/registry/Registry.h"
#include "platform/ui/LookAndFeel.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/Skins.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

// The window, view and side panel functions share this one key, so a value name must be unique
// across them: the window's width is "Width", the panel's is "BarWidth".
const QString kMainFormKey = QStringLiteral("MainForm");

// Returns false if the key can't be opened. Callers then skip their reads and carry on with the
// defaults already in their locals.
bool openForReading(TRegistry& reg, const QString& relative)
{
    reg.RootKey = HKEY_CURRENT_USER;
    return reg.OpenKey(ProductSubKey(relative), true);
}

// The fallback size covers the case where Qt reports no primary screen, so the placement
// arithmetic still has a usable desktop.
QSize virtualDesktopSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualSize() : QSize(1024, 768);
}

QRect primaryScreenRect()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

} // namespace

// The tests run in order and the first match wins: a stored corner of -5, 5000 on a desktop 1080
// high is centred, not moved to the left edge. Only the last path passes on the stored maximised
// flag; the two early returns leave it false.
TPlacement MainWindowPlacement(const TStoredPlacement& stored, const QRect& current, const QSize& virtualDesktop,
                               const QRect& primaryScreen)
{
    TPlacement result;
    if (stored.Width == 0 || stored.Height == 0 || stored.Left >= virtualDesktop.width() ||
        stored.Top >= virtualDesktop.height()) {
        // With a primary screen of 1920 x 1080 at 0, 0 and a window of 800 x 600, the corner
        // becomes (1920 - 800) / 2 = 560 and (1080 - 600) / 2 = 240. Adding the screen's own left
        // and top keeps this right when its origin isn't 0, 0.
        result.Geometry = QRect(primaryScreen.left() + (primaryScreen.width() - current.width()) / 2,
                                primaryScreen.top() + (primaryScreen.height() - current.height()) / 2,
                                current.width(), current.height());
        return result;
    }
    // A stored corner of -8, 50 with the window now at 100, 100 gives 0, 100: the stored 50 isn't
    // used. moveLeft and moveTop shift the rectangle without resizing it, where setLeft and setTop
    // would change its size.
    if (stored.Left < 0 || stored.Top < 0) {
        result.Geometry = current;
        if (stored.Left < 0) result.Geometry.moveLeft(0);
        if (stored.Top < 0) result.Geometry.moveTop(0);
        return result;
    }
    // A stored size larger than every screen together (or negative) only
    // comes from an outside edit; the window would be unusable.
    const int width = std::clamp(stored.Width, 1, std::max(1, virtualDesktop.width()));
    // std::clamp is undefined when the upper bound is below the lower, hence the inner std::max
    // for an empty desktop size. On a desktop 1080 high, a stored 5000 becomes 1080. Only the size
    // is limited here, so the rectangle can still reach past the edge.
    const int height = std::clamp(stored.Height, 1, std::max(1, virtualDesktop.height()));
    result.Geometry = QRect(stored.Left, stored.Top, width, height);
    result.Maximized = stored.Maximized;
    return result;
}

void LoadMainWindowSettings(TMainFrm& main)
{
    // Everything is read before anything is applied: applying the style
    // saves these values again.
    QString skin = DefaultSkinName;
    bool nativeColors = false;
    int style = isStandard;
    TRibbonState ribbon;
    TStoredPlacement placement;
    {
        // The inner block ends the registry object's life before the settings are applied and
        // saved again.
        TRegistry reg;
        if (openForReading(reg, kMainFormKey)) {
            skin = reg.TryReadString(QStringLiteral("InterfaceColor")).value_or(skin);
            nativeColors = reg.TryReadBool(QStringLiteral("NativeColors")).value_or(nativeColors);
            style = reg.TryReadInteger(QStringLiteral("Interface")).value_or(style);
            ribbon.Minimized = reg.TryReadBool(QStringLiteral("MinimizedRibbon")).value_or(ribbon.Minimized);
            ribbon.QuickAccessVisible =
                reg.TryReadBool(QStringLiteral("QATVisible")).value_or(ribbon.QuickAccessVisible);
            ribbon.QuickAccessAbove = reg.TryReadBool(QStringLiteral("QATAbove")).value_or(ribbon.QuickAccessAbove);
            placement.Left = reg.TryReadInteger(QStringLiteral("Left")).value_or(placement.Left);
            placement.Top = reg.TryReadInteger(QStringLiteral("Top")).value_or(placement.Top);
            placement.Width = reg.TryReadInteger(QStringLiteral("Width")).value_or(placement.Width);
            placement.Height = reg.TryReadInteger(QStringLiteral("Height")).value_or(placement.Height);
            placement.Maximized = reg.TryReadBool(QStringLiteral("Maximized")).value_or(placement.Maximized);
        }
    }
    // The skin and the native flag go in before the style command, because SaveMainWindowSettings
    // reads both back from LookAndFeelController. In the other order, the save made by the style
    // would write the old look over the stored one.
    LookAndFeelController().SkinName = skin.isEmpty() ? DefaultSkinName : SkinNameOrDefault(skin);
    LookAndFeelController().NativeStyle = nativeColors;
    main.SetWindowColor(false);
    // The style's command runs the whole switch; the ribbon's own state
    // follows, as far as the style lets it.
    QAction* const styleCommands[] = {main.standardStyleAction, main.ribbonStyleAction, main.mixedStyleAction};
    // The result is used directly as an index, so the array's order must follow the style numbers
    // and InterfaceStyleFromStored must stay within 0 to 2. A new style needs an entry here too.
    main.SetWindowStyle(styleCommands[InterfaceStyleFromStored(style)]);
    main.ApplyRibbonState(ribbon);

    // main.geometry() is read after the style switch, so the paths that keep the current size use
    // the size the window has by now.
    const TPlacement p = MainWindowPlacement(placement, main.geometry(), virtualDesktopSize(), primaryScreenRect());
    main.setGeometry(p.Geometry);
    // A rectangle saved on a larger screen or at a smaller scale may lie
    // mostly beyond this one: it comes back whole onto a screen that exists.
    FitWindowToScreen(&main);
    // Judged by the stored values, not by the computed rectangle: with nothing stored, both are 0
    // and the flag stays false.
    main.FitPlacementOnShow = placement.Width > 0 && placement.Height > 0;
    // Set after the geometry, so that the rectangle above is what the window returns to when
    // restored. The OR keeps the other state bits.
    if (p.Maximized) main.setWindowState(main.windowState() | Qt::WindowMaximized);
}

void SaveMainWindowSettings(TMainFrm& main)
{
    // The restored rectangle, also of a maximised or minimised window.
    QRect normal = main.normalGeometry();
    // isValid() needs a width and height above zero; without that the current geometry stands in,
    // so an empty size isn't written from here.
    if (!normal.isValid()) normal = main.geometry();
    const Qt::WindowStates state = main.windowState();
    const bool maximized = state.testFlag(Qt::WindowMaximized);
    const TRibbonState ribbon = main.ribbon ? main.ribbon->State() : TRibbonState();
    // The lambda holds references to this function's locals, so it must not be kept or run after
    // the function returns.
    RunSettingsSaver([&] {
        TRegistry reg;
        OpenSettingsKey(reg, kMainFormKey);
        reg.WriteString(QStringLiteral("InterfaceColor"), LookAndFeelController().SkinName);
        reg.WriteBool(QStringLiteral("NativeColors"), LookAndFeelController().NativeStyle);
        reg.WriteInteger(QStringLiteral("Interface"), main.InterfaceStyle);
        reg.WriteBool(QStringLiteral("MinimizedRibbon"), ribbon.Minimized);
        reg.WriteBool(QStringLiteral("QATVisible"), ribbon.QuickAccessVisible);
        reg.WriteBool(QStringLiteral("QATAbove"), ribbon.QuickAccessAbove);
        // Qt's normalGeometry and geometry leave out the window frame, and setGeometry expects the
        // same, so the window doesn't creep by the frame's width with each save and load.
        reg.WriteInteger(QStringLiteral("Left"), normal.left());
        reg.WriteInteger(QStringLiteral("Top"), normal.top());
        reg.WriteInteger(QStringLiteral("Width"), normal.width());
        reg.WriteInteger(QStringLiteral("Height"), normal.height());
        reg.WriteBool(QStringLiteral("Maximized"), maximized);
    });
}

void LoadViewSettings(TMainFrm& main)
{
    bool showCompleted = true;
    bool dateVisible = true;
    {
        TRegistry reg;
        if (openForReading(reg, kMainFormKey)) {
            showCompleted = reg.TryReadBool(QStringLiteral("ShowCompletedAppointments")).value_or(showCompleted);
            dateVisible = reg.TryReadBool(QStringLiteral("CalendarDateVisible")).value_or(dateVisible);
        }
    }
    main.ShowCompleted = showCompleted;
    // Works in one direction only: a stored false collapses an open box, while a stored true
    // doesn't open one that is already collapsed.
    if (!dateVisible && !main.DateBoxCollapsed()) main.activateDateHeader();
    LoadGridColumns(true);
    LoadSideBarSettings(main);
}

void SaveViewSettings(TMainFrm& main)
{
    const bool dateVisible = !main.DateBoxCollapsed();
    RunSettingsSaver([&] {
        TRegistry reg;
        OpenSettingsKey(reg, kMainFormKey);
        reg.WriteBool(QStringLiteral("ShowCompletedAppointments"), main.ShowCompleted);
        reg.WriteBool(QStringLiteral("CalendarDateVisible"), dateVisible);
    });
    SaveGridColumns(true);
    SaveSideBarSettings(main);
}

void LoadSideBarSettings(TMainFrm& main)
{
    bool autoHide = false;
    int align = 0;
    // Starting from the current width means that a missing value causes no resize.
    int width = main.SidePanelWidth();
    {
        TRegistry reg;
        if (openForReading(reg, kMainFormKey)) {
            autoHide = reg.TryReadBool(QStringLiteral("AutoHideBar")).value_or(autoHide);
            align = reg.TryReadInteger(QStringLiteral("BarAlign")).value_or(align);
            width = reg.TryReadInteger(QStringLiteral("BarWidth")).value_or(width);
        }
    }
    // Placed and sized in view first; an auto-hidden panel keeps that width
    // for when it slides out.
    main.SetSidePanelAutoHide(false);
    // Only 1 docks at the right; 0 and other numbers, such as 7, dock at the left.
    // SaveSideBarSettings writes just 1 or 0.
    if (align == 1)
        main.dockPanelRight();
    else
        main.dockPanelLeft();
    // Compared after docking, so a width changed by the docking itself is corrected too.
    if (width != main.SidePanelWidth()) main.SetSidePanelWidth(width);
    main.SetSidePanelAutoHide(autoHide);
}

void SaveSideBarSettings(TMainFrm& main)
{
    RunSettingsSaver([&] {
        TRegistry reg;
        OpenSettingsKey(reg, kMainFormKey);
        reg.WriteBool(QStringLiteral("AutoHideBar"), main.SidePanelAutoHide);
        reg.WriteInteger(QStringLiteral("BarAlign"), main.SidePanelAtRight() ? 1 : 0);
        reg.WriteInteger(QStringLiteral("BarWidth"), main.SidePanelWidth());
    });
}
