/*
 * Carries column order, widths and sorting between a registered IGridLayout and three registry
 * texts. Until a grid has been handed to SetMainGridLayout, LoadGridColumns and SaveGridColumns
 * return without touching the registry. Loading splits the texts with SplitList, lets go of the
 * key and only then changes the grid; saving questions the grid first and writes the JoinList
 * texts last.
 */
#include "app/settings/GridLayoutSettings.h"

#include "app/settings/RegistryFunctions.h"
#include "platform/registry/Registry.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace {

const QString MainGridKey = QStringLiteral("MainForm\\Calendar");
const QString ColumnsValue = QStringLiteral("CalendarColumnsList");
const QString SizesValue = QStringLiteral("CalendarSizeList");
const QString SortValue = QStringLiteral("CalendarSortList");

IGridLayout*& mainGrid()
{
    static IGridLayout* grid = nullptr;
    return grid;
}

// A stored list: nothing when the value is missing or not a text.
void readList(TRegistry& reg, const QString& name, QStringList& items)
{
    if (const std::optional<QString> text = reg.TryReadString(name)) SplitList(*text, items);
}

// "<name>-A" or "<name>-D" naming one of the grid's columns; none otherwise.
std::optional<TGridSortItem> sortItem(const QString& item, const QStringList& columns)
{
    // Three characters are the least that leaves a name: "Title-D" gives "Title" descending, while
    // "-A" is refused. Just the last two characters are cut off, so a hyphen inside a name does no
    // harm.
    if (item.size() < 3 || item.at(item.size() - 2) != u'-') return std::nullopt;
    const QChar direction = item.back();
    if (direction != u'A' && direction != u'D') return std::nullopt;
    const QString name = item.first(item.size() - 2);
    if (!columns.contains(name)) return std::nullopt;
    return TGridSortItem{name, direction == u'D'};
}

} // namespace

void SetMainGridLayout(IGridLayout* grid) { mainGrid() = grid; }
IGridLayout* MainGridLayout() { return mainGrid(); }

void LoadGridColumns(bool mainGridWanted)
{
    if (!mainGridWanted) return; // the day popup's grid does not exist yet
    IGridLayout* grid = mainGrid();
    if (!grid) return;

    QStringList columns, widths, sorts;
    {
        TRegistry reg;
        try {
            OpenSettingsKey(reg, MainGridKey);
        } catch (const ESettingsKeyUnavailable&) {
            return; // the settings store has said why; the grid keeps its design layout
        }
        readList(reg, ColumnsValue, columns);
        readList(reg, SizesValue, widths);
        readList(reg, SortValue, sorts);
    }

    const QStringList own = grid->ColumnNames();
    QSet<QString> placed;
    int position = 0;
    // The index i walks the stored items, while position counts only the accepted ones. With
    // "A;X;B;" and "50;60;70;", X being unknown, A moves to 0 and B to 1, and B still takes its
    // own width 70.
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString& name = columns[i];
        if (!own.contains(name) || GridKeyColumnNames.contains(name) || placed.contains(name)) continue;
        placed.insert(name);
        grid->MoveColumn(name, position++);
        // The width item of the same place; a missing or non-numeric one keeps the width.
        bool ok = false;
        const int width = i < widths.size() ? widths[i].toInt(&ok) : 0;
        // std::clamp needs a lower bound that is not above the upper one, so a maximum below the
        // minimum is raised to it: limits of 20 and 0 turn a stored 50 into 20.
        if (ok)
            grid->SetColumnWidth(name, std::clamp(width, grid->ColumnMinWidth(name),
                                                  std::max(grid->ColumnMinWidth(name), grid->ColumnMaxWidth(name))));
    }

    QList<TGridSortItem> sort;
    for (const QString& item : sorts) {
        const std::optional<TGridSortItem> parsed = sortItem(item, own);
        if (!parsed) continue;
        // The first mention of a column wins: "Title-A;Title-D;" sorts by Title ascending.
        const bool repeated = std::any_of(sort.begin(), sort.end(),
                                          [&](const TGridSortItem& s) { return s.Name == parsed->Name; });
        if (!repeated) sort.append(*parsed);
    }
    if (!sort.isEmpty()) grid->SetSortColumns(sort);

    if (grid->HasRows()) grid->SelectFirstRow();
    grid->FitColumns();
}

void SaveGridColumns(bool mainGridWanted)
{
    if (!mainGridWanted) return;
    IGridLayout* grid = mainGrid();
    if (!grid) return;
    const QStringList own = grid->ColumnNames();
    // Checked before the key is opened, so a grid without its key columns leaves the stored layout
    // untouched.
    for (const QString& key : GridKeyColumnNames)
        if (!own.contains(key)) return;

    QStringList columns, widths, sorts;
    for (const QString& name : own) {
        if (GridKeyColumnNames.contains(name)) continue;
        columns << name;
        widths << QString::number(grid->ColumnWidth(name));
    }
    for (const TGridSortItem& item : grid->SortColumns())
        sorts << item.Name + (item.Descending ? QStringLiteral("-D") : QStringLiteral("-A"));

    TRegistry reg;
    OpenSettingsKey(reg, MainGridKey);
    reg.WriteString(ColumnsValue, JoinList(columns));
    reg.WriteString(SizesValue, JoinList(widths));
    reg.WriteString(SortValue, JoinList(sorts));
}

QString JoinList(const QStringList& items)
{
    // Nothing is escaped, so an item must not contain ";" itself. The items "a", "" and "b" give
    // "a;b;".
    QString text;
    for (const QString& item : items)
        if (!item.isEmpty()) text += item + u';';
    return text;
}

void SplitList(const QString& text, QStringList& items)
{
    // Must come before the clear, since an empty text keeps the caller's items.
    if (text.isEmpty()) return;
    items.clear();
    for (const QString& part : text.split(u';'))
        if (!part.isEmpty()) items << part;
}
