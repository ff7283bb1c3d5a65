#include "desktop/MonthRenderer.h"

#include "app/look/CustomPainting.h"
#include "desktop/CalendarTextLine.h"
#include "desktop/DesktopMonth.h"
#include "desktop/OptionsPreview.h"
#include "options/OptionsForm.h"
#include "platform/core/CalendarNames.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "store/EntryStoreContext.h"

#include <limits>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <vector>

namespace {

// The preview is 240 pixels high at 96 dots per inch; its width follows the
// proportions of the monitor that carries the calendar.
constexpr int kPreviewHeight = 240;

bool touches(const QRect& r, const QImage& bitmap)
{
    // Edges included: a cell ending exactly at the bitmap's edge counts.
    return r.left() <= bitmap.width() && r.left() + r.width() >= 0 && r.top() <= bitmap.height() &&
           r.top() + r.height() >= 0;
}

bool drawable(const QRect& r) { return r.width() > 0 && r.height() > 0; }

bool isCompleted(const TSchedulerEvent& event)
{
    const QVariant& v = event.CustomField(TCustomField::Completion);
    bool ok = false;
    const int completion = v.isNull() ? 0 : v.toInt(&ok);
    return ok && completion == 100;
}

// Draws one text with its clip; top is where the text cell's top goes.
void drawText(QPainter& canvas, const QRect& clip, int x, int top, const QString& text, const QColor& color)
{
    if (clip.isEmpty()) return;
    if (canvas.hasClipping()) {
        canvas.save();
        canvas.setClipRect(clip, Qt::IntersectClip);
        canvas.setPen(color);
        canvas.drawText(QPoint(x, top + canvas.fontMetrics().ascent()), text);
        canvas.restore();
        return;
    }
    const int baseline = top + canvas.fontMetrics().ascent();
    if (DrawCalendarTextLine(canvas, clip, x, baseline, text, color)) return;
    // Without a clip of the caller's, the text's own clip is set and dropped
    // again: the same pixels as saving and restoring the whole state, at a
    // fraction of its cost over hundreds of titles.
    const QPen pen = canvas.pen();
    canvas.setClipRect(clip, Qt::ReplaceClip);
    canvas.setPen(color);
    canvas.drawText(QPoint(x, baseline), text);
    canvas.setClipping(false);
    canvas.setPen(pen);
}

// The clip of a text's shadow copy: its rectangle moved with it, within the
// bound when there is one (an empty clip draws nothing).
QRect shadowClip(const QRect& r, const QRect& bound)
{
    const QRect moved = r.translated(1, 1);
    return bound.isNull() ? moved : moved & bound;
}

// Draws the cell at r with the arguments every cell of the month shares.
struct CellPainter
{
    QImage& bitmap;
    const QImage& background;
    QPoint origin;
    const TMonthLook& look;

    void operator()(const QRect& r, const QImage& image, bool otherMonth, bool tint) const
    {
        const bool hasImage = !image.isNull();
        DrawCalendarCell(bitmap, hasImage ? &image : nullptr, background, look.SkinMode, otherMonth,
                         tint ? kCalendarNonWorkTint : clNone, tint, look.CellBorder, look.BorderWeight,
                         look.CellWeight, hasImage ? clNone : look.CellColor, r.height(), r.width(), r.top(),
                         r.left(), origin);
    }
};

// 0 Sunday .. 6 Saturday for a grid column.
int columnWeekday(int column, bool weekStartsOnSunday)
{
    return weekStartsOnSunday ? column : (column + 1) % 7;
}

} // namespace

TMonthGeometry LayoutMonth(const QRect& area, int f, int s, bool weekNumbers, QSize bitmap)
{
    TMonthGeometry g;
    g.F = f;
    g.Spacing = s;
    g.WeekWidth = weekNumbers ? 2 * f : 0;
    const int areaWidth = area.width(), areaHeight = area.height();
    g.CellWidth = weekNumbers ? (areaWidth - (2 * f + 7 * s + 3)) / 7 : (areaWidth - 6 * s) / 7;
    g.CellHeight = (areaHeight - 7 * s - 4 * f - 6) / 6;
    g.GridWidth = 7 * g.CellWidth + 6 * s;

    g.AreaLeft = area.left();
    g.AreaTop = area.top();
    const int w = g.WeekWidth, gw = g.GridWidth, ch = g.CellHeight;
    if (weekNumbers) {
        if (bitmap.width() < g.AreaLeft + gw + w + s + 3) g.AreaLeft = bitmap.width() - gw - w - s - 3;
    } else {
        if (bitmap.width() < g.AreaLeft + gw) g.AreaLeft = bitmap.width() - gw;
    }
    if (bitmap.height() < g.AreaTop + 4 * f + 7 * s + 6 * ch + 6)
        g.AreaTop = bitmap.height() - 4 * f - 7 * s - 6 * ch - 6;

    g.GridLeft = weekNumbers ? g.AreaLeft + w + s + 3 : g.AreaLeft;
    g.HeaderTop = g.AreaTop;
    g.DayNamesTop = g.AreaTop + 2 * f + s + 3;
    g.GridTop = g.AreaTop + 2 * (2 * f + s + 3);
    g.WeekLeft = g.AreaLeft;
    return g;
}

void AnchorSampleMonth(TMonthGeometry& g, int bitmapWidth)
{
    g.GridLeft = bitmapWidth - (g.GridWidth + 40);
    g.HeaderTop = 20;
    g.DayNamesTop = 2 * g.F + g.Spacing + 23;
    g.GridTop = 2 * (2 * g.F + g.Spacing + 3) + 20;
}

QRect ScaleCalendarArea(const TAreaBox& area, int monitorWidth, int previewWidth)
{
    if (previewWidth <= 0) previewWidth = monitorWidth;
    const float k = previewWidth > 0 ? float(monitorWidth) / float(previewWidth) : 1.0f;
    // Sides read from the settings may be huge before the preview has kept
    // them on the monitor: scaled in doubles and held within int's range.
    const auto scaled = [k](double side) {
        return int(std::clamp(side * double(k), double(std::numeric_limits<int>::min() / 2),
                              double(std::numeric_limits<int>::max() / 2)));
    };
    return QRect(scaled(double(area.Left) - 1), scaled(double(area.Top) - 1), scaled(area.Width), scaled(area.Height));
}

QString MonthHeaderText(const QDate& date)
{
    return CalendarName(QLocale().standaloneMonthName(date.month(), QLocale::LongFormat)) + QStringLiteral(", ") +
           QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
}

void DrawCalendarTextCentred(QPainter& canvas, const QRect& r, const QString& text, TColor color, bool shadowed,
                             const QRect& shadowBound)
{
    if (text.isEmpty() || !drawable(r)) return;
    const QFontMetrics fm = canvas.fontMetrics();
    const int x = r.left() + (r.width() - fm.horizontalAdvance(text)) / 2;
    const int y = r.top() + (r.height() - fm.height()) / 2;
    if (shadowed)
        drawText(canvas, shadowClip(r, shadowBound), x + 1, y + 1, text, ToQColor(kCalendarTextShadowColor));
    drawText(canvas, r, x, y, text, ToQColor(ColorToRGB(color)));
}

void DrawCalendarTextTopLeft(QPainter& canvas, const QRect& r, const QString& text, TColor color, bool shadowed,
                             const QRect& shadowBound)
{
    if (text.isEmpty() || !drawable(r)) return;
    if (shadowed)
        drawText(canvas, shadowClip(r, shadowBound), r.left() + 1, r.top() + 1, text,
                 ToQColor(kCalendarTextShadowColor));
    drawText(canvas, r, r.left(), r.top(), text, ToQColor(ColorToRGB(color)));
}

TDayEntriesResult DrawDayEntries(QPainter& canvas, const QRect& textRect, const TSchedulerStorage& storage,
                                 const QDate& day, const TMonthLook& look, bool markerShadowed,
                                 const QRect& shadowBound)
{
    TDayEntriesResult result;
    const TDateTime midnight = TDateTime::FromQDate(day);
    // Only the entries that can fit are gathered, in order of start (equal
    // starts in storage order), and one more, which tells whether the marker
    // of more entries is due: a day may be touched by any number of entries.
    // Every title takes one line of the record font.
    const int lineHeight = std::max(1, QFontMetrics(CalendarQFont(look.RecordFont)).height());
    const int64_t fitting = int64_t(std::max(0, textRect.height())) / lineHeight;
    TSchedulerEventList list;
    storage.GetFirstEvents(list, midnight.AddMs(1), midnight.AddDays(1).AddMs(-1),
                           int(std::min<int64_t>(fitting + 1, std::numeric_limits<int>::max())));
    std::vector<const TSchedulerEvent*> events(list.begin(), list.end());

    QFont font = CalendarQFont(look.RecordFont);
    canvas.setFont(font);
    const QFontMetrics fm(font);
    const QFont titleFont = font; // the font fm measures, never struck out
    const int left = textRect.left(), width = textRect.width();
    const int bottom = textRect.top() + textRect.height();
    int top = textRect.top();
    const int count = int(events.size());
    for (int i = 0; i < count; ++i) {
        const TSchedulerEvent& event = *events[size_t(i)];
        // Every title is one line of the record font, so the room is known
        // before the title is fitted; an entry that does not fit is not fitted.
        const int textHeight = fm.height();
        const int room = bottom - top;
        if ((i != count - 1 && room < textHeight + 10) || room < textHeight) {
            result.Overflow = true;
            break;
        }
        const QString text = FitCalendarText(event.Caption(), titleFont, fm, width);
        font.setStrikeOut(isCompleted(event));
        canvas.setFont(font);
        DrawCalendarTextTopLeft(canvas, QRect(left, top, width, bottom - top), text, look.RecordFont.Color,
                                look.RecordShadowed, shadowBound);
        top += textHeight;
        ++result.Drawn;
    }
    if (result.Overflow)
        DrawMoreEntriesMarker(canvas, left, bottom - 10, kCalendarTextShadowColor, markerShadowed,
                              look.RecordFont.Color, 10, width);
    return result;
}

TMonthRenderResult RenderMonthCalendar(QImage& bitmap, const TMonthRenderInput& in)
{
    TMonthRenderResult result;
    if (bitmap.isNull()) return result;
    if (bitmap.format() != QImage::Format_RGB888) bitmap.convertTo(QImage::Format_RGB888);

    const TMonthLook& look = in.Look;
    const bool sample = in.Mode == TMonthRenderMode::Sample;
    const bool desktop = in.Mode == TMonthRenderMode::Desktop;
    const bool print = in.Mode == TMonthRenderMode::Print;
    const bool weekNumbers = look.ShowWeekNumbers;
    const QDate first(in.ShownMonth.year(), in.ShownMonth.month(), 1);

    TMonthGeometry g = LayoutMonth(in.Area, look.CaptionFont.Size, look.CellSpacing, weekNumbers, bitmap.size());
    result.Geometry = g;
    if (sample) AnchorSampleMonth(g, bitmap.width());
    const int f2 = 2 * g.F, cw = g.CellWidth, ch = g.CellHeight;

    // Every cell blends with the bitmap as it was before the calendar, so a
    // shadow never shows through a transparent cell. Cells that cannot
    // overlap (no negative spacing) are drawn first, each over its own
    // untouched pixels, and the shadows after them around the cells: no copy
    // of the background is needed. Otherwise the part the cells lie in is
    // copied first and the shadows go before the cells.
    const bool cellsFirst = g.Spacing >= 0;
    QImage backgroundCopy;
    QPoint copyOrigin;
    if (!cellsFirst) {
        QRect cells = g.Header();
        for (int c = 0; c < 7; ++c) cells |= g.DayNameCell(c) | g.DayCell(c, 5);
        if (weekNumbers && !sample) cells |= g.WeekCell(0) | g.WeekCell(5);
        cells &= bitmap.rect();
        backgroundCopy = bitmap.copy(cells);
        copyOrigin = cells.topLeft();
    }
    const QImage& background = cellsFirst ? bitmap : backgroundCopy;
    std::vector<QRect> drawnCells;

    const auto drawShadows = [&] {
        if (!look.ShadowsOn()) return;
        const auto shadow = [&](const QRect& r) {
            DrawSoftShadow(bitmap, r.left(), r.top(), look.ShadowVertOffset, look.ShadowHorOffset, look.ShadowWeight,
                           look.ShadowColor, r.height(), r.width(), drawnCells);
        };
        shadow(g.Header());
        for (int c = 0; c < 7; ++c) shadow(g.DayNameCell(c));
        if (!sample && weekNumbers)
            for (int r = 0; r < 6; ++r) shadow(g.WeekCell(r));
        for (int c = 0; c < 7; ++c)
            for (int r = 0; r < 6; ++r) shadow(g.DayCell(c, r));
    };

    QPainter bitmapCanvas(&bitmap);
    QPainter& canvas = print && in.TextCanvas ? *in.TextCanvas : bitmapCanvas;
    const QFont captionFont = CalendarQFont(look.CaptionFont);
    const int captionHeight = QFontMetrics(captionFont).height();
    const TColor captionColor = look.CaptionFont.Color;
    const CellPainter cellPainter{bitmap, background, copyOrigin, look};
    // The cells are drawn in one pass and the texts in another when the cells
    // go first, else both in one pass; either way in the same order.
    enum TPass { CellsOnly, TextsOnly, CellsAndTexts };
    // With no spacing a text's shadow copy, one pixel beyond its cell, would
    // fall on the next cell, which then covered it; drawn after every cell it
    // is kept within its own cell on that side instead.
    const bool boundShadows = cellsFirst && g.Spacing == 0;
    QRect todayCell;
    bool todayMet = false;

    const auto drawPass = [&](TPass pass) {
        const bool cells = pass != TextsOnly, texts = pass != CellsOnly;
        const auto cell = [&](const QRect& r, const QImage& image, bool otherMonth, bool tint) {
            if (!cells) return;
            cellPainter(r, image, otherMonth, tint);
            if (cellsFirst) drawnCells.push_back(r);
        };
        const auto cellImage = [&](int width, int height) {
            return cells ? MakeCellImage(look, width, height) : QImage();
        };

        // Header.
        if (drawable(g.Header())) {
            cell(g.Header(), cellImage(g.GridWidth, f2), false, false);
            if (texts) {
                if (desktop)
                    result.Arrows = DrawMonthArrows(canvas, g.GridLeft, g.HeaderTop, kCalendarTextShadowColor,
                                                    look.CaptionShadowed, captionColor, f2, g.GridWidth);
                QRect textRect = g.Header();
                if (sample) {
                    if (textRect.left() < 0) textRect.setLeft(0);
                    if (textRect.top() + textRect.height() > bitmap.height()) textRect.setBottom(bitmap.height() - 1);
                }
                canvas.setFont(captionFont);
                DrawCalendarTextCentred(canvas, textRect, in.HeaderText, captionColor, look.CaptionShadowed);
            }
        }

        // Day names.
        if (cw > 0 && f2 > 0) {
            const QImage image = cellImage(cw, f2);
            for (int c = 0; c < 7; ++c) {
                const QRect r = g.DayNameCell(c);
                if (sample && !touches(r, bitmap)) continue;
                const int weekday = columnWeekday(c, in.WeekStartsOnSunday);
                const bool dayOff = !look.IsWorkDay(weekday);
                cell(r, image, false, dayOff);
                if (!texts) continue;
                QRect bound;
                if (boundShadows && c < 6) bound = QRect(r.left(), r.top(), r.width(), r.height() + 1);
                canvas.setFont(captionFont);
                DrawCalendarTextCentred(canvas, r, in.DayNames.value((weekday + 6) % 7),
                                        dayOff ? look.CaptionHolidayColor : captionColor, look.CaptionShadowed, bound);
            }
        }

        // Week numbers, each the number of its row's last day.
        if (!sample && weekNumbers && g.WeekWidth > 0 && ch > 0) {
            const QImage image = cellImage(g.WeekWidth, ch);
            for (int r = 0; r < 6; ++r) {
                const QRect rect = g.WeekCell(r);
                cell(rect, image, false, false);
                if (!texts) continue;
                QRect bound;
                if (boundShadows && r < 5) bound = QRect(rect.left(), rect.top(), rect.width() + 1, rect.height());
                const QDate last = GridCellDate(first, 6, r, in.WeekStartsOnSunday);
                canvas.setFont(captionFont);
                DrawCalendarTextCentred(canvas, rect, QString::number(RowWeekNumber(last, in.WeekStartsOnSunday)),
                                        captionColor, look.CaptionShadowed, bound);
            }
        }

        // Day cells, column by column.
        if (cw > 0 && ch > 0) {
            const QImage image = cellImage(cw, ch);
            for (int c = 0; c < 7; ++c) {
                const bool dayOff = !look.IsWorkDay(columnWeekday(c, in.WeekStartsOnSunday));
                for (int r = 0; r < 6; ++r) {
                    const QRect rect = g.DayCell(c, r);
                    QDate date;
                    bool otherMonth = false;
                    if (sample) {
                        if (!touches(rect, bitmap)) continue;
                    } else {
                        date = GridCellDate(first, c, r, in.WeekStartsOnSunday);
                        otherMonth = date.month() != first.month();
                        if (date == in.Today) {
                            todayCell = rect;
                            todayMet = true;
                        }
                    }
                    cell(rect, image, otherMonth, dayOff);
                    if (!texts) continue;
                    QRect bound;
                    if (boundShadows && r < 5) bound = rect;

                    const int b = look.CellBorder;
                    QRect textRect = rect.adjusted(b + 2, b, -(b + 2), -b);
                    const QString number = QString::number(sample ? 7 * r + c + 1 : date.day());
                    const TColor numberColor = otherMonth ? kCalendarOtherMonthText
                                               : dayOff   ? look.CaptionHolidayColor
                                                          : captionColor;
                    canvas.setFont(captionFont);
                    DrawCalendarTextTopLeft(canvas, textRect, number, numberColor, look.CaptionShadowed, bound);

                    if (sample && r == 0 && (c == 5 || c == 6)) {
                        textRect.setTop(textRect.top() + captionHeight);
                        const QFont recordFont = CalendarQFont(look.RecordFont);
                        canvas.setFont(recordFont);
                        const QString text = FitTextWithEllipsis(in.SampleRecordText, QFontMetrics(recordFont),
                                                                 textRect.width());
                        DrawCalendarTextTopLeft(canvas, textRect, text, look.RecordFont.Color, look.RecordShadowed,
                                                bound);
                    } else if ((desktop || print) && in.Storage) {
                        textRect.setTop(textRect.top() + captionHeight);
                        DrawDayEntries(canvas, textRect, *in.Storage, date, look, look.CaptionShadowed, bound);
                    }
                    if (in.DayCellDone) in.DayCellDone();
                }
            }
        }
    };

    if (cellsFirst) {
        drawPass(CellsOnly);
        drawShadows();
        if (in.CellsDrawn) in.CellsDrawn(bitmap);
        drawPass(TextsOnly);
    } else if (print && in.TextCanvas) {
        // The texts go elsewhere, after every cell.
        drawShadows();
        drawPass(CellsOnly);
        if (in.CellsDrawn) in.CellsDrawn(bitmap);
        drawPass(TextsOnly);
    } else {
        drawShadows();
        drawPass(CellsAndTexts);
    }

    if (!sample && !print && todayMet)
        DrawTodayFrame(bitmap, todayCell.left(), todayCell.top(), kCalendarTodayFrameColor, todayCell.height(),
                       todayCell.width());
    return result;
}

TDesktopCalendarView DesktopCalendarView(TOptionValues& values, bool fromDialog, int previewWidth)
{
    TDesktopCalendarView view;
    view.Look = ReadMonthLook(values, fromDialog);
    view.CalendarArea = values.CalendarAreaPB;
    view.ShowOnPrimaryMonitor = values.CalendarSettings.ShowOnPrimaryMonitor;
    view.PreviewWidth = previewWidth;
    return view;
}

void RenderDesktopCalendar(QImage& bitmap, TMonthRenderMode mode, const TDesktopCalendarView& view,
                           TDesktopCalendar& calendar, const TSchedulerStorage* storage)
{
    TMonthRenderInput in;
    in.Mode = mode;
    in.Look = view.Look;

    // The monitor whose width scales the area: the primary one unless the
    // calendar is shown on the other of exactly two monitors.
    const bool secondary = !view.ShowOnPrimaryMonitor && calendar.Monitors().size() == 2;
    const std::optional<MonitorInfo> monitor = calendar.FindMonitor(!secondary);
    const QRect monitorRect = monitor ? monitor->geometry : QRect(QPoint(0, 0), bitmap.size());
    int previewWidth = view.PreviewWidth;
    if (previewWidth <= 0 && monitorRect.height() > 0)
        previewWidth = int(kPreviewHeight * (float(monitorRect.width()) / float(monitorRect.height())));
    in.Area = ScaleCalendarArea(view.CalendarArea, monitorRect.width(), previewWidth);

    const TDesktopMonthState& shown = calendar.Shown;
    const QDate first = shown.FirstDay();
    in.ShownMonth = QDate(first.year(), first.month(), std::clamp(int(shown.Day), 1, first.daysInMonth()));
    const bool sample = mode == TMonthRenderMode::Sample;
    in.HeaderText = sample ? view.SampleHeaderText : MonthHeaderText(in.ShownMonth);
    if (sample) in.SampleRecordText = view.SampleRecordText;
    in.Today = Today().Date();
    in.WeekStartsOnSunday = shown.WeekStartsOnSunday;
    in.DayNames = shown.DayNames;
    if (in.DayNames.size() < 7) {
        // Before the locale's names were read: take them now, leaving the
        // calendar's own copy alone.
        TDesktopMonthState locale;
        locale.LoadLocaleWeek();
        in.DayNames = locale.DayNames;
    }
    if (mode == TMonthRenderMode::Desktop) in.Storage = storage;

    const TMonthRenderResult result = RenderMonthCalendar(bitmap, in);
    if (mode != TMonthRenderMode::Desktop) return;

    // Kept in screen coordinates for the desktop clicks, which arrive in root
    // window coordinates: the primary monitor need not stand at (0, 0).
    const QPoint offset = monitor ? monitor->geometry.topLeft() : QPoint(0, 0);
    const TMonthGeometry& g = result.Geometry;
    TDesktopGridGeometry& hit = calendar.Grid;
    hit.DesktopGridTop = g.GridTop + offset.y();
    hit.DesktopGridLeft = g.GridLeft + offset.x();
    hit.DesktopCellHeight = g.CellHeight;
    hit.DesktopCellWidth = g.CellWidth;
    hit.DesktopCellSpacing = g.Spacing;
    const TMonthArrowRects& a = result.Arrows;
    calendar.Arrows = {a.PrevYearRect.Translated(offset.x(), offset.y()),
                       a.PrevMonthRect.Translated(offset.x(), offset.y()),
                       a.NextYearRect.Translated(offset.x(), offset.y()),
                       a.NextMonthRect.Translated(offset.x(), offset.y())};
}

void RenderDesktopCalendar(QImage& bitmap, TMonthRenderMode mode, bool fromDialog)
{
    if (!OptionsFrm) return;
    TDesktopCalendarView view = DesktopCalendarView(OptionsFrm->Values, fromDialog, OptionsPreview().PreviewWidth);
    // The sample's texts in the dialog's language.
    view.SampleHeaderText = OptionsFrm->SampleCaptionText;
    view.SampleRecordText = OptionsFrm->SampleCellText;
    RenderDesktopCalendar(bitmap, mode, view, DesktopCalendar(), &EntryStorage());
}
