#pragma once
// The main window's look and layout between runs, under "MainForm": skin,
// native colours, interface style, ribbon and quick access toolbar state and
// placement; the view flags, the records grid's columns and the side panel.
// A missing value, or one of another type (an outside edit), takes its
// default.
#include <QRect>
#include <QSize>

class TMainFrm;

// Where the window goes for its stored rectangle.
struct TStoredPlacement
{
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool Maximized = false;
};
struct TPlacement
{
    QRect Geometry;         // the window's new rectangle
    bool Maximized = false; // then shown maximised
};
// No size, or a corner past the virtual desktop: the window keeps its size
// and is centred on the primary screen. A negative left or top: that side
// becomes 0 and everything else keeps the window's current values. Otherwise
// the stored rectangle, never larger than the virtual desktop.
TPlacement MainWindowPlacement(const TStoredPlacement& stored, const QRect& current, const QSize& virtualDesktop,
                               const QRect& primaryScreen);

void LoadMainWindowSettings(TMainFrm& main);
void SaveMainWindowSettings(TMainFrm& main);
// ShowCompletedAppointments, CalendarDateVisible, the grid columns and the
// side panel.
void LoadViewSettings(TMainFrm& main);
void SaveViewSettings(TMainFrm& main);
void LoadSideBarSettings(TMainFrm& main);
void SaveSideBarSettings(TMainFrm& main);
