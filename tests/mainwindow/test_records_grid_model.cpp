// The records grid's data: records in the order they were added, shown sorted
// below the new-item row.
#include "mainwindow/RecordsGridModel.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <gtest/gtest.h>

namespace {

using C = TRecordsGridModel;

// Every time in these tests falls in May 2024, so a case gives just the day, hour and, if needed,
// minute.
TDateTime at(int day, int hour, int minute = 0) { return TDateTime::FromDateTime(2024, 5, day, hour, minute); }

// The entry ends exactly one hour after it begins, which the value checks count on: at(10, 9)
// gives an end of at(10, 10). The title doubles as the DatabaseID, and the completion stays 0
// unless a case passes one.
TEntryGridRow row(const QString& title, TDateTime begin, int completion = 0)
{
    TEntryGridRow r;
    r.Title = title;
    r.Begin = begin;
    r.End = begin.AddMs(TDateTime::MsPerHour);
    r.Completion = completion;
    r.Info = "N";
    r.DatabaseID = title;
    return r;
}

// AppendRecord gives the record's number, counted from 0 in the order of adding, and SetRecord
// fills it. Outside a bracket the second step also moves the row to its sorted place, so the
// number stays valid while the row may change.
int add(TRecordsGridModel& model, const TEntryGridRow& values)
{
    const int record = model.AppendRecord();
    model.SetRecord(record, values);
    return record;
}

// The titles as the rows show them, the new-item row left out.
QStringList shownTitles(const TRecordsGridModel& model)
{
    QStringList titles;
    // Row 0 is the new-item row, so the walk starts at 1 and goes through RecordOfRow, because row
    // order and record order differ once the model is sorted.
    for (int r = 1; r < model.rowCount(); ++r) titles << model.Record(model.RecordOfRow(r)).Title;
    return titles;
}

// The tester watches the model's signals during each test and ends the program at the first breach
// of the item model rules. It holds a pointer to the model, so it is declared after it and
// destroyed before it.
class ModelTest : public ::testing::Test
{
protected:
    TRecordsGridModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(ModelTest, RefillInABracketRewriteAndDeleteKeepTheModelSound)
{
    model.BeginUpdate();
    model.DeleteAllRecords();
    // The starts run backwards, E0 at 15:00 down to E4 at 11:00, so the sorted order is the exact
    // reverse of the order of adding and a missing sort shows up.
    for (int i = 0; i < 5; ++i) add(model, row(QStringLiteral("E%1").arg(i), at(10, 15 - i)));
    // Nothing is sorted until the bracket closes.
    EXPECT_EQ(model.RecordOfRow(1), 0);
    model.EndUpdate();
    EXPECT_EQ(shownTitles(model), QStringList({"E4", "E3", "E2", "E1", "E0"}));
    EXPECT_EQ(model.rowCount(), 6);

    // Outside a bracket a rewritten record moves to its place at once.
    model.SetRecord(4, row("E4", at(10, 23)));
    // E4 went from 11:00 to 23:00, past E0 at 15:00, and so from the first row to the last.
    EXPECT_EQ(shownTitles(model), QStringList({"E3", "E2", "E1", "E0", "E4"}));

    // Deleting a record renumbers the later ones; the rows keep their order.
    model.DeleteRecord(1); // E1
    // Records 2 to 4 moved down by one: E2 is now record 1, E3 record 2 and E4 record 3. E4 is
    // still shown last, in row 4.
    EXPECT_EQ(model.RecordCount(), 4);
    EXPECT_EQ(model.Record(1).Title, "E2");
    EXPECT_EQ(shownTitles(model), QStringList({"E3", "E2", "E0", "E4"}));
    EXPECT_EQ(model.RowOfRecord(3), 4);

    // An appended record without values reads empty and shows first.
    const int fresh = model.AppendRecord();
    EXPECT_FALSE(model.HasValues(fresh));
    // A record without values reads as a default row, while its ValueRole data is an invalid
    // QVariant, so HasValues is what tells it from a filled one.
    EXPECT_EQ(model.Record(fresh), TEntryGridRow());
    EXPECT_EQ(model.RecordOfRow(1), fresh);
    EXPECT_FALSE(model.data(model.index(1, C::TitleColumn), C::ValueRole).isValid());

    // A bracket that only rewrites keeps the rows (no reset).
    model.BeginUpdate();
    model.SetRecord(fresh, row("Late", at(11, 9)));
    // Removing E0 shifts the later numbers down, so the number in fresh no longer names the "Late"
    // record after this line.
    model.DeleteRecord(0);
    model.EndUpdate();
    EXPECT_EQ(shownTitles(model), QStringList({"E3", "E2", "E4", "Late"}));

    model.DeleteAllRecords();
    EXPECT_EQ(model.rowCount(), 1);
    // Reading outside the range gives a default row instead of failing. With no records left, 0 is
    // out of range just like -1 and 5.
    for (int r : {-1, 0, 5}) EXPECT_EQ(model.Record(r), TEntryGridRow()) << r;
}

TEST_F(ModelTest, ValuesCaptionsAndFlags)
{
    // Each field gets a value of its own, so a column that returned a neighbour's field would fail
    // its check.
    TEntryGridRow values = row("Meeting", at(10, 9), 100);
    values.Icon = 1;
    values.Info = "Y";
    values.ID = 77;
    values.DatabaseID = "12";
    values.RecurrenceIndex = 3;
    add(model, values);

    const auto value = [&](int column) { return model.data(model.index(1, column), C::ValueRole); };
    EXPECT_EQ(value(C::IconColumn), QVariant(1));
    EXPECT_EQ(value(C::TitleColumn), QVariant("Meeting"));
    EXPECT_EQ(value(C::BeginColumn).value<TDateTime>(), at(10, 9));
    EXPECT_EQ(value(C::EndColumn).value<TDateTime>(), at(10, 10));
    EXPECT_EQ(value(C::CompletionColumn), QVariant(100));
    EXPECT_EQ(value(C::InfoColumn), QVariant("Y"));
    EXPECT_EQ(value(C::IDColumn), QVariant(qint64(77)));
    EXPECT_EQ(value(C::DatabaseIDColumn), QVariant("12"));
    EXPECT_EQ(value(C::RecurrenceIndexColumn), QVariant(3));
    EXPECT_EQ(model.data(model.index(1, 0), C::RecordRole), QVariant(0));

    // Captions and the header pictures of the picture columns.
    const QStringList captions = {"", "Title", "Start", "End", "", ""};
    for (int c = 0; c < captions.size(); ++c) {
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), captions[c]) << c;
        const bool picture = c == C::IconColumn || c == C::CompletionColumn || c == C::InfoColumn;
        EXPECT_EQ(model.headerData(c, Qt::Horizontal, C::HeaderPictureRole).isValid(), picture) << c;
    }
    for (int c = 0; c < C::ColumnCountValue; ++c) {
        // ComponentName and ColumnOfName undo each other for each column, the hidden key columns
        // included. The lookup is case-sensitive, so a small "b" in the Begin name gives -1
        // further down.
        EXPECT_EQ(C::ColumnOfName(C::ComponentName(c)), c);
        EXPECT_FALSE(model.flags(model.index(1, c)) & Qt::ItemIsEditable);
    }
    // Sorted by the icon column, its narrow header shows only the sort arrow.
    model.SetSortKeys({{C::IconColumn, Qt::AscendingOrder}});
    EXPECT_FALSE(model.headerData(C::IconColumn, Qt::Horizontal, C::HeaderPictureRole).isValid());
    model.SetSortKeys(C::DefaultSort());
    EXPECT_TRUE(model.headerData(C::IconColumn, Qt::Horizontal, C::HeaderPictureRole).isValid());
    EXPECT_EQ(C::ComponentName(C::BeginColumn), "tvAppointmentsBegin");
    EXPECT_EQ(C::ColumnOfName("tvAppointmentsbegin"), -1);

    // The new-item row: never selectable, no record.
    EXPECT_TRUE(model.data(model.index(0, 1), C::NewItemRowRole).toBool());
    EXPECT_EQ(model.data(model.index(0, 1), C::RecordRole), QVariant(-1));
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsSelectable);
    EXPECT_EQ(model.NewItemRowText(), "Click here to add a new Appointment");
}

// --- Sorting --------------------------------------------------------------------------

struct SortCase
{
    // The name becomes the last part of the test's name, so it may hold just letters, digits and
    // underscores.
    const char* name;
    // The first key decides, and each later key only orders the rows that are equal in those
    // before it.
    QList<C::TSortKey> keys;
    QStringList expected;
};

class Sorting : public ModelTest, public ::testing::WithParamInterface<SortCase>
{
};

TEST_P(Sorting, RowsFollowTheSortKeys)
{
    // Added in this order; B and b1 start together, as do D1 and D2.
    add(model, row("D1", at(12, 9)));
    add(model, row("b1", at(10, 9)));
    add(model, row("C", at(11, 9), 100));
    add(model, row("B", at(10, 9)));
    add(model, row("D2", at(12, 9)));
    add(model, row("A", at(13, 9), 100));
    model.SetSortKeys(GetParam().keys);
    EXPECT_EQ(shownTitles(model), GetParam().expected);
    EXPECT_TRUE(model.data(model.index(0, 0), C::NewItemRowRole).toBool());
}

// In the case with unknown and repeated keys, column 42 and the second completion key drop out.
// What remains is completion ascending, then title descending: D2, D1, b1, B at 0, followed by C,
// A at 100.
INSTANTIATE_TEST_SUITE_P(
    RecordsGridModel, Sorting,
    ::testing::Values(
        // Equal starts keep the order they were added in.
        SortCase{"StartAscendingByDefault", C::DefaultSort(), {"b1", "B", "C", "D1", "D2", "A"}},
        SortCase{"StartDescendingKeepsTiesInOrder",
                 {{C::BeginColumn, Qt::DescendingOrder}},
                 {"A", "D1", "D2", "C", "b1", "B"}},
        SortCase{"TitleIgnoresCase", {{C::TitleColumn, Qt::AscendingOrder}}, {"A", "B", "b1", "C", "D1", "D2"}},
        SortCase{"CompletionThenStartDescending",
                 {{C::CompletionColumn, Qt::DescendingOrder}, {C::BeginColumn, Qt::DescendingOrder}},
                 {"A", "C", "D1", "D2", "b1", "B"}},
        SortCase{"UnknownAndRepeatedKeysAreLeftOut",
                 {{42, Qt::AscendingOrder}, {C::CompletionColumn, Qt::AscendingOrder},
                  {C::CompletionColumn, Qt::DescendingOrder}, {C::TitleColumn, Qt::DescendingOrder}},
                 {"D2", "D1", "b1", "B", "C", "A"}},
        SortCase{"NoSortShowsTheOrderOfAdding", {}, {"D1", "b1", "C", "B", "D2", "A"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelTest, ResortingMovesSelectionWithItsRecords)
{
    QItemSelectionModel selection(&model);
    add(model, row("First", at(10, 9)));
    add(model, row("Second", at(10, 10)));
    add(model, row("Third", at(10, 11)));
    // The selection sits on record 2 and the current cell on record 0, so the test can tell
    // whether each follows its own record. Both rest on persistent indexes, which the model has to
    // update when it reorders its rows.
    selection.select(model.index(model.RowOfRecord(2), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection.setCurrentIndex(model.index(model.RowOfRecord(0), 1), QItemSelectionModel::NoUpdate);

    model.sort(C::BeginColumn, Qt::DescendingOrder);
    EXPECT_EQ(shownTitles(model), QStringList({"Third", "Second", "First"}));
    ASSERT_EQ(selection.selectedRows().size(), 1);
    EXPECT_EQ(model.RecordOfRow(selection.selectedRows().first().row()), 2);
    EXPECT_EQ(model.RecordOfRow(selection.currentIndex().row()), 0);
    // sort() replaces the whole key list with its one column, and a column of -1, used below,
    // empties it.
    EXPECT_EQ(model.SortKeys(), (QList<C::TSortKey>{{C::BeginColumn, Qt::DescendingOrder}}));

    // Deleting another record keeps the selection on its record.
    model.DeleteRecord(1);
    ASSERT_EQ(selection.selectedRows().size(), 1);
    // Deleting record 1 turned "Third" from record 2 into record 1, so the check goes by title and
    // not by the old number.
    EXPECT_EQ(model.Record(model.RecordOfRow(selection.selectedRows().first().row())).Title, "Third");

    model.sort(-1);
    EXPECT_TRUE(model.SortKeys().isEmpty());
    EXPECT_EQ(model.SortIndex(C::BeginColumn), -1);
}

} // namespace
