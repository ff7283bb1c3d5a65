#pragma once
// The month calendar of the desktop: a header with the month's name and year
// (and, on the wallpaper, the paging arrows), a row of day names, an optional
// column of week numbers and 7 x 6 day cells with their day numbers and, on
// the wallpaper, each day's entry titles. Drawn over a background that is
// already in the bitmap, in one of three modes:
// - desktop: everything, for the wallpaper; leaves the hit-test geometry and
//   the arrow rectangles for the desktop clicks;
// - preview: as desktop but without arrows and entries, storing nothing;
// - sample: a real-size piece of the calendar on the small preview picture:
//   the sample header, day names and cells numbered 1 to 42 with the sample
//   entry text in two cells, anchored 40 pixels inside the right edge;
// - print: as desktop but without arrows and today's frame, for the printed
//   month sheet; its texts may go onto a canvas of the caller's.
// Main thread only.
#include "desktop/CellPainters.h"
#include "desktop/DesktopMonth.h"
#include "desktop/MonthLook.h"
#include "options/OptionValues.h"

#include <QDate>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class QPainter;
class TSchedulerStorage;

enum class TMonthRenderMode { Desktop, Preview, Sample, Print };

// Where the parts of the month lie on the target bitmap, with f the caption
// font's size taken as pixels and s the cell spacing: header and day-name row
// 2f high, week-number column 2f wide (0 without week numbers), cells
// CellWidth x CellHeight with gaps of s, s + 3 pixels between the header, the
// day names, the week column and the grid.
struct TMonthGeometry
{
    int F = 0, Spacing = 0, WeekWidth = 0;
    int CellWidth = 0, CellHeight = 0, GridWidth = 0;
    int AreaLeft = 0, AreaTop = 0; // the calendar area, after it was kept on the bitmap
    int GridLeft = 0, HeaderTop = 0, DayNamesTop = 0, GridTop = 0, WeekLeft = 0;

    QRect Header() const { return QRect(GridLeft, HeaderTop, GridWidth, 2 * F); }
    QRect DayNameCell(int column) const
    {
        return QRect(GridLeft + column * (CellWidth + Spacing), DayNamesTop, CellWidth, 2 * F);
    }
    QRect WeekCell(int row) const { return QRect(WeekLeft, GridTop + row * (CellHeight + Spacing), WeekWidth, CellHeight); }
    QRect DayCell(int column, int row) const
    {
        return QRect(GridLeft + column * (CellWidth + Spacing), GridTop + row * (CellHeight + Spacing), CellWidth,
                     CellHeight);
    }
    bool operator==(const TMonthGeometry&) const = default;
};

// The geometry of the month in the area (bitmap pixels), pushed back so it
// never leaves the bitmap to the right or the bottom; an area lying partly to
// the left of or above the bitmap stays where it is.
TMonthGeometry LayoutMonth(const QRect& area, int f, int s, bool weekNumbers, QSize bitmap);
// The sample's place: the grid's right edge 40 pixels inside the bitmap's
// right edge, the header 20 pixels from its top; sizes unchanged.
void AnchorSampleMonth(TMonthGeometry& g, int bitmapWidth);

// The calendar area of the options preview scaled up to a monitor of the
// given width: k = monitor width / preview width (single precision); left =
// (area left - 1) x k, top = (area top - 1) x k, width and height times k, each
// truncated.
QRect ScaleCalendarArea(const TAreaBox& area, int monitorWidth, int previewWidth);

// The header of a month: the locale's month name (QLocale(), standalone form)
// and the four-digit year, as in "January, 2017".
QString MonthHeaderText(const QDate& date);

// Texts on one line without prefix characters, clipped to their rectangle,
// in the canvas font; shadowed texts get a $191919 copy one pixel right and
// down first. Centred both ways, or at the rectangle's top left. The shadow
// copy is clipped to the rectangle moved with it and, when shadowBound is not
// null, to shadowBound as well.
void DrawCalendarTextCentred(QPainter& canvas, const QRect& r, const QString& text, TColor color, bool shadowed,
                             const QRect& shadowBound = QRect());
void DrawCalendarTextTopLeft(QPainter& canvas, const QRect& r, const QString& text, TColor color, bool shadowed,
                             const QRect& shadowBound = QRect());

// The entries of one day in its cell's text rectangle (whose top is where the
// first title goes): the storage's events of that day (from its midnight plus
// 1 ms to 23:59:59.999, the storage's filter applied) by start, each title
// fitted with "..." to the width, struck out when the entry is completed
// (Completion 100). An entry that is not the day's last needs room for its
// title plus 10 pixels, the last one only for its title; the first that does
// not fit ends the list and the marker is drawn over the rectangle's bottom
// 10 pixels (shadowed when markerShadowed). The canvas keeps the record font.
// shadowBound bounds the titles' shadow copies as for DrawCalendarTextTopLeft.
struct TDayEntriesResult
{
    int Drawn = 0;
    bool Overflow = false;
};
TDayEntriesResult DrawDayEntries(QPainter& canvas, const QRect& textRect, const TSchedulerStorage& storage,
                                 const QDate& day, const TMonthLook& look, bool markerShadowed,
                                 const QRect& shadowBound = QRect());

// Everything the month is drawn from.
struct TMonthRenderInput
{
    TMonthRenderMode Mode = TMonthRenderMode::Desktop;
    TMonthLook Look;
    QRect Area;                 // the calendar area in bitmap pixels
    QDate ShownMonth;           // any day of the month shown
    QString HeaderText;         // the month and year, or the sample header
    QString SampleRecordText;   // sample mode: the text of two cells
    QDate Today;                // framed when it is in the grid (not in sample mode)
    bool WeekStartsOnSunday = true;
    QStringList DayNames;       // seven abbreviated names, Monday first
    const TSchedulerStorage* Storage = nullptr; // desktop and print modes: the entries
    // Print mode: the canvas the texts go onto, in the bitmap's coordinates
    // (null: the bitmap itself). CellsDrawn is called once every cell and
    // shadow is in the bitmap, before any text; DayCellDone after each day
    // cell is complete.
    QPainter* TextCanvas = nullptr;
    std::function<void(const QImage&)> CellsDrawn;
    std::function<void()> DayCellDone;
};

struct TMonthRenderResult
{
    TMonthGeometry Geometry;  // before the sample's anchoring
    TMonthArrowRects Arrows;  // desktop mode, bitmap coordinates
};

// Draws the month over the bitmap in place; the bitmap is switched to
// Format_RGB888 first.
TMonthRenderResult RenderMonthCalendar(QImage& bitmap, const TMonthRenderInput& in);

// What a drawing of the program's desktop calendar reads besides the month it
// shows: gathered once from the option values before anything is drawn, so
// the drawing itself shows no message and saves nothing.
struct TDesktopCalendarView
{
    TMonthLook Look;
    TAreaBox CalendarArea;             // in preview pixels
    bool ShowOnPrimaryMonitor = true;  // else on the other of exactly two monitors
    // The width of the options preview the area was placed on; 0: the width
    // a preview 240 pixels high has in the monitor's proportions.
    int PreviewWidth = 0;
    QString SampleHeaderText = QStringLiteral("Sample Cells");
    QString SampleRecordText = QStringLiteral("Cell text");
};

// The view from the option values: the saved ones or, fromDialog, the
// dialog's controls. Building the month look may report a missing or
// unreadable cell picture (see ReadMonthLook); nothing later does.
TDesktopCalendarView DesktopCalendarView(TOptionValues& values, bool fromDialog, int previewWidth);

// Draws the calendar's shown month over the bitmap in the mode: the area
// scaled from the preview to the monitor that carries the calendar, the
// calendar's week and day names (the locale's when none were read yet),
// today's frame and, on the desktop, the storage's entries. In desktop mode
// the grid geometry and the arrow rectangles are kept in the calendar for the
// desktop clicks, in screen coordinates.
void RenderDesktopCalendar(QImage& bitmap, TMonthRenderMode mode, const TDesktopCalendarView& view,
                           TDesktopCalendar& calendar, const TSchedulerStorage* storage);

// The program's own: the view from the options window's values (nothing while
// it does not exist) with the options preview's width, the program's desktop
// calendar and, on the desktop, the program's entries.
void RenderDesktopCalendar(QImage& bitmap, TMonthRenderMode mode, bool fromDialog);
