/*
 * Turns the print dialog's choices into one printed calendar page. PrintWallCalendar copies the
 * dialog into a job, stores the margins and runs the printer dialog; PrintWallCalendarPage then
 * does the work from that job alone. It computes the geometry, paints the background onto an
 * in-memory sheet, and only then opens a painter on the printer, whose transform maps sheet pixels
 * to printer pixels while PaintMonthSheet draws. Settings, entries and preview size come from the
 * job when given, otherwise from the program's shared objects. Failures travel as exceptions to a
 * single handler that shows them and returns false.
 */
#include "printing/WallCalendar.h"

#include "app/frame/ModalActive.h"
#include "app/frame/StandardException.h"
#include "app/language/RowTexts.h"
#include "app/settings/DialogSettings.h"
#include "desktop/BackgroundPicture.h"
#include "desktop/DesktopMonth.h"
#include "desktop/OptionsPreview.h"
#include "options/OptionsForm.h"
#include "platform/desktop/WallpaperPicture.h"
#include "platform/notes/PrintFileOutput.h"
#include "platform/ui/MessageBox.h"
#include "printing/PrintDialog.h"
#include "printing/MonthSheet.h"
#include "printing/PageSetupForm.h"
#include "printing/PrintCommon.h"
#include "store/EntryStoreContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

// One divided by 25.4, so dpi times this gives pixels per millimetre: 600 dpi gives about 23.62.
constexpr float kInchesPerMm = 0.039370078740157f;
constexpr int kPreviewHeight = 240; // the options preview's height when it was never laid out
constexpr int kInnerBorderMm = 5;

int roundToPixel(float value) { return int(std::lround(double(value))); }

// The options preview's picture size, which the calendar area was placed on.
QSize previewSize()
{
    // The live picture wins, then the last recorded size, then a computed one. CalendarArea is
    // measured against this size, so a wrong one would misplace the calendar on the sheet.
    const TOptionsPreview& preview = OptionsPreview();
    if (!preview.PreviewImage.isNull()) return preview.PreviewImage.size();
    if (preview.PreviewWidth > 0) return QSize(preview.PreviewWidth, preview.PreviewHeight);
    // Never laid out: 240 pixels high in the primary screen's proportions.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize s = screen ? screen->size() : QSize(1920, 1080);
    // On a 1920 x 1080 screen this gives 240 * 1.778 = 426.67, cut to 426. A screen height of 0
    // would divide by zero, so it yields a square instead.
    return QSize(s.height() > 0 ? int(kPreviewHeight * (float(s.width()) / float(s.height()))) : kPreviewHeight,
                 kPreviewHeight);
}

// The program's option values; without the options window, the saved ones.
TOptionValues& programOptionValues(TOptionValues* given, std::optional<TOptionValues>& loaded)
{
    // The result may refer into the caller's optional, so that optional has to outlive every use
    // of the returned reference.
    if (given) return *given;
    if (OptionsFrm) return OptionsFrm->Values;
    loaded.emplace();
    loaded->LoadOptions();
    return *loaded;
}

} // namespace

TWallCalendarGeometry WallCalendarGeometry(int printerDpiX, int printerDpiY, int windowDpiX, int windowDpiY,
                                           QSize printable, const QMargins& marginsMm)
{
    TWallCalendarGeometry g;
    g.PixelsPerMmX = float(printerDpiX) * kInchesPerMm;
    g.PixelsPerMmY = float(printerDpiY) * kInchesPerMm;
    // A printer coarser than the window would give 0: one printer pixel per
    // sheet pixel keeps the sizes defined.
    g.ScaleX = windowDpiX > 0 ? std::max(1, printerDpiX / windowDpiX) : 1;
    // Whole-number division: a 1200 dpi printer and a 96 dpi window give 12, not 12.5. The
    // remainder is made up later by the painter's scale.
    g.ScaleY = windowDpiY > 0 ? std::max(1, printerDpiY / windowDpiY) : 1;

    // Example at 1200 dpi with 20 mm margins and a printable width of 13000: left is 944.88,
    // rounded to 945, and right is 12055.12, rounded to 12055, so the page rectangle is 11110
    // wide.
    const int left = roundToPixel(float(marginsMm.left()) * g.PixelsPerMmX);
    const int top = roundToPixel(float(marginsMm.top()) * g.PixelsPerMmY);
    const int right = roundToPixel(float(printable.width()) - float(marginsMm.right()) * g.PixelsPerMmX);
    const int bottom = roundToPixel(float(printable.height()) - float(marginsMm.bottom()) * g.PixelsPerMmY);
    g.PageRect = QRect(left, top, right - left, bottom - top);

    // With the 11110 pixels above and a scale of 12 the sheet is 925 wide. Margins that overlap
    // give a negative span, which is held at 0 so that the caller sees an empty sheet and refuses
    // to print.
    const int width = std::max(0, (right - left) / g.ScaleX);
    const int height = std::max(0, (bottom - top) / g.ScaleY);
    g.Sheet = QSize(width, height);

    // Converted to sheet pixels and cut down: 5 * 47.24 / 12 = 19.69 becomes 19, leaving 925 - 38
    // = 887 for the inner width.
    const int bx = int(float(kInnerBorderMm) * g.PixelsPerMmX / float(g.ScaleX));
    const int by = int(float(kInnerBorderMm) * g.PixelsPerMmY / float(g.ScaleY));
    g.Inner = QRect(bx, by, (width - bx) - bx, (height - by) - by);
    return g;
}

void PaintPrintBackground(QImage& sheet, const QString& picturePath, bool printBackground, TColor color,
                          int position)
{
    const QSize size = sheet.size();
    QImage picture;
    // A path that names no existing file falls through to the plain fill without a message; only a
    // file that is there but cannot be read is reported.
    if (!picturePath.isEmpty() && QFileInfo(picturePath).isFile()) {
        // Read as the desktop shows it (GNOME's background XML, an SVG
        // without an extension).
        QString error;
        picture = ReadWallpaperPicture(picturePath, &error);
        if (picture.isNull()) {
            GuardedModal modal;
            ShowException(std::runtime_error(
                QStringLiteral("Cannot read the picture \"%1\": %2").arg(picturePath, error).toStdString()));
        }
    }
    if (picture.isNull()) {
        sheet = QImage(size, QImage::Format_RGB888);
        sheet.fill(ToQColor(printBackground ? ColorToRGB(color) : TColor(0xFFFFFF)));
        return;
    }
    // The desktop's positions on a "screen" the size of the sheet; stretching
    // is not offered here, so its number stands for filling.
    if (position == ppStretch) position = ppFillScreen;
    PaintBackgroundPicture(sheet, picture, position, color, QRect(QPoint(0, 0), size), true, size);
}

QString SavedBackgroundPicturePath(const TCalendarSettings& s)
{
    if (s.BackgroundMode == bmPicture) return s.BackgroundPicturePath;
    // Both parts are required: with an empty folder the join below would give "/name", a path at
    // the file system's root.
    if (s.BackgroundMode != bmPicturesFolder || s.BackgroundFolderPath.isEmpty() || s.FolderPictureName.isEmpty())
        return {};
    return s.BackgroundFolderPath + QLatin1Char('/') + s.FolderPictureName;
}

TWallCalendarJob WallCalendarJobFrom(const TCalendarPrintFrm2& dialog)
{
    TWallCalendarJob job;
    // The combo counts from 0, so January is index 0. With nothing selected the index is -1 and
    // the month becomes 0, which the date check in PrintWallCalendarPage rejects.
    job.Month = dialog.monthCombo->currentIndex() + 1;
    job.Year = dialog.yearSpin->value();
    job.FullSize = dialog.fullSizeCheck->isChecked();
    job.PrintBackground = dialog.printBackgroundCheck->isChecked();
    job.Blank = dialog.blankCalendarCheck->isChecked();
    job.BlackFont = dialog.blackFontCheck->isChecked();
    job.MarginsMm = QMargins(dialog.leftMarginSpin->value(), dialog.topMarginSpin->value(),
                             dialog.rightMarginSpin->value(), dialog.bottomMarginSpin->value());
    job.Progress = dialog.printProgress;
    // The cast is needed because the job holds a plain QWidget pointer. The job does not own the
    // dialog, which must outlive it.
    job.Owner = const_cast<TCalendarPrintFrm2*>(&dialog);
    return job;
}

bool PrintWallCalendarPage(QPrinter& printer, const TWallCalendarJob& job)
{
    try {
        // Declared before the reference below, which may point into it for the rest of the page.
        std::optional<TOptionValues> loaded;
        TOptionValues& values = programOptionValues(job.Options, loaded);
        const TCalendarSettings& s = values.CalendarSettings;

        const int windowDpiX = job.Owner ? job.Owner->logicalDpiX() : 96;
        const int windowDpiY = job.Owner ? job.Owner->logicalDpiY() : 96;
        const TWallCalendarGeometry g = WallCalendarGeometry(printer.logicalDpiX(), printer.logicalDpiY(), windowDpiX,
                                                             windowDpiY, QSize(printer.width(), printer.height()),
                                                             job.MarginsMm);
        if (g.Sheet.isEmpty())
            throw std::runtime_error(TPlatformMessage(RowTexts::NoRoomForCalendar).Text().toStdString());

        // Everything that can fail is settled before the page is begun.
        TMonthSheetInput in;
        in.Look = PrintMonthLook(values);
        QImage sheet(g.Sheet, QImage::Format_RGB888);
        // With the background switched off the path is passed empty, so the sheet turns white
        // whatever picture is saved.
        PaintPrintBackground(sheet, job.PrintBackground ? SavedBackgroundPicturePath(s) : QString(),
                             job.PrintBackground, s.BackgroundColor, s.BackgroundPicturePosition);

        const QDate first(job.Year, job.Month, 1);
        if (!first.isValid()) throw std::runtime_error(TPlatformMessage(RowTexts::NoMonthChosen).Text().toStdString());
        in.FirstDay = first;
        in.FullSize = job.FullSize;
        in.Blank = job.Blank;
        in.BlackFont = job.BlackFont;
        TDesktopMonthState week;
        week.LoadLocaleWeek();
        in.WeekStartsOnSunday = week.WeekStartsOnSunday;
        in.DayNames = week.DayNames;
        in.CalendarArea = values.CalendarAreaPB;
        in.PreviewSize = job.PreviewSize.isEmpty() ? previewSize() : job.PreviewSize;
        in.Storage = job.Storage ? job.Storage : &EntryStorage();
        in.Progress = job.Progress;

        printer.setDocName(ProductName);
        printer.setCreator(ProductName);
        // A file is written beside and put in place only once it is whole.
        TPrintFileOutput file(printer);
        // Names the destination in the error text: the file when printing to one, otherwise the
        // printer.
        const QString name = file.ToFile() ? file.Target() : printer.printerName();
        const auto cannotPrint = [&name] {
            return std::runtime_error(TPlatformMessage(RowTexts::CannotPrintTo, {name}).Text().toStdString());
        };
        if (!file.Ready()) throw cannotPrint();
        QPainter page;
        if (!page.begin(&printer)) throw cannotPrint();
        page.setRenderHint(QPainter::SmoothPixmapTransform);
        page.setRenderHint(QPainter::TextAntialiasing);
        // Sheet pixels onto the page rectangle.
        page.translate(g.PageRect.topLeft());
        // Follows the translation, so the offset stays in printer pixels. The factor is the exact
        // ratio, 11110 / 925 = 12.01 in the example above, so the sheet fills the page rectangle
        // without a strip left over.
        page.scale(double(g.PageRect.width()) / g.Sheet.width(), double(g.PageRect.height()) / g.Sheet.height());
        in.TextCanvas = &page;
        // The image is placed at its own size in sheet pixels and the painter's transform enlarges
        // it. The callback holds the painter by reference, so it may only run while this painter
        // is active.
        in.CellsDrawn = [&page](const QImage& cells) { page.drawImage(QRectF(QPointF(0, 0), cells.size()), cells); };
        PaintMonthSheet(sheet, g.Inner, in);
        // The painter has to finish before Commit, since output is complete only after end().
        if (!page.end())
            throw std::runtime_error(file.ToFile() ? file.StoppedText().toStdString() : "The page could not be finished.");
        QString error;
        if (!file.Commit(&error)) throw std::runtime_error(error.toStdString());
        return true;
    } catch (const std::exception& e) {
        GuardedModal modal;
        ShowException(e);
        return false;
    }
}

bool PrintWallCalendar(TCalendarPrintFrm2& dialog)
{
    const TWallCalendarJob job = WallCalendarJobFrom(dialog);
    // The margins serve every printout from now on, even when the printer
    // dialog is cancelled.
    TPrintSettings& shared = SharedPrintSettings();
    shared.LeftMarginMM = job.MarginsMm.left();
    shared.TopMarginMM = job.MarginsMm.top();
    shared.RightMarginMM = job.MarginsMm.right();
    shared.BottomMarginMM = job.MarginsMm.bottom();
    SavePrintSettings(shared);

    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    PreferPdfWithoutPrinter(printer, ProductName);
    if (!RunPrinterDialog(printer, &dialog)) return false;
    // Geometry is computed in here, after the dialog, so it follows the resolution and paper of
    // the printer the user picked.
    return PrintWallCalendarPage(printer, job);
}
