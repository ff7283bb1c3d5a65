/*
 * Lets assistive technology read the month navigator as a table of days, seven columns wide with
 * one row per week. The factory makes one table interface for a navigator, which creates a cell
 * interface the first time a shown day is asked for and keeps its id by Julian day number. Child
 * indexes count from the first shown day, while rows and columns count from the start of that
 * day's week. Cells hold only their date and read everything else live from the widget. When the
 * shown days change, all cells are deleted and made again on demand.
 */
#include "platform/ui/DateNavigatorAccessible.h"

#include "platform/ui/AccessibleLeaf.h"
#include "platform/ui/DateNavigator.h"

#include <QLocale>

TDateNavigatorTexts& DateNavigatorTexts()
{
    // One shared, writable instance; cells read it at each call, so a changed text takes effect at
    // the next query.
    static TDateNavigatorTexts texts;
    return texts;
}

QAccessibleInterface* DateNavigatorAccessibleFactory(const QString&, QObject* object)
{
    // Null for other objects lets Qt go on to the next installed factory.
    if (auto* navigator = qobject_cast<TDateNavigator*>(object)) return new TDateNavigatorAccessible(navigator);
    return nullptr;
}

namespace {

bool isShown(const TDateNavigator* navigator, QDate date)
{
    // A null navigator or an invalid date counts as not shown, so callers can pass either
    // unchecked.
    return navigator && date.isValid() && date >= navigator->FirstShownDate() && date <= navigator->LastShownDate();
}

// One day of the navigator. It belongs to the navigator's interface, which
// registers it and deletes it when the shown days change.
class TDayCellAccessible : public TAccessibleLeaf, public QAccessibleTableCellInterface
{
public:
    TDayCellAccessible(TDateNavigator* navigator, QDate date)
        : TAccessibleLeaf(navigator), m_navigator(navigator), m_date(date)
    {
    }

    bool isValid() const override { return isShown(m_navigator, m_date); }
    QAccessible::Role role() const override { return QAccessible::Cell; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid()) return QString();
        switch (t) {
        case QAccessible::Name: return QLocale().toString(m_date, QLocale::LongFormat);
        case QAccessible::Description:
            // ShowsBold rather than IsBold, since a screen reader may ask before the new days have
            // been painted.
            return m_navigator->ShowsBold(m_date) ? DateNavigatorTexts().HasEntries : QString();
        default: return QString();
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.selected = m_navigator->IsSelected(m_date);
        s.focusable = true;
        // Only the current day can have the focus, and only while the widget itself has it.
        s.focused = m_date == m_navigator->Date() && m_navigator->hasFocus();
        return s;
    }

    QRect rect() const override
    {
        if (!isValid()) return QRect();
        const QRect cell = m_navigator->DayRect(m_date);
        return cell.isNull() ? QRect() : QRect(m_navigator->mapToGlobal(cell.topLeft()), cell.size());
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast to the exact base matters: the caller turns the void pointer straight back into
        // that interface type.
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return isValid() && m_navigator->IsSelected(m_date); }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return offset() % 7; }
    int rowIndex() const override { return offset() / 7; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    // Days from the table's first cell, from which row and column follow: offset 16 is row 2,
    // column 2. A day no longer shown gives 0.
    int offset() const
    {
        auto* table = static_cast<TDateNavigatorAccessible*>(parent());
        return table && isValid() ? int(table->TableStart().daysTo(m_date)) : 0;
    }

    // Becomes null when the widget is destroyed, which makes the cell invalid.
    QPointer<TDateNavigator> m_navigator;
    QDate m_date;
};

} // namespace

TDateNavigatorAccessible::TDateNavigatorAccessible(TDateNavigator* navigator)
    : QAccessibleWidget(navigator, QAccessible::Table)
{
}

TDateNavigatorAccessible::~TDateNavigatorAccessible() { dropCells(); }

TDateNavigator* TDateNavigatorAccessible::Navigator() const { return static_cast<TDateNavigator*>(widget()); }

void* TDateNavigatorAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// Steps back to the first day of the week that holds the first shown day. With Sunday (7) as first
// day and a Monday (1) shown first, (1 - 7 + 7) % 7 = 1 day back; adding 7 keeps the remainder
// from going negative.
QDate TDateNavigatorAccessible::TableStart() const
{
    const TDateNavigator* navigator = Navigator();
    const QDate first = navigator->FirstShownDate();
    return first.addDays(-((first.dayOfWeek() - int(navigator->FirstDayOfWeek()) + 7) % 7));
}

// Returns the same object for a day until the cells are dropped, which indexOfChild relies on when
// it compares pointers. If the registered interface is gone, a new one takes its place in the map.
QAccessibleInterface* TDateNavigatorAccessible::DayCell(QDate date) const
{
    TDateNavigator* navigator = Navigator();
    if (!isShown(navigator, date)) return nullptr;
    const auto found = m_cells.constFind(date.toJulianDay());
    if (found != m_cells.constEnd())
        if (QAccessibleInterface* cell = QAccessible::accessibleInterface(*found)) return cell;
    auto* cell = new TDayCellAccessible(navigator, date);
    m_cells.insert(date.toJulianDay(), QAccessible::registerAccessibleInterface(cell));
    return cell;
}

void TDateNavigatorAccessible::dropCells()
{
    // Deleting by id also removes the cell from Qt's registry; pointers handed out earlier are
    // dangling afterwards.
    for (const QAccessible::Id id : std::as_const(m_cells)) QAccessible::deleteAccessibleInterface(id);
    m_cells.clear();
}

int TDateNavigatorAccessible::childCount() const
{
    const TDateNavigator* navigator = Navigator();
    // Both ends count, hence the 1 added.
    return int(navigator->FirstShownDate().daysTo(navigator->LastShownDate())) + 1;
}

QAccessibleInterface* TDateNavigatorAccessible::child(int index) const
{
    if (index < 0) return nullptr;
    // An index past the last shown day yields null from DayCell.
    return DayCell(Navigator()->FirstShownDate().addDays(index));
}

int TDateNavigatorAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child || child->role() != QAccessible::Cell || child->parent() != this) return -1;
    // Searches only cells already created, because a child of this table must have come from
    // DayCell.
    for (auto it = m_cells.constBegin(); it != m_cells.constEnd(); ++it)
        if (QAccessible::accessibleInterface(it.value()) == child)
            return int(Navigator()->FirstShownDate().daysTo(QDate::fromJulianDay(it.key())));
    return -1;
}

QAccessibleInterface* TDateNavigatorAccessible::childAt(int x, int y) const
{
    const TDateNavigator* navigator = Navigator();
    // Off the days DateAt gives an invalid date, and so the result is null.
    return DayCell(navigator->DateAt(navigator->mapFromGlobal(QPoint(x, y))));
}

QAccessible::State TDateNavigatorAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.multiSelectable = true;
    return s;
}

int TDateNavigatorAccessible::rowCount() const
{
    // The last day's row index plus one: 41 days after the start gives 41 / 7 + 1 = 6 rows.
    return int(TableStart().daysTo(Navigator()->LastShownDate())) / 7 + 1;
}

QAccessibleInterface* TDateNavigatorAccessible::cellAt(int row, int column) const
{
    if (row < 0 || column < 0 || column > 6) return nullptr;
    // Widened to 64 bits so that a huge row cannot overflow; days outside the shown span give
    // null.
    return DayCell(TableStart().addDays(qint64(row) * 7 + column));
}

int TDateNavigatorAccessible::selectedCellCount() const { return int(selectedCells().size()); }

// Selected days scrolled out of view have no cell and are left out, so the count can be lower than
// the navigator's own.
QList<QAccessibleInterface*> TDateNavigatorAccessible::selectedCells() const
{
    QList<QAccessibleInterface*> cells;
    for (const QDate& date : Navigator()->SelectedDates())
        if (QAccessibleInterface* cell = DayCell(date)) cells << cell;
    return cells;
}

QString TDateNavigatorAccessible::columnDescription(int column) const
{
    if (column < 0 || column > 6) return QString();
    // Qt numbers days 1 (Monday) to 7. With Sunday first, column 0 gives 6 % 7 + 1 = 7 and column
    // 1 gives 7 % 7 + 1 = 1.
    return QLocale().standaloneDayName((int(Navigator()->FirstDayOfWeek()) - 1 + column) % 7 + 1);
}

void TDateNavigatorAccessible::modelChange(QAccessibleTableModelChangeEvent*)
{
    // The navigator announces only that the shown days changed: every cell
    // may now stand for another place or none.
    dropCells();
}
