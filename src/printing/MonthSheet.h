#pragma once
// The printed month sheet: the month chosen in the print dialog drawn onto the
// wall-calendar job's sheet in the desktop calendar's look (its cells,
// shadows, fonts, work days and week numbers), with each day's entry titles.
// Unlike the wallpaper it has no mark for today and no paging arrows, and it
// is laid out anew on the sheet: over the sheet's inner rectangle, or placed
// as the calendar area lies on the options preview.
#include "desktop/MonthLook.h"
#include "options/OptionValues.h"

#include <QDate>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <functional>

class QPainter;
class QProgressBar;
class TSchedulerStorage;

struct TMonthSheetInput
{
    TMonthLook Look;
    QDate FirstDay;          // the 1st of the month printed
    bool FullSize = true;    // over the inner rectangle, else where the calendar area lies
    bool Blank = false;      // no entry titles
    bool BlackFont = false;  // every text black (other months' day numbers excepted), no text shadows
    bool WeekStartsOnSunday = true;
    QStringList DayNames;    // seven abbreviated names, Monday first
    TAreaBox CalendarArea;   // over the options preview, in preview pixels
    QSize PreviewSize;       // the options preview picture's size
    const TSchedulerStorage* Storage = nullptr; // the entries; none: no titles
    QProgressBar* Progress = nullptr;           // 0 to 42, one step per day cell

    // Where the texts go: a canvas of the caller's in sheet coordinates, which
    // is told through CellsDrawn when every cell is in the sheet; null: the
    // sheet itself.
    QPainter* TextCanvas = nullptr;
    std::function<void(const QImage& sheet)> CellsDrawn;
};

// The date in a cell of the 7 x 6 grid of the month beginning on firstDay:
// cell (0, 0) is the first day of the week that holds the 1st.
QDate MonthCellDate(int column, int row, const QDate& firstDay, bool weekStartsOnSunday);

// The calendar area on a sheet of sheetSize: the inner rectangle for a full
// size calendar; otherwise the calendar area scaled by the sheet's longer side
// over the preview's longer side (left and top from the box's minus one) and
// kept on the sheet, never wider or higher than it.
QRect MonthSheetArea(QSize sheetSize, const QRect& inner, bool fullSize, const TAreaBox& area, QSize previewSize);

// Draws the month onto the sheet.
void PaintMonthSheet(QImage& sheet, const QRect& inner, const TMonthSheetInput& in);

// The month look of the saved desktop calendar options for one printout. A
// cell picture whose file is missing (or not named) is reported ("File not
// found. (path)") and this printout gets colour cells; the saved choice stays
// as it is. A cell picture that exists but cannot be read throws
// std::runtime_error: the page is not printed.
TMonthLook PrintMonthLook(TOptionValues& values);
