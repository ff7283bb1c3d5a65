/*
 * Shows as many month calendars as fit the widget, and lets the user select days, scroll months
 * and drop things on days. The selection is a sorted set of Julian day numbers, with a current day
 * that the keys move and an anchor where Shift ranges start. Callers set these two, scroll if
 * needed, and hand the new set to one method that stores it, informs screen readers and emits the
 * change. Painting and hit testing share the same rectangles and cell dates, all derived from
 * cached font metrics.
 */
#include "platform/ui/DateNavigator.h"

#include "platform/core/CalendarNames.h"
#include "platform/core/TDateTime.h"
#include "platform/ui/DateNavigatorAccessible.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace {

QDate FirstOfMonth(QDate d) { return QDate(d.year(), d.month(), 1); }

// Numbers months without a break across years, so months can be compared and subtracted: December
// 2024 is 24299 and January 2025 is 24300.
int MonthIndex(QDate d) { return d.year() * 12 + d.month() - 1; }

// The heading of a weekday column: the short name cut to two characters
// ("Mo", "Tu"), which tells Tuesday from Thursday where one letter would not.
QString DayHeading(const QLocale& locale, int weekday)
{
    return CalendarName(locale.standaloneDayName(weekday, QLocale::ShortFormat)).left(2);
}

} // namespace

TDateNavigator::TDateNavigator(QWidget* parent) : QWidget(parent)
{
    // The static's initialiser runs once per process, so the first navigator installs the factory
    // and later ones do not add it again.
    static const bool accessible = (QAccessible::installFactory(DateNavigatorAccessibleFactory), true);
    Q_UNUSED(accessible);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // Promises Qt that every pixel gets painted, which paintEvent keeps by filling the whole
    // rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_firstDay = locale().firstDayOfWeek();
    const QDate today = Clamp(Today().Date());
    m_current = m_anchor = today;
    // The selection starts with one day, and ApplySelection refuses an empty set. It is set
    // directly here, so construction emits nothing.
    m_selected = {today.toJulianDay()};
    m_firstMonth = FirstOfMonth(today);
}

TDateNavigator::~TDateNavigator() = default;

// An invalid date becomes the minimum. Callers that want to ignore invalid input have to test for
// it first, as SetDate and SelectRange do.
QDate TDateNavigator::Clamp(QDate date)
{
    if (!date.isValid() || date < MinimumDate()) return MinimumDate();
    return date > MaximumDate() ? MaximumDate() : date;
}

// --- Selection ---------------------------------------------------------------

QList<QDate> TDateNavigator::SelectedDates() const
{
    QList<QDate> out;
    out.reserve(qsizetype(m_selected.size()));
    for (qint64 jd : m_selected) out << QDate::fromJulianDay(jd);
    return out;
}

QDate TDateNavigator::FirstDate() const
{
    return m_selected.empty() ? QDate() : QDate::fromJulianDay(*m_selected.begin());
}

QDate TDateNavigator::LastDate() const
{
    return m_selected.empty() ? QDate() : QDate::fromJulianDay(*m_selected.rbegin());
}

bool TDateNavigator::IsSelected(QDate date) const
{
    return date.isValid() && m_selected.count(date.toJulianDay()) != 0;
}

void TDateNavigator::ApplySelection(std::set<qint64> days)
{
    // Repainting and announcing come before the early return, because callers have already moved
    // the current day. Selecting the same range with its ends swapped changes the current day but
    // not the set.
    update();
    AnnounceCurrentDay();
    if (days.empty() || days == m_selected) return;
    m_selected = std::move(days);
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::SelectionWithin);
        QAccessible::updateAccessibility(&event);
    }
    // Emitted last, so receivers find the new selection already in place.
    emit SelectionChanged();
}

void TDateNavigator::AnnounceShownDays()
{
    const QDate first = FirstShownDate(), last = LastShownDate();
    // Many paths call this after a possible change; comparing with the last span keeps a reader
    // from being told to reload an unchanged table.
    if (first == m_announcedFirst && last == m_announcedLast) return;
    m_announcedFirst = first;
    m_announcedLast = last;
    if (!QAccessible::isActive()) return;
    QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&event);
}

void TDateNavigator::AnnounceCurrentDay()
{
    // The remembered day is left alone while there is no focus or no active reader, so the move is
    // not taken as announced.
    if (!QAccessible::isActive() || !hasFocus() || m_current == m_announcedCurrent) return;
    m_announcedCurrent = m_current;
    AnnounceShownDays(); // the day's cell is where a reader looks for it
    QAccessibleEvent event(this, QAccessible::Focus);
    // A day's child number is its distance from the first shown date: if that is the 28th of a
    // 30-day month, the 1st of the next month is child 3.
    event.setChild(int(FirstShownDate().daysTo(m_current)));
    QAccessible::updateAccessibility(&event);
}

// Takes the ends in either order and includes both, so a Shift range can run backwards from the
// anchor.
void TDateNavigator::SelectSpan(QDate a, QDate b)
{
    qint64 from = a.toJulianDay(), to = b.toJulianDay();
    if (from > to) std::swap(from, to);
    std::set<qint64> days;
    // The days come in ascending order, so hinting at the end spares a search for each insertion.
    for (qint64 jd = from; jd <= to; ++jd) days.insert(days.end(), jd);
    ApplySelection(std::move(days));
}

void TDateNavigator::SetDate(QDate date)
{
    if (!date.isValid()) return;
    date = Clamp(date);
    m_current = m_anchor = date;
    EnsureShown(date);
    ApplySelection({date.toJulianDay()});
}

void TDateNavigator::SelectRange(QDate first, QDate last)
{
    if (!first.isValid() || !last.isValid()) return;
    first = Clamp(first);
    last = Clamp(last);
    // The given order is kept: a later Shift+arrow moves the end at last and holds first, even
    // when last is the earlier date.
    m_anchor = first;
    m_current = last;
    EnsureShown(last);
    SelectSpan(first, last);
}

// The dates need not be adjacent. Those outside the range are dropped, not clamped as in SetDate,
// and if none is left the selection stays as it was.
void TDateNavigator::SelectDates(const QList<QDate>& dates)
{
    std::set<qint64> days;
    for (const QDate& d : dates)
        if (d.isValid() && d >= MinimumDate() && d <= MaximumDate()) days.insert(d.toJulianDay());
    if (days.empty()) return;
    m_current = m_anchor = QDate::fromJulianDay(*days.begin());
    EnsureShown(m_current);
    ApplySelection(std::move(days));
}

void TDateNavigator::MoveCurrent(QDate to, bool extend)
{
    to = Clamp(to);
    m_current = to;
    // While extending, the anchor stays, so the range can shrink again: with anchor 10 and current
    // day 12, Shift+Left leaves 10 to 11.
    if (!extend) m_anchor = to;
    EnsureShown(to);
    if (extend)
        SelectSpan(m_anchor, to);
    else
        ApplySelection({to.toJulianDay()});
}

// --- What is shown -------------------------------------------------------------

int TDateNavigator::MonthColumns() const
{
    // At least one column, even when the widget is narrower than a month; MonthRect divides by
    // this number.
    return std::max(1, width() / M().blockW);
}

int TDateNavigator::MonthRows() const
{
    return std::max(1, height() / M().blockH);
}

QDate TDateNavigator::BlockStart(int index) const
{
    const QDate first = m_firstMonth.addMonths(index);
    // Days to go back from the 1st to the start of its week. For a month starting on a Thursday
    // (4) this is 3 with Monday (1) first and 4 with Sunday (7) first; adding 7 keeps the
    // remainder from going negative.
    const int offset = (first.dayOfWeek() - int(m_firstDay) + 7) % 7;
    return first.addDays(-offset);
}

QDate TDateNavigator::FirstShownDate() const
{
    return std::max(BlockStart(0), MinimumDate());
}

QDate TDateNavigator::LastShownDate() const
{
    // A month block has six rows of seven days, so its last cell is 41 days after its first.
    return std::min(BlockStart(MonthCount() - 1).addDays(41), MaximumDate());
}

void TDateNavigator::SetFirstMonth(QDate month)
{
    // Scrolling beyond the start of the range is clamped back to the month already shown, and the
    // comparison below then ends the call.
    month = FirstOfMonth(Clamp(month));
    // Keep the last shown month inside the reachable range while there is
    // room to do so.
    const int lastAllowed = MonthIndex(MaximumDate()) - (MonthCount() - 1);
    if (MonthIndex(month) > lastAllowed)
        month = std::max(FirstOfMonth(MinimumDate()), FirstOfMonth(MaximumDate()).addMonths(-(MonthCount() - 1)));
    if (month == m_firstMonth) return;
    m_firstMonth = month;
    update();
    AnnounceShownDays();
}

// Scrolls no further than needed: an earlier month becomes the first shown, a later one the last.
// With March to May shown, a day in June gives April to June.
void TDateNavigator::EnsureShown(QDate date)
{
    const QDate month = FirstOfMonth(date);
    if (month < m_firstMonth)
        SetFirstMonth(month);
    else if (month > LastShownMonth())
        SetFirstMonth(month.addMonths(-(MonthCount() - 1)));
}

// --- Looks ---------------------------------------------------------------------

void TDateNavigator::SetFirstDayOfWeek(Qt::DayOfWeek day)
{
    if (day == m_firstDay) return;
    // The cached metrics stay valid, because the column width is taken from the widest of all
    // seven headings.
    m_firstDay = day;
    update();
    AnnounceShownDays();
}

void TDateNavigator::SetShowWeekNumbers(bool show)
{
    if (show == m_weekNumbers) return;
    m_weekNumbers = show;
    // The number column is part of the block width, so a different number of months may fit
    // afterwards.
    m_metricsValid = false;
    updateGeometry();
    update();
}

void TDateNavigator::SetNavigatorFont(const QFont& font)
{
    setFont(font); // changeEvent drops the metrics
}

QSize TDateNavigator::MonthSize() const
{
    return QSize(M().blockW, M().blockH);
}

int TDateNavigator::WeekNumber(QDate rowStart)
{
    // The fourth day of the row decides which year the week belongs to, and the week holding 4
    // January is week 1. With Monday first this is the ISO week: the row from Monday 29 December
    // 2025 reaches 1 January 2026, whose week 1 starts on that same Monday, so it is number 1.
    const int year = rowStart.addDays(3).year();
    const QDate jan4(year, 1, 4);
    const QDate week1 = jan4.addDays(-((jan4.dayOfWeek() - rowStart.dayOfWeek() + 7) % 7));
    return int(week1.daysTo(rowStart) / 7) + 1;
}

TDateNavigator::Metrics TDateNavigator::ComputeMetrics() const
{
    const QFontMetrics fm(font());
    const int h = fm.height();
    const int digits = fm.horizontalAdvance(QStringLiteral("00"));
    int names = 0;
    for (int d = 1; d <= 7; ++d) names = std::max(names, fm.horizontalAdvance(DayHeading(locale(), d)));
    Metrics m;
    m.cellW = std::max(digits, names) + std::max(6, h / 2);
    m.cellH = h + 3;
    m.captionH = h + 8;
    m.dayNamesH = h + 4;
    m.weekW = m_weekNumbers ? digits + 8 : 0;
    m.pad = 6;
    // With cells 20 pixels wide and no week numbers, a block is 12 + 140 = 152 pixels wide.
    m.blockW = 2 * m.pad + m.weekW + 7 * m.cellW;
    // Six rows are always counted, so blocks are equally high and can be tiled. The parts have to
    // match the offsets in DaysArea and CaptionRect.
    m.blockH = m.captionH + 2 + m.dayNamesH + 1 + 6 * m.cellH + m.pad;
    return m;
}

// Computed on first use and then kept; whatever changes the font, the locale or the week number
// column has to clear the valid flag.
const TDateNavigator::Metrics& TDateNavigator::M() const
{
    if (!m_metricsValid) {
        m_metrics = ComputeMetrics();
        m_metricsValid = true;
    }
    return m_metrics;
}

// --- Geometry --------------------------------------------------------------------

QPoint TDateNavigator::Origin() const
{
    // Spare width is split evenly left and right. The lower bound keeps the left edge visible when
    // even one block is too wide.
    return QPoint(std::max(0, (width() - MonthColumns() * M().blockW) / 2), 0);
}

QRect TDateNavigator::MonthRect(int index) const
{
    if (index < 0 || index >= MonthCount()) return {};
    const int cols = MonthColumns();
    const QPoint o = Origin();
    // Blocks fill row by row: with three columns, index 4 is the second block of the second row.
    return QRect(o.x() + (index % cols) * M().blockW, o.y() + (index / cols) * M().blockH, M().blockW, M().blockH);
}

QRect TDateNavigator::CaptionRect(int index) const
{
    const QRect block = MonthRect(index);
    if (block.isNull()) return {};
    return QRect(block.left() + 1, block.top() + 1, block.width() - 2, M().captionH);
}

QRect TDateNavigator::PreviousArrowRect() const
{
    const QRect c = CaptionRect(0);
    return QRect(c.left() + 2, c.top(), c.height(), c.height());
}

QRect TDateNavigator::NextArrowRect() const
{
    const QRect c = CaptionRect(MonthCount() - 1);
    // Mirrors the previous arrow: the square's last pixel column is right() - 2, which leaves the
    // same two pixels free at the edge.
    return QRect(c.right() - 1 - c.height(), c.top(), c.height(), c.height());
}

// Expects an index below MonthCount: for any other, MonthRect is null, yet a rectangle of full
// size would still come out.
QRect TDateNavigator::DaysArea(int index) const
{
    const QRect block = MonthRect(index);
    const Metrics& m = M();
    const int top = block.top() + 1 + m.captionH + 2 + m.dayNamesH + 1;
    return QRect(block.left() + m.pad + m.weekW, top, 7 * m.cellW, 6 * m.cellH);
}

QRect TDateNavigator::CellRect(int index, int row, int col) const
{
    const QRect area = DaysArea(index);
    return QRect(area.left() + col * M().cellW, area.top() + row * M().cellH, M().cellW, M().cellH);
}

// Gives an invalid date for a cell that stays blank. With March to May shown, the April days at
// the end of March's block are blank and appear once, in April's own block.
QDate TDateNavigator::CellDate(int index, int row, int col) const
{
    const QDate d = BlockStart(index).addDays(row * 7 + col);
    if (d < MinimumDate() || d > MaximumDate()) return {};
    const QDate month = m_firstMonth.addMonths(index);
    if (d.month() == month.month() && d.year() == month.year()) return d;
    // Neighbouring months show only at the outer ends of the shown span.
    if (d < month && index == 0) return d;
    if (d > month && index == MonthCount() - 1) return d;
    return {};
}

QDate TDateNavigator::DateAt(QPoint pos) const
{
    const Metrics& m = M();
    const QPoint o = Origin();
    if (pos.x() < o.x() || pos.y() < o.y()) return {};
    const int col = (pos.x() - o.x()) / m.blockW, row = (pos.y() - o.y()) / m.blockH;
    // The right margin can give a column one too many, whose index would be that of the first
    // month in the next row.
    if (col >= MonthColumns() || row >= MonthRows()) return {};
    const int index = row * MonthColumns() + col;
    const QRect area = DaysArea(index);
    if (!area.contains(pos)) return {};
    return CellDate(index, (pos.y() - area.top()) / m.cellH, (pos.x() - area.left()) / m.cellW);
}

QRect TDateNavigator::DayRect(QDate date) const
{
    if (!date.isValid() || date < FirstShownDate() || date > LastShownDate()) return {};
    for (int i = 0; i < MonthCount(); ++i) {
        const qint64 n = BlockStart(i).daysTo(date);
        // Neighbouring blocks overlap in dates, so being within the 42 days is not enough; the
        // comparison with CellDate finds the block that really draws the day.
        if (n < 0 || n >= 42) continue;
        const int row = int(n / 7), col = int(n % 7);
        if (CellDate(i, row, col) == date) return CellRect(i, row, col);
    }
    return {};
}

// --- Bold days -------------------------------------------------------------------

void TDateNavigator::SetBoldDaysSource(const IDateNavigatorBoldDays* source)
{
    // Null is accepted: the list then stays empty and no day is bold.
    m_boldSource = source;
    RefreshBoldDays();
}

void TDateNavigator::RefreshBoldDays()
{
    // Only marks the list as out of date; the source is asked again at the next painting or
    // ShowsBold call.
    m_boldValid = false;
    update();
}

void TDateNavigator::UpdateBoldDays() const
{
    const QDate first = FirstShownDate(), last = LastShownDate();
    // The list belongs to one shown span, so scrolling asks the source again while plain repaints
    // do not.
    if (m_boldValid && first == m_boldFirst && last == m_boldLast) return;
    m_bold = m_boldSource ? m_boldSource->BoldDays(first, last) : std::vector<bool>();
    m_boldFirst = first;
    m_boldLast = last;
    m_boldValid = true;
}

bool TDateNavigator::ShowsBold(QDate date) const
{
    UpdateBoldDays();
    return IsBold(date);
}

bool TDateNavigator::IsBold(QDate date) const
{
    if (!m_boldValid || !date.isValid() || date < m_boldFirst || date > m_boldLast) return false;
    const auto n = size_t(m_boldFirst.daysTo(date));
    // A source may return fewer entries than days shown; the days beyond its end are not bold.
    return n < m_bold.size() && m_bold[n];
}

// --- Painting --------------------------------------------------------------------

void TDateNavigator::paintEvent(QPaintEvent*)
{
    // Done once ahead of the cells, because IsBold only reads the cached list.
    UpdateBoldDays();
    const Metrics& m = M();
    const QPalette& pal = palette();
    const QDate today = Today().Date();
    QPainter p(this);
    p.fillRect(rect(), pal.color(QPalette::Base));

    QFont plain = font();
    // Bold is taken off the widget's own font, or marked days would not stand out in a bold one.
    plain.setBold(false);
    QFont bold = plain;
    bold.setBold(true);
    QFont captionFont = plain;
    captionFont.setBold(true);

    const int count = MonthCount();
    for (int i = 0; i < count; ++i) {
        const QDate month = m_firstMonth.addMonths(i);
        const QRect caption = CaptionRect(i);
        p.fillRect(caption, pal.color(QPalette::Button));
        p.setPen(pal.color(QPalette::ButtonText));
        p.setFont(captionFont);
        p.drawText(caption, Qt::AlignCenter, CalendarName(locale().standaloneMonthName(month.month())) + QLatin1Char(' ') + QString::number(month.year()));

        // Scroll arrows: small filled triangles.
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setBrush(pal.color(QPalette::ButtonText));
        p.setPen(Qt::NoPen);
        const int a = std::max(3, m.captionH / 4);
        if (i == 0) {
            const QPoint c = PreviousArrowRect().center();
            p.drawPolygon(QPolygon({QPoint(c.x() - a / 2, c.y()), QPoint(c.x() + a / 2, c.y() - a), QPoint(c.x() + a / 2, c.y() + a)}));
        }
        if (i == count - 1) {
            const QPoint c = NextArrowRect().center();
            p.drawPolygon(QPolygon({QPoint(c.x() + a / 2, c.y()), QPoint(c.x() - a / 2, c.y() - a), QPoint(c.x() - a / 2, c.y() + a)}));
        }
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(Qt::NoBrush);

        // Day names and the line under them.
        const QRect area = DaysArea(i);
        p.setFont(plain);
        p.setPen(pal.color(QPalette::Text));
        // bottom() is the caption's last pixel row, so + 3 leaves two rows free, the same gap
        // DaysArea counts.
        const int namesTop = caption.bottom() + 3;
        for (int c = 0; c < 7; ++c) {
            // Turns a column into a weekday from 1 to 7: with Sunday (7) first, column 0 gives 7
            // and column 1 gives 1.
            const int weekday = (int(m_firstDay) - 1 + c) % 7 + 1;
            p.drawText(QRect(area.left() + c * m.cellW, namesTop, m.cellW, m.dayNamesH), Qt::AlignCenter,
                       DayHeading(locale(), weekday));
        }
        p.setPen(pal.color(QPalette::Mid));
        p.drawLine(area.left(), area.top() - 1, area.right(), area.top() - 1);

        for (int r = 0; r < 6; ++r) {
            // Rows left wholly blank, as at the end of an inner month, get no week number.
            bool rowShown = false;
            for (int c = 0; c < 7; ++c) {
                const QDate d = CellDate(i, r, c);
                if (!d.isValid()) continue;
                rowShown = true;
                const QRect cell = CellRect(i, r, c);
                const bool selected = IsSelected(d);
                const bool other = d.month() != month.month() || d.year() != month.year();
                if (selected) p.fillRect(cell, pal.color(QPalette::Highlight));
                if (d == m_dropDay) {
                    QColor fill = pal.color(QPalette::Highlight);
                    // On a selected day the fill is fully transparent, so the thick frame alone
                    // marks the drop target.
                    fill.setAlpha(selected ? 0 : 70);
                    p.fillRect(cell, fill);
                    p.setPen(QPen(pal.color(QPalette::Highlight).darker(130), 2));
                    p.drawRect(cell.adjusted(1, 1, -1, -1));
                }
                QColor text = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
                if (other && !selected) text = pal.color(QPalette::Disabled, QPalette::Text);
                p.setPen(text);
                p.setFont(IsBold(d) ? bold : plain);
                p.drawText(cell, Qt::AlignCenter, QString::number(d.day()));
                if (d == today) {
                    p.setPen(QPen(TodayFrameColor(), 1));
                    p.drawRect(cell.adjusted(0, 0, -1, -1));
                }
                // The focus frame is drawn whatever the style: many styles show
                // focus only after a key press, and the current day must be
                // findable before the first arrow key.
                if (d == m_current && hasFocus()) {
                    p.setPen(QPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text), 1, Qt::DotLine));
                    p.drawRect(cell.adjusted(1, 1, -2, -2));
                }
            }
            if (m_weekNumbers && rowShown) {
                const QRect cell(area.left() - m.weekW, area.top() + r * m.cellH, m.weekW - 3, m.cellH);
                p.setFont(plain);
                p.setPen(pal.color(QPalette::Disabled, QPalette::Text));
                // Counted from the row's first day even when that cell is blank, because
                // WeekNumber needs the start of the week.
                p.drawText(cell, Qt::AlignRight | Qt::AlignVCenter, QString::number(WeekNumber(BlockStart(i).addDays(r * 7))));
            }
        }
        if (m_weekNumbers) {
            p.setPen(pal.color(QPalette::Mid));
            p.drawLine(area.left() - 2, area.top(), area.left() - 2, area.bottom());
        }
    }
}

void TDateNavigator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    SetFirstMonth(m_firstMonth); // more months may have to start earlier near the end of the range
    // SetFirstMonth announces only when the first month moves, but a new size can also change how
    // many months follow it.
    AnnounceShownDays();
}

void TDateNavigator::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LocaleChange
        || event->type() == QEvent::StyleChange) {
        // Cell sizes come from the font and from the locale's day names, so both kinds of change
        // outdate them.
        m_metricsValid = false;
        updateGeometry();
        update();
        AnnounceShownDays();
    }
    QWidget::changeEvent(event);
}

// --- Mouse and keys ------------------------------------------------------------

void TDateNavigator::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    // The arrows are tested before the days; they scroll by one month and leave the selection and
    // the current day alone.
    if (PreviousArrowRect().contains(pos)) {
        SetFirstMonth(m_firstMonth.addMonths(-1));
        return;
    }
    if (NextArrowRect().contains(pos)) {
        SetFirstMonth(m_firstMonth.addMonths(1));
        return;
    }
    const QDate d = DateAt(pos);
    if (!d.isValid()) return;
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods & Qt::ShiftModifier) {
        // The anchor is left in place, so each Shift+click starts from the same day: with anchor
        // 10, clicking 15 and then 8 ends with 8 to 10.
        m_current = d;
        m_dragSelecting = true;
        SelectSpan(m_anchor, d);
    } else if (mods & Qt::ControlModifier) {
        m_current = m_anchor = d;
        std::set<qint64> days = m_selected;
        // erase reports how many entries it removed; zero means the day was not selected, so it is
        // added instead.
        if (!days.erase(d.toJulianDay())) days.insert(d.toJulianDay());
        // The last selected day stays: the selection is never empty.
        ApplySelection(std::move(days));
    } else {
        m_current = m_anchor = d;
        m_dragSelecting = true;
        ApplySelection({d.toJulianDay()});
    }
}

void TDateNavigator::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragSelecting || !(event->buttons() & Qt::LeftButton)) return;
    const QDate d = DateAt(event->position().toPoint());
    // Over a gap or the same day nothing is rebuilt, and the range last reached stays.
    if (!d.isValid() || d == m_current) return;
    m_current = d;
    SelectSpan(m_anchor, d);
}

void TDateNavigator::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) m_dragSelecting = false;
    QWidget::mouseReleaseEvent(event);
}

void TDateNavigator::keyPressEvent(QKeyEvent* event)
{
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const QDate c = m_current;
    switch (event->key()) {
    case Qt::Key_Left: MoveCurrent(c.addDays(-1), extend); break;
    case Qt::Key_Right: MoveCurrent(c.addDays(1), extend); break;
    case Qt::Key_Up: MoveCurrent(c.addDays(-7), extend); break;
    case Qt::Key_Down: MoveCurrent(c.addDays(7), extend); break;
    // addMonths keeps the day number where it can and otherwise takes the month's last day: from
    // 31 March this reaches 28 or 29 February.
    case Qt::Key_PageUp: MoveCurrent(c.addMonths(-1), extend); break;
    case Qt::Key_PageDown: MoveCurrent(c.addMonths(1), extend); break;
    case Qt::Key_Home: MoveCurrent(FirstOfMonth(c), extend); break;
    case Qt::Key_End: MoveCurrent(QDate(c.year(), c.month(), c.daysInMonth()), extend); break;
    default:
        // Typed characters do nothing here and go no further; other keys
        // (Tab, Return, Escape, shortcuts) stay with the parent.
        if (!event->text().isEmpty() && event->text().at(0).isPrint()
            && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TDateNavigator::setContextMenu(QMenu* menu)
{
    m_menu = menu;
}

QMenu* TDateNavigator::contextMenu() const
{
    return m_menu;
}

void TDateNavigator::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Mouse) {
        // A right click on a day outside the selection selects that day, so
        // the menu's commands apply to what the user pointed at.
        const QDate d = DateAt(event->pos());
        if (d.isValid() && !IsSelected(d)) {
            m_current = m_anchor = d;
            ApplySelection({d.toJulianDay()});
        }
    } else {
        const QRect cell = DayRect(m_current);
        // Opened from the keyboard, the menu appears at the current day, or in the middle of the
        // widget when that day is scrolled out of view.
        at = mapToGlobal(cell.isNull() ? rect().center() : cell.center());
    }
    if (!m_menu) {
        event->ignore();
        return;
    }
    m_menu->popup(at);
    event->accept();
}

void TDateNavigator::focusInEvent(QFocusEvent* event)
{
    // The dotted frame around the current day depends on focus, so gaining or losing it needs a
    // repaint.
    update();
    QWidget::focusInEvent(event);
    // The day the keys move is what a screen reader reads on coming in.
    m_announcedCurrent = QDate();
    AnnounceCurrentDay();
}

void TDateNavigator::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

// --- Drop target ---------------------------------------------------------------

void TDateNavigator::SetDropDay(QDate date)
{
    // Moves arrive many times over the same day; this saves a repaint for each. An invalid date
    // stands for no marked day.
    if (date == m_dropDay) return;
    m_dropDay = date;
    update();
}

void TDateNavigator::dragEnterEvent(QDragEnterEvent* event)
{
    // Taking the enter makes the navigator the drag's target, so the moves
    // and the drop reach it; the move that always follows at once asks the
    // receiver about the day.
    event->acceptProposedAction();
}

void TDateNavigator::dragMoveEvent(QDragMoveEvent* event)
{
    const QDate d = DateAt(event->position().toPoint());
    // The event starts out refused, so a drop is possible only if a receiver accepts it. Receivers
    // are also asked where there is no day, with an invalid date.
    event->ignore();
    emit DragOverDay(event, d);
    SetDropDay(event->isAccepted() && d.isValid() ? d : QDate());
}

void TDateNavigator::dragLeaveEvent(QDragLeaveEvent* event)
{
    SetDropDay({});
    QWidget::dragLeaveEvent(event);
}

void TDateNavigator::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the mark has to be removed here.
    SetDropDay({});
    event->ignore();
    emit DroppedOnDay(event, DateAt(event->position().toPoint()));
}
