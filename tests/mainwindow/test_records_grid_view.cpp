// The records grid as a widget: painting, hints, the empty-rows picture,
// column fitting, mouse and keys.
#include "RecordsGridTestSupport.h"
#include "support/AccessibleTables.h"

#include <QAccessible>
#include <QHeaderView>
#include <functional>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QSet>

using namespace gridtest;

namespace {

using C = TRecordsGridModel;

// The colours carry no alpha byte, which is why direct pixel comparisons below mask the pixel with
// 0xFFFFFF first.
constexpr QRgb White = 0xFFFFFF;
constexpr QRgb Black = 0x000000;
constexpr QRgb Grey = 0x808080;      // $808080
// The $ notation beside the constants lists blue, green, red, the reverse of QRgb: $0031FB is red
// FB, green 31, blue 00.
constexpr QRgb RedOrange = 0xFB3100; // $0031FB
constexpr QRgb Selected = 0xD2E7FF;  // $FFE7D2
constexpr QRgb Focused = 0xE8F2FF;   // $FFF2E8
constexpr QRgb GridLine = 0xA0A0A0;

// --- Painting -------------------------------------------------------------------

class GridPainting : public GridWindowTest
{
};

// The three rows differ in what decides their look: done, ended on an earlier day, and ended
// earlier on the current day. The checks count pixels of each colour in a cell, with lower bounds
// instead of exact numbers because the glyphs depend on the font.
TEST_F(GridPainting, CompletedRowsAreGreyAndStruckOutOverdueRowsRedOrange)
{
    // Today is 15 May 2024, 11:00.
    const int completedPast = Add(Row("Completed long ago", At(2024, 5, 1, 9), At(2024, 5, 1, 10), 100, "Y"));
    const int overdue = Add(Row("Overdue entry", At(2024, 5, 2, 9), At(2024, 5, 2, 10)));
    const int endsToday = Add(Row("Ends this morning", At(2024, 5, 15, 9), At(2024, 5, 15, 10), 0, "N", 1));
    // Selection and current cell both have to go, since their backgrounds would replace the white
    // that the pixel counts below take as an empty cell.
    grid->clearSelection();
    grid->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    const QImage image = Viewport();

    for (int column : {C::TitleColumn, C::BeginColumn, C::EndColumn}) {
        const QRect done = CellRect(completedPast, column);
        EXPECT_GT(CountColor(image, done, Grey), 10) << column;
        EXPECT_EQ(CountColor(image, done, RedOrange), 0) << column;
        EXPECT_EQ(CountColor(image, done, Black), 0) << column;
        // The strike-out line runs through the text.
        EXPECT_GT(LongestRun(image, done, Grey), 20) << column;

        const QRect late = CellRect(overdue, column);
        EXPECT_GT(CountColor(image, late, RedOrange), 10) << column;
        EXPECT_EQ(CountColor(image, late, Black), 0) << column;
        EXPECT_LT(LongestRun(image, late, RedOrange), 12) << column; // not struck out

        // Ending at 10:00 today is not overdue at 11:00.
        const QRect today = CellRect(endsToday, column);
        EXPECT_GT(CountColor(image, today, Black), 10) << column;
        EXPECT_EQ(CountColor(image, today, RedOrange), 0) << column;
    }
    // Pictures: completion and note only where they apply; the icon everywhere.
    const auto painted = [&](int record, int column) {
        // Every pixel that isn't white counts as painted, so 0 means the cell shows nothing at
        // all.
        const QRect r = CellRect(record, column);
        return r.width() * r.height() - CountColor(image, r, White);
    };
    EXPECT_GT(painted(completedPast, C::CompletionColumn), 10);
    EXPECT_EQ(painted(overdue, C::CompletionColumn), 0);
    EXPECT_GT(painted(completedPast, C::InfoColumn), 10);
    EXPECT_EQ(painted(overdue, C::InfoColumn), 0);
    EXPECT_GT(painted(overdue, C::IconColumn), 10);
    // The occurrence picture differs from the plain entry's.
    EXPECT_NE(image.copy(CellRect(endsToday, C::IconColumn)), image.copy(CellRect(overdue, C::IconColumn)));
}

TEST_F(GridPainting, SelectedRowsAndTheFocusedCellHaveTheirBackgrounds)
{
    const int first = Add(Row("First", At(2024, 5, 20, 9), At(2024, 5, 20, 10)));
    const int second = Add(Row("Second", At(2024, 5, 21, 9), At(2024, 5, 21, 10)));
    // One call makes the title cell current and selects its whole row. The title cell then has the
    // focus colour and the start cell beside it the selection colour, never both in one cell.
    grid->selectionModel()->setCurrentIndex(Cell(first, C::TitleColumn),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QImage image = Viewport();
    EXPECT_GT(CountColor(image, CellRect(first, C::TitleColumn), Focused), 50);
    EXPECT_GT(CountColor(image, CellRect(first, C::BeginColumn), Selected), 50);
    EXPECT_EQ(CountColor(image, CellRect(first, C::BeginColumn), Focused), 0);
    EXPECT_EQ(CountColor(image, CellRect(second, C::BeginColumn), Selected), 0);
    EXPECT_GT(CountColor(image, CellRect(second, C::BeginColumn), White), 50);
    // Grid lines in $A0A0A0 around the cells.
    const QRect cell = CellRect(second, C::TitleColumn);
    // QRect::right() and bottom() are the last pixels inside the cell, so one pixel further is the
    // line itself.
    EXPECT_EQ(image.pixel(cell.right() + 1, cell.center().y()) & 0xFFFFFF, GridLine);
    EXPECT_EQ(image.pixel(cell.center().x(), cell.bottom() + 1) & 0xFFFFFF, GridLine);
}

struct LookCase
{
    const char* name;
    int completion;
    TDateTime end;
    // The look expected from completion and end alone, with the current time held fixed by the
    // test.
    TRowLook look;
};

class RowLooks : public ::testing::TestWithParam<LookCase>
{
};

TEST_P(RowLooks, CompletedBeatsOverdueAndTodayIsNotOverdue)
{
    // The current time is passed in, so the results don't depend on the day the test runs.
    const TDateTime now = TDateTime::FromDateTime(2024, 5, 15, 11, 0);
    EXPECT_EQ(RowLook(GetParam().completion, GetParam().end, now), GetParam().look);
}

// Completion 100 is decided first, whatever the end. After that only the day of the end counts: 14
// May 23:59 is overdue on 15 May at 11:00, while 15 May 00:00, eleven hours past, is still normal.
// A completion of 50 counts as not done.
INSTANTIATE_TEST_SUITE_P(
    RecordsGrid, RowLooks,
    ::testing::Values(LookCase{"CompletedInThePast", 100, At(2024, 5, 1, 10), TRowLook::Completed},
                      LookCase{"CompletedInTheFuture", 100, At(2024, 6, 1, 10), TRowLook::Completed},
                      LookCase{"EndedYesterday", 0, At(2024, 5, 14, 23, 59), TRowLook::Overdue},
                      LookCase{"EndedThisMorning", 0, At(2024, 5, 15, 10), TRowLook::Normal},
                      LookCase{"EndsAtMidnightToday", 0, At(2024, 5, 15), TRowLook::Normal},
                      LookCase{"HalfDoneIsNotCompleted", 50, At(2024, 5, 1), TRowLook::Overdue}),
    [](const auto& info) { return std::string(info.param.name); });

struct ModeCase
{
    const char* name;
    // 0 chooses by the selected days, 1 is the date, 2 the time and 3 both. A number outside
    // these, such as 7, also shows both.
    int mode;
    // How many days are selected in the navigator. It decides the outcome in mode 0, while the
    // explicit modes ignore it: mode 2 shows the time even with two days selected.
    int selectedDays;
    const char* expected; // "date", "time" or "both"
};

class DateModes : public GridWindowTest, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(DateModes, StartAndEndShowDateTimeOrBoth)
{
    const ModeCase& c = GetParam();
    // Selects consecutive days from 20 May, the day of the entry, so with one selected day the
    // entry lies wholly on it.
    for (int i = 0; i < c.selectedDays; ++i) navigator.days << At(2024, 5, 20 + i);
    const int record = Add(Row("Entry", At(2024, 5, 20, 9, 30), At(2024, 5, 20, 10, 45)));
    grid->SetColumnModes(c.mode, c.mode);
    // The delegate's text depends on what the last paint took over, so the repaint has to come
    // after the days and modes are set and before CellText is asked.
    grid->viewport()->repaint(); // takes the paint context

    const QLocale locale;
    // The expected text is built with the same default locale and short format, so the test holds
    // whatever the machine's date format is. Anything but "date" or "time" means both, joined by
    // one blank.
    const auto expected = [&](TDateTime v) {
        const QString date = locale.toString(v.Date(), QLocale::ShortFormat);
        const QString time = locale.toString(v.Time(), QLocale::ShortFormat);
        return QString(c.expected) == "date" ? date : QString(c.expected) == "time" ? time : date + ' ' + time;
    };
    EXPECT_EQ(grid->Delegate().CellText(Cell(record, C::BeginColumn)), expected(At(2024, 5, 20, 9, 30)));
    EXPECT_EQ(grid->Delegate().CellText(Cell(record, C::EndColumn)), expected(At(2024, 5, 20, 10, 45)));
}

INSTANTIATE_TEST_SUITE_P(RecordsGrid, DateModes,
                         ::testing::Values(ModeCase{"AutomaticOneDayShowsTheTime", 0, 1, "time"},
                                           ModeCase{"AutomaticTwoDaysShowsTheDate", 0, 2, "date"},
                                           ModeCase{"Date", 1, 1, "date"}, ModeCase{"Time", 2, 2, "time"},
                                           ModeCase{"DateAndTime", 3, 1, "both"},
                                           ModeCase{"UnknownModeShowsBoth", 7, 1, "both"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridPainting, AutomaticModeShowsTheDateOfAnotherDay)
{
    // With a single selected day, each cell is decided by its own value: the start on 19 May is on
    // another day and shows its date, the end at 02:00 on 20 May shows its time.
    navigator.days = {At(2024, 5, 20)};
    const int record = Add(Row("Overnight", At(2024, 5, 19, 22), At(2024, 5, 20, 2)));
    grid->viewport()->repaint();
    EXPECT_EQ(grid->Delegate().CellText(Cell(record, C::BeginColumn)),
              QLocale().toString(QDate(2024, 5, 19), QLocale::ShortFormat));
    EXPECT_EQ(grid->Delegate().CellText(Cell(record, C::EndColumn)), QLocale().toString(QTime(2, 0), QLocale::ShortFormat));
}

// An all-day entry (midnight to midnight of its last day) on the one
// selected day shows its dates, never a time of midnight; a timed entry
// beside it still shows its times.
TEST_F(GridPainting, AutomaticModeShowsTheDatesOfAnAllDayEntry)
{
    navigator.days = {At(2024, 5, 20)};
    // Start and end are the same midnight, because an all-day entry ends at midnight of its last
    // day. The rule must therefore recognise the entry as a whole: its start lies on the selected
    // day and would otherwise show as a time.
    const int allDay = Add(Row("Holiday", At(2024, 5, 20), At(2024, 5, 20)));
    const int timed = Add(Row("Dentist", At(2024, 5, 20, 9, 30), At(2024, 5, 20, 10)));
    grid->viewport()->repaint();
    const QString day = QLocale().toString(QDate(2024, 5, 20), QLocale::ShortFormat);
    EXPECT_EQ(grid->Delegate().CellText(Cell(allDay, C::BeginColumn)), day);
    EXPECT_EQ(grid->Delegate().CellText(Cell(allDay, C::EndColumn)), day);
    EXPECT_EQ(grid->Delegate().CellText(Cell(timed, C::BeginColumn)), QLocale().toString(QTime(9, 30), QLocale::ShortFormat));
}

// A screen reader reads a cell as the grid shows it: an all-day entry's
// start and end as their dates (no "12:00 AM" that the cell does not show),
// in every display mode of the two columns.
TEST_F(GridPainting, AScreenReaderReadsEachCellAsItIsShown)
{
    navigator.days = {At(2024, 5, 20)};
    const int allDay = Add(Row("Holiday", At(2024, 5, 20), At(2024, 5, 20)));
    const int timed = Add(Row("Dentist", At(2024, 5, 20, 9, 30), At(2024, 5, 20, 10)));
    // The interface belongs to Qt's accessibility cache, so the test uses it without deleting it.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(face, nullptr);
    QAccessibleTableInterface* table = face->tableInterface();
    ASSERT_NE(table, nullptr);
    const auto read = [&](int record, int column) {
        // The table counts shown rows and columns. Here they match the model's numbers, because
        // the new-item row is visible and the hidden key columns come after the shown ones. The
        // next test covers layouts where they differ.
        QAccessibleInterface* cell = table->cellAt(grid->Model().RowOfRecord(record), column);
        return cell ? cell->text(QAccessible::Name) : QStringLiteral("(no cell)");
    };
    const QString day = QLocale().toString(QDate(2024, 5, 20), QLocale::ShortFormat);
    // In each mode the reader's text is compared with the delegate's, for the all-day and the
    // timed entry alike.
    for (const int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        grid->SetColumnModes(mode, mode);
        for (const int record : {allDay, timed})
            for (const int column : {C::TitleColumn, C::BeginColumn, C::EndColumn})
                EXPECT_EQ(read(record, column), grid->Delegate().CellText(Cell(record, column)));
    }
    // Back in automatic mode the texts are checked against fixed values, since the comparison
    // above would also pass if the reader and the delegate were wrong in the same way.
    grid->SetColumnModes(0, 0);
    EXPECT_EQ(read(allDay, C::BeginColumn), day);
    EXPECT_EQ(read(allDay, C::EndColumn), day);
    EXPECT_EQ(read(allDay, C::TitleColumn), "Holiday");
}

// A screen reader gets the table the grid shows: the shown columns in the
// header's order (never the hidden key columns, nor a column the options
// hide, nor a hidden row), every header named, the picture cells read as what
// their pictures mean and the new-item row by its text.
TEST_F(GridPainting, AScreenReaderReadsThePictureColumnsAndNothingHidden)
{
    // Two selected days make automatic mode show dates, so the start and end cells have the same
    // kind of text in all the layouts.
    navigator.days = {At(2024, 5, 20), At(2024, 5, 21)};
    const int single = Add(Row("Dentist", At(2024, 5, 20, 9), At(2024, 5, 20, 10), 100, "Y", 0));
    const int recurring = Add(Row("Standup", At(2024, 5, 21, 9), At(2024, 5, 21, 10), 0, "N", 1));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Table);
    QAccessibleTableInterface* table = face->tableInterface();
    ASSERT_NE(table, nullptr);
    const auto headers = [&] {
        QStringList names;
        for (int c = 0; c < table->columnCount(); ++c) names << table->columnDescription(c);
        return names;
    };
    // Reads one shown row from left to right. A missing cell gives a visible marker, so the
    // comparison fails with a readable list and not with a crash.
    const auto rowTexts = [&](int row) {
        QStringList texts;
        for (int c = 0; c < table->columnCount(); ++c) {
            QAccessibleInterface* cell = table->cellAt(row, c);
            texts << (cell ? cell->text(QAccessible::Name) : QStringLiteral("(no cell)"));
        }
        return texts;
    };
    // Takes a record and a model column, not a place on screen. The texts are fetched while the
    // list of layouts is built, before a layout changes the grid.
    const auto shown = [&](int record, int column) { return grid->Delegate().CellText(Cell(record, column)); };
    const QString newItemRow = grid->Model().NewItemRowText();

    struct Layout
    {
        const char* what;
        // Changes the grid into this layout. The changes add up, as nothing is undone between
        // layouts: the third one still lacks the completion column and still has End before Start.
        std::function<void()> make;
        QStringList headers;
        // Counts the new-item row while it is shown, but not the row of headers.
        int rows;
        QList<QStringList> cells; // by shown row
    };
    const QList<Layout> layouts = {
        {"as designed", [] {}, {"Recurrence", "Title", "Start", "End", "Completion", "Note"}, 3,
         {{newItemRow, "", "", "", "", ""},
          {"One time", "Dentist", shown(single, C::BeginColumn), shown(single, C::EndColumn), "Completed",
           "Has a note"},
          {"Recurring", "Standup", shown(recurring, C::BeginColumn), shown(recurring, C::EndColumn), "", ""}}},
        {"completion hidden, end moved before start",
         [&] {
             // Hiding a column takes it out of the table as read, so the columns after it move up
             // by one: Note goes from place 5 to place 4.
             grid->SetColumnVisible(C::CompletionColumn, false);
             QHeaderView* header = grid->horizontalHeader();
             // moveSection works with visual positions, so both columns are translated from their
             // model numbers first.
             header->moveSection(header->visualIndex(C::EndColumn), header->visualIndex(C::BeginColumn));
         },
         {"Recurrence", "Title", "End", "Start", "Note"}, 3,
         {{newItemRow, "", "", "", ""},
          {"One time", "Dentist", shown(single, C::EndColumn), shown(single, C::BeginColumn), "Has a note"},
          {"Recurring", "Standup", shown(recurring, C::EndColumn), shown(recurring, C::BeginColumn), ""}}},
        {"the new-item row hidden, as in the day popup",
         [&] { grid->setRowHidden(C::NewItemRow, true); },
         {"Recurrence", "Title", "End", "Start", "Note"}, 2,
         {{"One time", "Dentist", shown(single, C::EndColumn), shown(single, C::BeginColumn), "Has a note"},
          {"Recurring", "Standup", shown(recurring, C::EndColumn), shown(recurring, C::BeginColumn), ""}}},
    };
    // The layouts must run in the order of the list, since each one starts from the grid the one
    // before it left.
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.what);
        layout.make();
        const int columns = int(layout.headers.size());
        EXPECT_EQ(headers(), layout.headers);
        // These are assertions, not expectations, because the arithmetic on child numbers and the
        // indexing into the expected lists below rely on the counts being right.
        ASSERT_EQ(table->columnCount(), columns);
        ASSERT_EQ(table->rowCount(), layout.rows);
        // The header cells first, then the cells row by row.
        ASSERT_EQ(face->childCount(), (layout.rows + 1) * columns);
        for (int i = 0; i < face->childCount(); ++i) {
            QAccessibleInterface* child = face->child(i);
            ASSERT_NE(child, nullptr) << i;
            EXPECT_EQ(child->parent(), face);
            // child() and indexOfChild() have to agree for headers as well as cells.
            EXPECT_EQ(face->indexOfChild(child), i);
            if (i < columns) {
                EXPECT_EQ(child->role(), QAccessible::ColumnHeader);
                EXPECT_EQ(child->text(QAccessible::Name), layout.headers[i]);
                continue;
            }
            // The first row of children is the headers, hence the minus one. With six columns,
            // child 8 gives 8 / 6 - 1 = 0 and 8 % 6 = 2: the start cell of the first shown row.
            const int row = i / columns - 1, column = i % columns;
            EXPECT_EQ(child->role(), QAccessible::Cell);
            // The very same interface object has to come back by either way, not just one with
            // equal contents.
            EXPECT_EQ(table->cellAt(row, column), child);
            QAccessibleTableCellInterface* place = child->tableCellInterface();
            ASSERT_NE(place, nullptr);
            EXPECT_EQ(place->rowIndex(), row);
            EXPECT_EQ(place->columnIndex(), column);
            ASSERT_EQ(place->columnHeaderCells().size(), 1);
            EXPECT_EQ(place->columnHeaderCells()[0]->text(QAccessible::Name), layout.headers[column]);
        }
        for (int row = 0; row < layout.rows; ++row) EXPECT_EQ(rowTexts(row), layout.cells[row]) << row;
        // Valid places end at rows - 1 and columns - 1, and one step beyond gives null.
        EXPECT_EQ(table->cellAt(layout.rows, 0), nullptr);
        EXPECT_EQ(table->cellAt(0, columns), nullptr);
    }

    // Selecting a row selects it in the table as shown, whole.
    grid->FocusRecord(recurring);
    // The new-item row is still hidden from the last layout, so the record in model row 2 is shown
    // row 1. Five cells are selected because five columns remain shown.
    EXPECT_EQ(table->selectedRows(), QList<int>{1});
    EXPECT_EQ(table->selectedCellCount(), 5);
    EXPECT_TRUE(table->cellAt(1, 1)->state().selected);
    EXPECT_FALSE(table->cellAt(0, 1)->state().selected);
    // A cell's place on the screen is where the grid shows it.
    const QRect title = CellRect(recurring, C::TitleColumn);
    // CellRect is in the viewport's coordinates and the accessible rectangle in the screen's. Only
    // the corner needs mapping, as the size is the same in both.
    EXPECT_EQ(table->cellAt(1, 1)->rect(), QRect(grid->viewport()->mapToGlobal(title.topLeft()), title.size()));
    // The reverse way: the point in the middle of the title must lead back to the same cell.
    const QPoint onTitle = grid->viewport()->mapToGlobal(title.center());
    EXPECT_EQ(face->childAt(onTitle.x(), onTitle.y()), table->cellAt(1, 1));
}

// Over the accessibility bus (the test's accessibility run): another
// program reads the grid as a screen reader does.
TEST_F(GridPainting, AScreenReaderReadsTheGridOverTheAccessibilityBus)
{
    // The test needs both an active accessibility layer and a session bus to talk over, so an
    // ordinary run skips it.
    if (!QAccessible::isActive() || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "runs with accessibility on (test_mainwindow.accessibility)";
    navigator.days = {At(2024, 5, 20), At(2024, 5, 21)};
    Add(Row("Dentist", At(2024, 5, 20, 9), At(2024, 5, 20, 10), 100, "Y", 0));
    const int recurring = Add(Row("Standup", At(2024, 5, 21, 9), At(2024, 5, 21, 10), 0, "N", 1));
    // Selects the row of the second entry, so that the lines read back hold both selected and
    // unselected cells.
    grid->FocusRecord(recurring);

    const testsupport::AccessibleTables read = testsupport::ReadAccessibleTables(QStringLiteral(MORVANTA_READ_ACCESSIBLE_TABLES));
    // The order matters: the exit code says something only once the reader has ended, and its
    // lines only when that code is 0.
    ASSERT_TRUE(read.ended) << "the reader did not end";
    ASSERT_EQ(read.exitCode, 0) << read.errors.toStdString();
    const QStringList& lines = read.lines;
    const QString all = lines.join(u'\n');
    ASSERT_FALSE(lines.isEmpty());
    // Three rows (the new-item row and two entries) of six shown columns,
    // with a row of headers: the key columns are not there.
    EXPECT_EQ(lines[0], "table 3 6 24") << all.toStdString();
    // Builds a line exactly as the reader prints it: shown row, shown column, 1 or 0 for selected,
    // then the name. The blank after the bar stays even when the name is empty, as in the last
    // expected line.
    const auto line = [](int row, int column, bool selected, const QString& name) {
        return QStringLiteral("cell %1 %2 %3 %4 | ").arg(row).arg(column).arg(int(selected)).arg(name);
    };
    for (const QString& expected :
         {line(0, 0, false, grid->Model().NewItemRowText()), line(1, 0, false, "One time"), line(1, 1, false, "Dentist"),
          line(1, 4, false, "Completed"), line(1, 5, false, "Has a note"), line(2, 0, true, "Recurring"),
          line(2, 1, true, "Standup"), line(2, 5, true, "")})
        EXPECT_TRUE(lines.contains(expected)) << expected.toStdString() << "\n" << all.toStdString();
    // One line for the table and one for each of its 24 children, which are (3 rows + 1 row of
    // headers) * 6 columns.
    EXPECT_EQ(lines.size(), 25);
}

TEST_F(GridPainting, TheNewItemRowStaysFirstWithItsText)
{
    Add(Row("Zulu", At(2024, 5, 20, 9), At(2024, 5, 20, 10)));
    Add(Row("Alpha", At(2024, 5, 19, 9), At(2024, 5, 19, 10)));
    // True means descending, so Zulu on 20 May comes before Alpha on 19 May. The new-item row has
    // to stay on top in this direction as well.
    grid->SetSortColumns({{"tvAppointmentsBegin", true}});
    EXPECT_EQ(grid->rowViewportPosition(C::NewItemRow), 0);
    EXPECT_EQ(grid->Record(grid->ShownRecords().first()).Title, "Zulu");
    const QImage image = Viewport();
    // The height is one pixel short of the row, which leaves out the line below it. Any pixel in
    // the line colour would then come from a column line.
    const QRect newItemRow(0, 0, grid->viewport()->width(), grid->DataRowHeight() - 1);
    EXPECT_GT(CountColor(image, newItemRow, Grey), 20); // its info text
    // The text is not cut into cells: no column line crosses the row.
    EXPECT_EQ(CountColor(image, newItemRow, GridLine), 0);
}

// --- Hints --------------------------------------------------------------------------

TEST_F(GridPainting, HintsOnlyWhereTheTextIsCut)
{
    const int longTitle = Add(Row(QString("A title much too long for its column ").repeated(4), At(2024, 5, 20, 9),
                                  At(2024, 5, 20, 10)));
    const int shortTitle = Add(Row("Short", At(2024, 5, 21, 9), At(2024, 5, 21, 10)));
    // Asks at the middle of the cell, in viewport coordinates. No value means no hint, which is
    // different from a hint with an empty text.
    const auto hint = [&](int record, int column) { return grid->CellHint(CellRect(record, column).center()); };

    EXPECT_EQ(hint(longTitle, C::TitleColumn), grid->Record(longTitle).Title);
    EXPECT_EQ(hint(shortTitle, C::TitleColumn), std::nullopt);
    EXPECT_EQ(hint(shortTitle, C::BeginColumn), std::nullopt);
    // A picture cell has no text that could be cut, so it gives no hint even in the row whose
    // title is too long.
    for (int column : {C::IconColumn, C::CompletionColumn, C::InfoColumn})
        EXPECT_EQ(hint(longTitle, column), std::nullopt) << column;
    EXPECT_EQ(grid->CellHint(QPoint(5, 5)), std::nullopt); // the new-item row
    EXPECT_EQ(grid->CellHint(QPoint(5, grid->viewport()->height() - 2)), std::nullopt); // below the rows

    // A narrow start column cuts the date and time.
    grid->SetColumnModes(3, 3);
    // 35 is narrow enough to cut the text but still above the columns' minimum of 30, so the
    // header takes the width as given.
    grid->horizontalHeader()->resizeSection(C::BeginColumn, 35);
    EXPECT_TRUE(hint(shortTitle, C::BeginColumn).has_value());

    // The hint shows as a tool tip on one line.
    QHelpEvent help(QEvent::ToolTip, CellRect(longTitle, C::TitleColumn).center(),
                    grid->viewport()->mapToGlobal(CellRect(longTitle, C::TitleColumn).center()));
    // sendEvent delivers at once, so the tool tip can be checked on the next line without waiting.
    QApplication::sendEvent(grid->viewport(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains("white-space:pre"));
    QHelpEvent none(QEvent::ToolTip, CellRect(shortTitle, C::TitleColumn).center(),
                    grid->viewport()->mapToGlobal(CellRect(shortTitle, C::TitleColumn).center()));
    QApplication::sendEvent(grid->viewport(), &none);
    // A tool tip goes away with a short delay, so the test waits up to two seconds for it.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}

// --- The empty rows ------------------------------------------------------------------

TEST_F(GridPainting, EmptyRowsAreRuledUntilTheRowsFillTheGrid)
{
    Add(Row("One", At(2024, 5, 20, 9), At(2024, 5, 20, 10)));
    // Draws the picture at once, so the test needn't wait for the grid to do it.
    grid->UpdateGridBackground();
    ASSERT_FALSE(grid->GridLinesBitmap().isNull());
    const QImage& bitmap = grid->GridLinesBitmap();
    // The picture covers the whole grid with its header, so its y values count from the top of the
    // grid and not of the viewport.
    EXPECT_EQ(bitmap.size(), grid->size());
    // Dotted column lines from under the new-item row, at each visible column's right edge.
    const int top = grid->HeaderHeight() - 1 + grid->DataRowHeight();
    // The icon column is the first one, so its width less one is the x of its right edge.
    const int iconEdge = grid->columnWidth(C::IconColumn) - 1;
    EXPECT_EQ(bitmap.pixel(iconEdge, top) & 0xFFFFFF, GridLine);
    EXPECT_EQ(bitmap.pixel(iconEdge, top + 1) & 0xFFFFFF, White);
    EXPECT_EQ(bitmap.pixel(iconEdge, top + 2) & 0xFFFFFF, GridLine);
    // Dotted row lines every row height below.
    const int rowLine = top + 3 * grid->DataRowHeight();
    // Along a row line the even x values are drawn and the odd ones left white. Three rows further
    // down means y = 43 + 60 = 103.
    EXPECT_EQ(bitmap.pixel(4, rowLine) & 0xFFFFFF, GridLine);
    EXPECT_EQ(bitmap.pixel(5, rowLine) & 0xFFFFFF, White);

    // On screen the ruled picture continues under the last row.
    const QImage image = Viewport();
    const int below = CellRect(0, C::TitleColumn).bottom() + 3 * grid->DataRowHeight();
    const int viewportTop = grid->viewport()->y();
    // The viewport image starts below the header, so the same spot in the picture lies viewportTop
    // further down. Both sides use one y, moved up by a pixel when its distance to viewportTop is
    // odd.
    EXPECT_EQ(image.pixel(iconEdge, below - (below - viewportTop) % 2) & 0xFFFFFF,
              bitmap.pixel(iconEdge, below - (below - viewportTop) % 2 + viewportTop) & 0xFFFFFF);
    EXPECT_GT(CountColor(image, QRect(0, CellRect(0, 0).bottom() + 2, image.width(), image.height()), GridLine), 100);

    // Rows that fill the grid take the picture away; fewer rows bring it back.
    grid->BeginUpdate();
    // Thirty more rows of 20 pixels need 600 pixels, more than the window has, so no empty space
    // is left to rule.
    for (int i = 0; i < 30; ++i) Add(Row(QString::number(i), At(2024, 5, 21, 9), At(2024, 5, 21, 10)));
    grid->EndUpdate();
    grid->UpdateGridBackground();
    // A null picture is how the grid says there is nothing to draw below the rows.
    EXPECT_TRUE(grid->GridLinesBitmap().isNull());
    while (grid->RecordCount() > 3) grid->DeleteRecord(grid->RecordCount() - 1);
    // Three records and the new-item row take 4 * 20 = 80 pixels, so there is free space again.
    grid->UpdateGridBackground();
    EXPECT_FALSE(grid->GridLinesBitmap().isNull());
}

// --- Column fitting ---------------------------------------------------------------------

struct FitCase
{
    const char* name;
    int windowWidth;
    // The model columns to hide before the fit. Their widths no longer count against the free
    // width.
    QList<int> hidden;
    // The title value is 0 as a filler where that column is hidden, and the test then skips its
    // check.
    int title, begin, end; // expected widths (of the visible ones)
};

class ColumnFitting : public GridWindowTest, public ::testing::WithParamInterface<FitCase>
{
};

// At width 300 the fixed columns take 80 and End its 120, Title falls to its minimum of 30 and
// Start gets the remaining 70. At 200 without Title, Start stops at 30 and End gets 200 - 80 - 30
// = 90. At 120 only 40 pixels are left for the two, so both stay at 30 and the columns are wider
// than the grid.
TEST_P(ColumnFitting, TheFreeWidthGoesToTitleStartOrEnd)
{
    const FitCase& c = GetParam();
    for (int column : c.hidden) grid->SetColumnVisible(column, false);
    ResizeWindow(c.windowWidth, 300);
    grid->fitColumnsToWidth();
    // The expected widths are worked out from the window's width, so the two have to be equal
    // before the columns are looked at.
    ASSERT_EQ(grid->GridClientWidth(), c.windowWidth);
    if (!c.hidden.contains(C::TitleColumn)) {
        EXPECT_EQ(grid->columnWidth(C::TitleColumn), c.title);
    }
    EXPECT_EQ(grid->columnWidth(C::BeginColumn), c.begin);
    EXPECT_EQ(grid->columnWidth(C::EndColumn), c.end);
}

// Icon 20, Completion 40 and Info 20 are fixed; Start and End start at 120.
INSTANTIATE_TEST_SUITE_P(
    RecordsGrid, ColumnFitting,
    ::testing::Values(FitCase{"TitleTakesTheRest", 640, {}, 640 - 320, 120, 120},
                      FitCase{"NarrowGridGivesTheRestToStart", 300, {}, 30, 70, 120},
                      FitCase{"WithoutTitleStartTakesTheRest", 640, {C::TitleColumn}, 0, 640 - 200, 120},
                      FitCase{"StartAtItsMinimumEndTakesTheRest", 200, {C::TitleColumn}, 0, 30, 200 - 110},
                      FitCase{"NothingFitsAllAtTheirMinimums", 120, {C::TitleColumn}, 0, 30, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridWindowTest, FittingWaitsForTheFirstShowAndForAMaximisedWindow)
{
    // While a fit is marked as pending, resizing leaves the columns alone: the title keeps the 320
    // pixels it had at a width of 640, with 320 taken by the other columns.
    grid->SetGridFitPending(true);
    ResizeWindow(700, 300);
    EXPECT_EQ(grid->columnWidth(C::TitleColumn), 640 - 320); // the fit of the first size
    grid->SetGridFitPending(false);
    grid->fitColumnsToWidth();
    EXPECT_EQ(grid->columnWidth(C::TitleColumn), 700 - 320);

    // Maximised: only the background now, the fit 500 ms later.
    window->setWindowState(Qt::WindowMaximized);
    // The change of window state may arrive late, so the test waits for the new width before it
    // looks at the timer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->GridClientWidth() > 700; }, 2000));
    EXPECT_EQ(grid->columnWidth(C::TitleColumn), 700 - 320);
    EXPECT_TRUE(grid->GridTimer().isActive());
    EXPECT_EQ(grid->GridTimer().interval(), 500);
    // The timer going idle is the sign that the delayed fit has had its turn.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !grid->GridTimer().isActive(); }, 2000));
    EXPECT_EQ(grid->columnWidth(C::TitleColumn), grid->GridClientWidth() - 320);

    // Minimised when the timer runs out: no fit.
    grid->fitColumnsToWidth();
    // In a maximised window the call just starts the timer again, which gives the test time to
    // minimise the window before it runs out.
    ASSERT_TRUE(grid->GridTimer().isActive());
    // 90 is a width that no fit would give here, since the free width is over 380. Finding it
    // unchanged at the end proves that the timer ran out without a fit.
    grid->horizontalHeader()->resizeSection(C::TitleColumn, 90);
    window->setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !grid->GridTimer().isActive(); }, 2000));
    EXPECT_EQ(grid->columnWidth(C::TitleColumn), 90);
}

// Which columns stand to the right of the resized one decides what happens: with a sizable one
// there nothing is refitted, without one a short timer refits after the last change.
TEST_F(GridWindowTest, ResizingTheLastSizableColumnRefitsAfterTheSeries)
{
    grid->fitColumnsToWidth();
    QHeaderView* header = grid->horizontalHeader();
    // Start has End to its right: only the background is redrawn.
    header->resizeSection(C::BeginColumn, 150);
    EXPECT_FALSE(grid->ColumnTimer().isActive());
    // Start grew by 30, yet the title keeps its 320, so no refit took place.
    EXPECT_EQ(grid->columnWidth(C::TitleColumn), 640 - 320);

    // End has nothing sizable to its right: Title takes the rest 100 ms later.
    header->resizeSection(C::EndColumn, 140);
    // The second change comes while the first one's timer is still running. One refit follows,
    // with the final width of 160.
    header->resizeSection(C::EndColumn, 160);
    EXPECT_TRUE(grid->ColumnTimer().isActive());
    EXPECT_EQ(grid->ColumnTimer().interval(), 100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !grid->ColumnTimer().isActive(); }, 2000));
    // The other columns add up to 390, so the title gets 250. Start keeps the 150 it was given by
    // hand, since the refit changes only the title here.
    EXPECT_EQ(grid->columnWidth(C::TitleColumn), 640 - (20 + 150 + 160 + 40 + 20));

    // Nobody makes a column narrower than its minimum.
    header->resizeSection(C::BeginColumn, 5);
    // The 5 asked for was raised to the minimum of 30.
    EXPECT_EQ(grid->columnWidth(C::BeginColumn), 30);
}

// --- Mouse and keys ------------------------------------------------------------------------

class GridInput : public GridWindowTest
{
protected:
    // This replaces any SetUp of the base class without calling it, so the grid must not depend on
    // one. The rows are added here, which puts the record with a note first in both record and
    // start order.
    void SetUp() override
    {
        withNote = Add(Row("With note", At(2024, 5, 20, 9), At(2024, 5, 20, 10), 0, "Y"));
        without = Add(Row("Without note", At(2024, 5, 21, 9), At(2024, 5, 21, 10), 0, "N"));
    }
    int withNote = -1, without = -1;
};

TEST_F(GridInput, AClickOnTheInfoCellOfARowWithANoteOpensThePopupThere)
{
    // The signal carries the record, the point on the screen where the popup goes and the width of
    // the grid's inner area.
    QSignalSpy info(grid, &TRecordsGrid::InfoCellClicked);
    const QRect cell = CellRect(withNote, C::InfoColumn);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info[0][0].toInt(), withNote);
    // The popup's corner is one pixel in from the grid's left edge, not at the cell, and three
    // pixels below the cell's height. The viewport's y is added because the cell's position
    // doesn't include the header.
    const QPoint expected = grid->mapToGlobal(QPoint(1, grid->viewport()->y() + cell.top() + cell.height() + 3));
    EXPECT_EQ(info[0][1].toPoint(), expected);
    EXPECT_EQ(info[0][2].toInt(), grid->GridClientWidth());

    // No note, another cell, Shift, Ctrl or the right button: nothing.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellRect(without, C::InfoColumn).center());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellRect(withNote, C::TitleColumn).center());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, cell.center());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cell.center());
    // The five clicks above added nothing, so a single count checks them all.
    EXPECT_EQ(info.size(), 1);

    // Enter on the focused Info cell opens it as a click does.
    grid->selectionModel()->setCurrentIndex(Cell(withNote, C::InfoColumn),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The key goes to the grid itself, whereas mouse events in these tests go to its viewport.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(info.size(), 2);
}

TEST_F(GridInput, DoubleClicksAndKeysAskForTheCommands)
{
    QSignalSpy activated(grid, &TRecordsGrid::RecordActivated);
    QSignalSpy newEntry(grid, &TRecordsGrid::NewEntryRequested);
    QSignalSpy deleting(grid, &TRecordsGrid::DeleteRequested);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, CellRect(without, C::TitleColumn).center());
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated[0][0].toInt(), without);
    // Five pixels above the lower edge there is no row, and a double click on that free space asks
    // for a new entry just as Insert does.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(50, grid->viewport()->height() - 5));
    EXPECT_EQ(newEntry.size(), 1);
    QTest::keyClick(grid, Qt::Key_Insert);
    EXPECT_EQ(newEntry.size(), 2);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(deleting.size(), 1);
    // Neither the double click below the rows nor the two keys activated a record.
    EXPECT_EQ(activated.size(), 1);
}

TEST_F(GridInput, SelectionIsOfWholeRowsTopToBottomWithoutTheNewItemRow)
{
    QSignalSpy changed(grid, &TRecordsGrid::SelectionChanged);
    // Added last but starting first, on 19 May, so it has the highest record number and stands in
    // the top row.
    const int third = Add(Row("Third", At(2024, 5, 19, 9), At(2024, 5, 19, 10)));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellRect(without, C::TitleColumn).center());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, CellRect(third, C::EndColumn).center());
    // The order is that of the rows from top to bottom, not that of the clicks: the lower row was
    // clicked first.
    EXPECT_EQ(grid->SelectedRecords(), QList<int>({third, without}));
    EXPECT_EQ(grid->SelectedRowCount(), 2);
    // A lower bound, because one click may announce more than one change.
    EXPECT_GE(changed.size(), 2);
    // A click below the rows keeps the selection.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(30, grid->viewport()->height() - 5));
    EXPECT_EQ(grid->SelectedRecords(), QList<int>({third, without}));

    // The new-item row takes the focus and leaves no row selected.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(30, grid->DataRowHeight() / 2));
    EXPECT_EQ(grid->SelectedRowCount(), 0);
    EXPECT_EQ(grid->FocusedRow(), C::NewItemRow);
    // The focus has a row but no record here. FocusedRow is 0 for the new-item row, and -1 only
    // when no row has the focus.
    EXPECT_EQ(grid->FocusedRecord(), -1);
    // A click below the rows leaves it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(30, grid->viewport()->height() - 5));
    EXPECT_EQ(grid->FocusedRow(), -1);

    grid->SelectFirstRow();
    // The first row means the first one with a record: the new-item row is passed over, and the
    // focus moves along with the selection.
    EXPECT_EQ(grid->SelectedRecords(), QList<int>({third}));
    EXPECT_EQ(grid->FocusedRecord(), third);
    grid->ClearSelection();
    EXPECT_EQ(grid->SelectedRowCount(), 0);
}

TEST_F(GridInput, HeaderClicksSortAndTheIconColumnStaysInPlace)
{
    QHeaderView* header = grid->horizontalHeader();
    // Clicks the middle of a section, found through its current position, so it works for columns
    // that have been moved and stays clear of the edges used for resizing.
    const auto clickHeader = [&](int column, Qt::KeyboardModifiers modifiers = {}) {
        const QPoint p(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, p);
    };
    clickHeader(C::TitleColumn);
    EXPECT_EQ(grid->SortColumns(), (QList<TGridSortItem>{{"tvAppointmentsTitle", false}}));
    // Ascending puts "With note" before "Without note". The second click on the same header turns
    // the direction round, which swaps the two.
    EXPECT_EQ(grid->Record(grid->ShownRecords().first()).Title, "With note");
    clickHeader(C::TitleColumn);
    EXPECT_EQ(grid->SortColumns(), (QList<TGridSortItem>{{"tvAppointmentsTitle", true}}));
    EXPECT_EQ(grid->Record(grid->ShownRecords().first()).Title, "Without note");
    EXPECT_EQ(header->sortIndicatorSection(), C::TitleColumn);
    clickHeader(C::BeginColumn, Qt::ShiftModifier);
    // With Shift the column joins behind the existing keys and those keep their direction. With
    // Ctrl, as below, the clicked column leaves the sort and the others stay.
    EXPECT_EQ(grid->SortColumns(), (QList<TGridSortItem>{{"tvAppointmentsTitle", true}, {"tvAppointmentsBegin", false}}));
    clickHeader(C::TitleColumn, Qt::ControlModifier);
    EXPECT_EQ(grid->SortColumns(), (QList<TGridSortItem>{{"tvAppointmentsBegin", false}}));
    clickHeader(C::InfoColumn); // not sortable
    EXPECT_EQ(grid->SortColumns(), (QList<TGridSortItem>{{"tvAppointmentsBegin", false}}));
    // The header by itself would move the arrow to the clicked section, so the grid has to put it
    // back on the column that still sorts.
    EXPECT_EQ(header->sortIndicatorSection(), C::BeginColumn);

    header->moveSection(header->visualIndex(C::IconColumn), 3);
    // The move to position 3 is undone, so the icon column is first again. Other columns can move
    // freely behind it, as End does next.
    EXPECT_EQ(header->visualIndex(C::IconColumn), 0);
    header->moveSection(header->visualIndex(C::EndColumn), 1);
    EXPECT_EQ(header->visualIndex(C::EndColumn), 1);
}

TEST_F(GridInput, RightClickShowsTheRecordsMenu)
{
    QMenu menu;
    menu.addAction("New");
    grid->setRecordsMenu(&menu);
    const QPoint p = CellRect(without, C::TitleColumn).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, p, grid->viewport()->mapToGlobal(p));
    // The menu is checked right after the event returns, so the grid must open it without waiting
    // for it to close.
    QApplication::sendEvent(grid->viewport(), &event);
    EXPECT_TRUE(menu.isVisible());
    menu.close();
}

TEST_F(GridInput, CellBoundsAndHeightsForTheSharedHelpers)
{
    // NoUpdate moves the focus to the cell without touching the selection, so the checks here
    // depend on the focus alone.
    grid->selectionModel()->setCurrentIndex(Cell(withNote, C::InfoColumn), QItemSelectionModel::NoUpdate);
    EXPECT_EQ(grid->FocusedColumn(), C::InfoColumn);
    EXPECT_EQ(grid->FocusedRow(), grid->Model().RowOfRecord(withNote));
    const std::optional<QRect> bounds = grid->CellBounds(grid->FocusedRow(), C::InfoColumn);
    ASSERT_TRUE(bounds);
    // The bounds are in the grid's coordinates, where the header lies above the rows, while
    // CellRect counts from the top of the viewport.
    EXPECT_EQ(*bounds, CellRect(withNote, C::InfoColumn).translated(0, grid->HeaderHeight()));
    EXPECT_EQ(grid->CellBounds(grid->FocusedRow(), C::IDColumn), std::nullopt); // hidden
    EXPECT_EQ(grid->CellBounds(99, C::TitleColumn), std::nullopt);
    // The count takes in the three hidden key columns beside the six shown ones.
    EXPECT_EQ(grid->ColumnCount(), 9);
    for (int column : {C::IDColumn, C::DatabaseIDColumn, C::RecurrenceIndexColumn})
        EXPECT_FALSE(grid->IsColumnVisible(column));

    EXPECT_EQ(grid->HeaderHeight(), 24);
    EXPECT_EQ(grid->DataRowHeight(), 20);
    grid->SetHeaderHeight(30);
    grid->SetDataRowHeight(26);
    // The new heights reach the layout through events, so these have to run before the widgets are
    // measured.
    QApplication::processEvents();
    EXPECT_EQ(grid->horizontalHeader()->height(), 30);
    EXPECT_EQ(grid->viewport()->y(), 30);
    EXPECT_EQ(grid->rowHeight(1), 26);
}

TEST_F(GridInput, TheScreenshotShowsHeaderAndRows)
{
    Add(Row("Completed", At(2024, 5, 22, 9), At(2024, 5, 22, 10), 100, "N", 1));
    Add(Row("Overdue", At(2024, 5, 2, 9), At(2024, 5, 2, 10)));
    grid->SelectFirstRow();
    // One fixed format without transparency, so the colour checks don't depend on what format the
    // screen grab has.
    const QImage shot = grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    if (qEnvironmentVariableIsSet("MORVANTA_SCREENSHOT_DIR"))
        shot.save(qEnvironmentVariable("MORVANTA_SCREENSHOT_DIR") + "/records-grid.png");
    const QRect headerArea(0, 0, shot.width(), grid->HeaderHeight());
    // The first two rows with records: the area starts below the header and the new-item row, at
    // 24 + 20 = 44, and is 40 pixels high.
    const QRect rowsArea(0, grid->HeaderHeight() + grid->DataRowHeight(), shot.width(), 2 * grid->DataRowHeight());
    // Header: captions and pictures on the header's own background.
    QSet<QRgb> headerColours;
    // The loop stops before the last pixel line of the header, so the edge there adds no colours
    // to the count.
    for (int y = headerArea.top(); y < headerArea.bottom(); ++y)
        for (int x = 0; x < shot.width(); ++x) headerColours.insert(shot.pixel(x, y));
    EXPECT_GT(headerColours.size(), 5);
    // The pictures of the icon, completion and info headers: colour on a grey header.
    const auto colourful = [&](int column) {
        const QHeaderView* header = grid->horizontalHeader();
        const QRect section(header->sectionViewportPosition(column), 0, header->sectionSize(column), header->height());
        int count = 0;
        for (int y = section.top(); y <= section.bottom(); ++y)
            for (int x = section.left(); x <= section.right(); ++x) {
                const QColor c(shot.pixel(x, y));
                // The spread between the strongest and the weakest channel tells colour from grey.
                // A0A0A0 has a spread of 0 and black text has none either, while FB3100 has 251
                // and counts.
                if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 60) ++count;
            }
        return count;
    };
    for (int column : {C::IconColumn, C::CompletionColumn, C::InfoColumn}) EXPECT_GT(colourful(column), 8) << column;
    // Captions alone give no coloured pixels, which shows that the counts above come from the
    // pictures.
    for (int column : {C::TitleColumn, C::EndColumn}) EXPECT_EQ(colourful(column), 0) << column;
    EXPECT_GT(CountColor(shot, rowsArea, Black), 50); // row texts
    // The selected row has two backgrounds, one for its focused cell and one for the rest, so
    // their sum is what has to be large enough.
    EXPECT_GT(CountColor(shot, rowsArea, Selected) + CountColor(shot, rowsArea, Focused), 100);
}

} // namespace
