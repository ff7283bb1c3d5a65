/*
 * Turns a print request into one call of the shared month renderer, which does the drawing.
 * PrintMonthLook checks the cell picture and yields a look that can serve as the input's Look;
 * PaintMonthSheet then adjusts its own copy, gets the rectangle from MonthSheetArea and hands both
 * to RenderMonthCalendar. Nothing is kept here between calls.
 */
#include "printing/MonthSheet.h"

#include "app/frame/ModalActive.h"
#include "app/language/LocalizationFunctions.h"
#include "desktop/DesktopMonth.h"
#include "desktop/MonthRenderer.h"
#include "platform/ui/MessageBox.h"

#include <QFileInfo>
#include <QImageReader>
#include <QProgressBar>
#include <algorithm>
#include <stdexcept>

QDate MonthCellDate(int column, int row, const QDate& firstDay, bool weekStartsOnSunday)
{
    return GridCellDate(firstDay, column, row, weekStartsOnSunday);
}

QRect MonthSheetArea(QSize sheetSize, const QRect& inner, bool fullSize, const TAreaBox& area, QSize previewSize)
{
    if (fullSize) return inner;
    const int W = sheetSize.width(), H = sheetSize.height();
    const int previewLonger = std::max(previewSize.width(), previewSize.height());
    // An empty preview size gives scale 1 instead of a division by zero.
    const float k = previewLonger > 0 ? float(std::max(W, H)) / float(previewLonger) : 1.0f;
    int left = int(float(area.Left - 1) * k), top = int(float(area.Top - 1) * k);
    int width = int(float(area.Width) * k), height = int(float(area.Height) * k);
    left = std::max(left, 0);
    top = std::max(top, 0);
    // Too far right, the area is moved before it is narrowed. With a 400 x 300 preview and a 2000
    // x 1500 sheet, k is 5: Left 101 and Width 320 give 500 and 1600, which end at 2100, so left
    // becomes 400 and the width stays.
    if (left + width > W) {
        left = W - width;
        if (left < 0) {
            left = 0;
            width = W;
        }
    }
    if (top + height > H) {
        top = H - height;
        if (top < 0) {
            top = 0;
            height = H;
        }
    }
    return QRect(left, top, width, height);
}

void PaintMonthSheet(QImage& sheet, const QRect& inner, const TMonthSheetInput& in)
{
    TMonthRenderInput render;
    render.Mode = TMonthRenderMode::Print;
    render.Look = in.Look;
    // Changes the render's copy of the look, so it must follow the assignment above; the caller's
    // input is untouched.
    if (in.BlackFont) {
        render.Look.CaptionFont.Color = clBlack;
        render.Look.CaptionHolidayColor = clBlack;
        render.Look.RecordFont.Color = clBlack;
        render.Look.CaptionShadowed = false;
        render.Look.RecordShadowed = false;
    }
    render.Area = MonthSheetArea(sheet.size(), inner, in.FullSize, in.CalendarArea, in.PreviewSize);
    // Any day of the month will do as FirstDay: it is brought back to the 1st here.
    const QDate first(in.FirstDay.year(), in.FirstDay.month(), 1);
    render.ShownMonth = first;
    render.HeaderText = MonthHeaderText(first);
    render.WeekStartsOnSunday = in.WeekStartsOnSunday;
    render.DayNames = in.DayNames;
    render.Storage = in.Blank ? nullptr : in.Storage;
    render.TextCanvas = in.TextCanvas;
    render.CellsDrawn = in.CellsDrawn;

    QProgressBar* bar = in.Progress;
    if (bar) {
        bar->setRange(0, 42);
        bar->setValue(0);
        // Runs during the render call, so the bar is repainted at once rather than waiting for the
        // event loop.
        render.DayCellDone = [bar] {
            bar->setValue(std::min(bar->value() + 1, bar->maximum()));
            bar->repaint();
        };
    }
    RenderMonthCalendar(sheet, render);
    // Ends full even if fewer than 42 cells were reported.
    if (bar) bar->setValue(bar->maximum());
}

TMonthLook PrintMonthLook(TOptionValues& values)
{
    // A copy, so nothing this printout decides reaches the saved options.
    TOptionValues printValues = values;
    TCalendarSettings& s = printValues.CalendarSettings;
    if (s.CellMode == cmCellImage) {
        const QString path = s.CellPicturePath;
        // A path that names a folder counts as missing too.
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            const QString text = Translate(TText::FileNotFound) + QStringLiteral(" (") + path + QStringLiteral(")");
            {
                GuardedModal modal;
                ShowMessage(text, ProductName, TMsgIcon::Warning, mbOK);
            }
            // Must come before ReadMonthLook, which takes the mode from this copy.
            s.CellMode = cmCellColor;
        } else {
            QImageReader reader(path);
            if (!reader.canRead())
                throw std::runtime_error(
                    QStringLiteral("Cannot read the picture \"%1\": %2").arg(path, reader.errorString()).toStdString());
        }
    }
    return ReadMonthLook(printValues, false);
}
