#pragma once
// The wall-calendar job: one month of the calendar on one landscape page in
// the desktop calendar's look. The month is drawn at about screen resolution
// on a sheet (the page rectangle divided by the whole ratio of the printer's
// resolution to the window's) and the sheet is stretched onto the page, so
// fonts and pixel sizes behave as on screen. The texts are laid out on the
// sheet but drawn as text on the page, so they print sharp and stay text in
// a PDF file.
#include "options/OptionValues.h"
#include "platform/core/TColor.h"

#include <QImage>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>

class QPrinter;
class QProgressBar;
class QWidget;
class TCalendarPrintFrm2;
class TSchedulerStorage;

// Where the sheet lands on the page and how large it is.
struct TWallCalendarGeometry
{
    float PixelsPerMmX = 0, PixelsPerMmY = 0;
    int ScaleX = 1, ScaleY = 1; // printer pixels per sheet pixel, at least 1
    QRect PageRect;             // printer pixels, inside the margins of the printable area
    QSize Sheet;                // sheet pixels
    QRect Inner;                // the sheet less 5 mm on every side
};

// printable: the printable area in printer pixels; marginsMm: left, top,
// right, bottom in whole millimetres.
TWallCalendarGeometry WallCalendarGeometry(int printerDpiX, int printerDpiY, int windowDpiX, int windowDpiY,
                                           QSize printable, const QMargins& marginsMm);

// Paints the whole sheet with the background: the picture (empty path: none)
// at the position (0 counts as 3, fill) over the colour, or without one the
// colour when printBackground, else white. A picture that cannot be read is
// reported in the standard error box and the sheet gets the colour alone.
void PaintPrintBackground(QImage& sheet, const QString& picturePath, bool printBackground, TColor color,
                          int position);

// What the job reads from the print dialog.
struct TWallCalendarJob
{
    int Month = 1, Year = 2000;
    bool FullSize = true, PrintBackground = true, Blank = false, BlackFont = false;
    QMargins MarginsMm{20, 20, 20, 20}; // left, top, right, bottom
    QProgressBar* Progress = nullptr;
    QWidget* Owner = nullptr; // the dialog: its resolution, the printer dialog's owner

    // What the page is drawn from; null or empty: the program's own (the
    // options window's values, the entries, the options preview's size).
    TOptionValues* Options = nullptr;
    const TSchedulerStorage* Storage = nullptr;
    QSize PreviewSize;
};
TWallCalendarJob WallCalendarJobFrom(const TCalendarPrintFrm2& dialog);

// The background picture the saved options name (a picture, or a folder's
// current picture); empty for none.
QString SavedBackgroundPicturePath(const TCalendarSettings& settings);

// Prints the page on a printer that is set up already (no dialog). Errors reach the standard
// error box; true when the page was printed.
bool PrintWallCalendarPage(QPrinter& printer, const TWallCalendarJob& job);

// The dialog's OK for "Monthly wall calendar": keeps the margins for every
// printout (and saves them), asks for the printer with the page turned to
// landscape (a PDF file when the system has no printer) and prints. False
// when the user cancelled or printing failed: the dialog stays open.
bool PrintWallCalendar(TCalendarPrintFrm2& dialog);
