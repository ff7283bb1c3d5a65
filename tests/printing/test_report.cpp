// The records-list report: a week of entries from a real calendar file and
// the shipped template database, built into a note document and read back as
// text, as a PDF (pdftotext) and through the items' tags.
#include "platform/notes/NoteFormats.h"
#include "platform/notes/NotePaginator.h"
#include "platform/notes/NoteSaves.h"
#include "platform/notes/NoteStream.h"
#include "printing/PrintDocumentWindow.h"
#include "printing/RecordsReport.h"
#include "store/EntryStoreTestSupport.h"

#include <QFile>
#include <QLocale>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace entrytest;

namespace {

QString ShortDate(int y, int m, int d) { return QLocale().toString(QDate(y, m, d), QLocale::ShortFormat); }
QString LongDate(int y, int m, int d) { return QLocale().toString(QDate(y, m, d), QLocale::LongFormat); }
QString ShortTime(int h, int mi) { return QLocale().toString(QTime(h, mi), QLocale::ShortFormat); }

// A note stream with one bold word and a plain one.
QByteArray NoteStream(const QString& bold, const QString& plain)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat b;
    b.setFontWeight(QFont::Bold);
    c.insertText(bold, b);
    c.insertText(QStringLiteral(" ") + plain, QTextCharFormat());
    return WriteNoteStream(doc);
}

// Builds template parts in tests: text and placeholders, each placeholder
// with its own number.
class PartWriter
{
public:
    PartWriter() : cursor(&doc) {}
    PartWriter& Text(const QString& t, QTextCharFormat f = {})
    {
        cursor.insertText(t, f);
        return *this;
    }
    PartWriter& Tag(const char* tag, const QString& word, QTextCharFormat f = {})
    {
        f.setProperty(NoteProp::ItemTag, QLatin1String(tag));
        f.setProperty(NoteProp::PlaceholderId, ++id);
        cursor.insertText(word, f);
        return *this;
    }
    PartWriter& Paragraph()
    {
        cursor.insertBlock();
        return *this;
    }
    QTextTable* Table(int columns, const QList<QTextLength>& widths = {}, int rows = 1)
    {
        QTextTableFormat tf;
        tf.setColumnWidthConstraints(widths);
        return cursor.insertTable(rows, columns, tf);
    }
    PartWriter& TagIn(QTextTable* t, int column, const char* tag, const QString& word, int row = 0)
    {
        QTextCursor c = t->cellAt(row, column).firstCursorPosition();
        QTextCharFormat f;
        f.setProperty(NoteProp::ItemTag, QLatin1String(tag));
        f.setProperty(NoteProp::PlaceholderId, ++id);
        c.insertText(word, f);
        return *this;
    }
    QByteArray Stream() const { return WriteNoteStream(doc); }

    QTextDocument doc;
    QTextCursor cursor;
    int id = 0;
};

// Where strings stand in a text, in order; -1 for one missing after the last.
::testing::AssertionResult InOrder(const QString& text, const QStringList& parts)
{
    qsizetype from = 0;
    for (const QString& p : parts) {
        const qsizetype at = text.indexOf(p, from);
        if (at < 0)
            return ::testing::AssertionFailure()
                   << "\"" << p.toStdString() << "\" missing after position " << from << " in:\n"
                   << text.toStdString();
        from = at + p.size();
    }
    return ::testing::AssertionSuccess();
}

int Occurrences(const QString& text, const QString& part) { return int(text.count(part)); }

QList<QTextTable*> TopLevelTableList(const QTextDocument& doc)
{
    QList<QTextTable*> tables;
    for (QTextFrame* f : doc.rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f)) tables << t;
    return tables;
}

int TopLevelTables(const QTextDocument& doc) { return int(TopLevelTableList(doc).size()); }

QString CellText(QTextTable* table, int row, int column)
{
    QTextCursor c = table->cellAt(row, column).firstCursorPosition();
    c.setPosition(table->cellAt(row, column).lastPosition(), QTextCursor::KeepAnchor);
    return c.selectedText();
}

int Pictures(const QTextDocument& doc)
{
    int n = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) ++n;
    return n;
}

QStringList TagsLeft(const QTextDocument& doc)
{
    QStringList tags;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QString tag = NoteItemTag(it.fragment().charFormat());
            if (!tag.isEmpty() && tag != u"0") tags << tag + u':' + it.fragment().text();
        }
    return tags;
}

// The week of 3 to 9 June 2024 in a real calendar file, and the shipped
// template database beside it.
class RecordsReport : public EntryStoreTest
{
protected:
    RecordsReport()
    {
        const QString shipped = testsupport::shareDir() + QStringLiteral("/Templates/PrintTemplates.prt");
        const QString copy = home.path(QStringLiteral("Templates/PrintTemplates.prt"));
        QDir().mkpath(home.path(QStringLiteral("Templates")));
        if (!QFile::copy(shipped, copy)) ADD_FAILURE() << "cannot copy " << shipped.toStdString();
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        templates = Database::Open(copy);

        dentist = InsertRow(db, {{"Title", QString("Dentist")},
                                 {"B_Date", Db(2024, 6, 4, 9, 30)},
                                 {"End_Date", Db(2024, 6, 4, 10, 15)},
                                 {"Category", QString("Health")},
                                 {"Description", NoteStream("Bring", "the insurance card")}});
        InsertRow(db, {{"Title", QString("Standup")},
                       {"B_Date", Db(2024, 6, 5, 8)},
                       {"End_Date", Db(2024, 6, 5, 8, 15)},
                       {"Repeat", QString("11")},
                       {"Count_Val", qint64(1)},
                       {"Per_Type", QString("1")},
                       {"Repeat_Count", qint64(3)}});
        InsertRow(db, {{"Title", QString("Pay rent")},
                       {"B_Date", Db(2024, 6, 6, 12)},
                       {"End_Date", Db(2024, 6, 6, 12, 30)},
                       {"Completion", qint64(100)}});
        // All day on the Sunday before: it ends at the midnight that starts the week.
        InsertRow(db, {{"Title", QString("Holiday before")},
                       {"B_Date", Db(2024, 6, 2)},
                       {"End_Date", Db(2024, 6, 3)},
                       {"All_Day", QString("Y")}});
        InsertRow(db, {{"Title", QString("Trip")}, {"B_Date", Db(2024, 6, 8, 10)}, {"End_Date", Db(2024, 6, 10, 12)}});
        InsertRow(db, {{"Title", QString("Next week")}, {"B_Date", Db(2024, 6, 12, 10)}, {"End_Date", Db(2024, 6, 12, 11)}});
        EXPECT_TRUE(Load().SkippedRowIds.isEmpty());

        request.FirstDay = QDate(2024, 6, 3);
        request.LastDay = QDate(2024, 6, 9);
        request.TemplateID = 1;
        request.SortColumns = QList<TGridSortItem>{{QStringLiteral("tvAppointmentsBegin"), false}};
    }

    TRecordsReportSources Sources() { return {&templates, &db, &storage}; }

    bool Build()
    {
        doc.clear();
        return BuildRecordsReport(request, Sources(), doc);
    }

    int AddTemplate(const QByteArray& header, const QByteArray& details, const QByteArray& footer)
    {
        Query q = templates.Prepare(QStringLiteral(
            "INSERT INTO PrintTemplates (TemplateName, OwnerID, Header, Details, Footer) VALUES ('Test', 0, ?1, ?2, ?3)"));
        q.Bind(1, header).Bind(2, details).Bind(3, footer).Exec();
        return int(templates.LastInsertId());
    }

    qint64 CalendarPrintRows()
    {
        Query q = templates.Prepare(QStringLiteral("SELECT count(*) FROM CalendarPrint"));
        return q.Next() ? q.Value(0).AsInt64() : -1;
    }

    Database templates;
    TRecordsListRequest request;
    TNoteDocument doc;
    qint64 dentist = 0;
};

TEST_F(RecordsReport, GroupedWeekListsEachDayWithItsEntriesInOrder)
{
    ASSERT_TRUE(Build());
    const QString text = NotePlainText(doc);
    EXPECT_TRUE(InOrder(text, {"Morvanta", "Title", "Start Date", "Start Time", "End Date", "End Time",
                               LongDate(2024, 6, 4), "Dentist", ShortDate(2024, 6, 4), ShortTime(9, 30),
                               ShortTime(10, 15), LongDate(2024, 6, 5), "Standup", ShortTime(8, 0),
                               LongDate(2024, 6, 6), "Standup", "Pay rent", ShortTime(12, 0),
                               LongDate(2024, 6, 7), "Standup", LongDate(2024, 6, 8), "Trip",
                               ShortDate(2024, 6, 10), LongDate(2024, 6, 9), "Trip"}));
    // Days without entries get no heading; nothing from outside the week.
    EXPECT_FALSE(text.contains(LongDate(2024, 6, 3)));
    EXPECT_FALSE(text.contains("Holiday before"));
    EXPECT_FALSE(text.contains("Next week"));
    EXPECT_EQ(Occurrences(text, "Trip"), 2) << "a spanning entry is listed under each day it touches";
    // Three occurrences carry the recurrence mark, the paid rent the completed mark.
    EXPECT_EQ(Pictures(doc), 4);
    EXPECT_TRUE(TagsLeft(doc).isEmpty()) << TagsLeft(doc).join(", ").toStdString();
    EXPECT_FALSE(doc.isModified());
    EXPECT_EQ(CalendarPrintRows(), 0) << "the scratch table is empty after the report";
}

TEST_F(RecordsReport, UngroupedListsEachEntryOnceInTheGridOrder)
{
    request.GroupByDate = false;
    struct Case
    {
        QList<TGridSortItem> sort;
        QStringList order;
    };
    const Case cases[] = {
        {{{"tvAppointmentsBegin", false}}, {"Dentist", "Standup", "Standup", "Pay rent", "Standup", "Trip"}},
        {{{"tvAppointmentsTitle", true}}, {"Trip", "Standup", "Standup", "Standup", "Pay rent", "Dentist"}},
        {{{"tvAppointmentsCompletion", true}, {"tvAppointmentsTitle", false}},
         {"Pay rent", "Dentist", "Standup", "Standup", "Standup", "Trip"}},
        // A stored layout naming a column that does not exist, or something
        // worse, leaves the ordering to the columns that do.
        {{{"tvAppointmentsInfo]; DELETE FROM PrintTemplates; --", false}, {"tvAppointmentsTitle", false}},
         {"Dentist", "Pay rent", "Standup", "Standup", "Standup", "Trip"}},
    };
    for (const Case& c : cases) {
        request.SortColumns = c.sort;
        ASSERT_TRUE(Build());
        const QString text = NotePlainText(doc);
        EXPECT_TRUE(InOrder(text, c.order)) << c.sort.first().Name.toStdString();
        EXPECT_EQ(Occurrences(text, "Trip"), 1);
        EXPECT_FALSE(text.contains(LongDate(2024, 6, 4))) << "no day headings without grouping";
        // The header's caption table and every entry's row are one table.
        EXPECT_EQ(TopLevelTables(doc), 1);
    }
    Query q = templates.Prepare(QStringLiteral("SELECT count(*) FROM PrintTemplates"));
    ASSERT_TRUE(q.Next());
    EXPECT_EQ(q.Value(0).AsInt(), 3) << "the layout's names never reach the SQL";
}

TEST(CalendarPrintQuery, TheGridSortBecomesAnOrderOfMappedColumnsOnly)
{
    struct Case
    {
        QList<TGridSortItem> sort;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "Select * from [CalendarPrint]"},
        {{{"tvAppointmentsBegin", false}}, "Select * from [CalendarPrint] order by [B_Date] ASC"},
        {{{"tvAppointmentsTitle", true}, {"tvAppointmentsCompletion", false}},
         "Select * from [CalendarPrint] order by [Title] DESC, [Completion] ASC"},
        {{{"tvAppointmentsIcon", false}, {"tvAppointmentsEnd", true}},
         "Select * from [CalendarPrint] order by [Recurrence] ASC, [End_Date] DESC"},
        {{{"tvAppointmentsInfo", false}, {"tvAppointmentsID", true}}, "Select * from [CalendarPrint]"},
        {{{"[Title]; DROP TABLE CalendarPrint", false}}, "Select * from [CalendarPrint]"},
        {{{"tvAppointmentsTitle", false}, {"tvAppointmentsTitle", true}},
         "Select * from [CalendarPrint] order by [Title] ASC"},
    };
    for (const Case& c : cases) EXPECT_EQ(CalendarPrintQueryText(c.sort), QLatin1String(c.expected));
}

TEST_F(RecordsReport, PlaceholdersFollowTheirPartAndLoseTagAndBackground)
{
    QTextCharFormat marked;
    marked.setBackground(QColor(Qt::yellow));
    marked.setFontItalic(true);
    PartWriter header;
    header.Tag("Report Title", "anything", marked)
        .Text(" ")
        .Tag("Field Value", "Title")
        .Text(" ")
        .Tag("Field Name", "Nonsense", marked)
        .Paragraph();
    QTextTable* headerTable = header.Table(1);
    header.TagIn(headerTable, 0, "Field Value", "Start Date");
    PartWriter details;
    // Two placeholders side by side with nothing between them.
    details.Text("[").Tag("Field Value", "Start Date").Tag("Field Value", "Start Time").Text("]");
    details.Text(" ").Tag("Field Value", "Unknown").Text(" ").Tag("Field Value", "Completion");
    details.Text(" plain", marked);
    PartWriter footer;
    footer.Tag("Field Name", "Description").Text(" ").Tag("Field Value", "Title");
    request.TemplateID = AddTemplate(header.Stream(), details.Stream(), footer.Stream());
    request.GroupByDate = false;
    request.FieldCaptions = {"Titel", "Beginn", "Zeit", "Ende", "Endzeit", "Wiederholung", "Erledigt", "Notiz"};

    ASSERT_TRUE(Build());
    const QString text = NotePlainText(doc);
    EXPECT_TRUE(InOrder(text, {"Morvanta Title Nonsense", "Start Date",
                               "[" + ShortDate(2024, 6, 4) + ShortTime(9, 30) + "] Unknown  plain",
                               "Notiz Title"}));
    // Header and footer keep their value placeholders as typed; so does the
    // unknown word.
    const QStringList left = TagsLeft(doc);
    EXPECT_EQ(left.count("Field Value:Title"), 2);
    EXPECT_EQ(left.count("Field Value:Start Date"), 1);
    EXPECT_EQ(left.count("Field Value:Unknown"), 6);
    // The highlighted style lost its background everywhere, also on text that
    // was never a placeholder.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().fontItalic()) {
                EXPECT_EQ(it.fragment().charFormat().background().style(), Qt::NoBrush)
                    << it.fragment().text().toStdString();
            }
        }
}

TEST_F(RecordsReport, TheNoteIsInsertedWithItsFormatting)
{
    PartWriter details;
    details.Tag("Field Value", "Title").Text(": ").Tag("Field Value", "Description");
    request.TemplateID = AddTemplate({}, details.Stream(), {});
    request.GroupByDate = false;
    ASSERT_TRUE(Build());
    const QString text = NotePlainText(doc);
    EXPECT_TRUE(InOrder(text, {"Dentist: Bring the insurance card", "Standup:", "Pay rent:"}));
    bool boldBring = false;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text() == u"Bring") boldBring = it.fragment().charFormat().fontWeight() == QFont::Bold;
    EXPECT_TRUE(boldBring);
}

TEST_F(RecordsReport, DayHeadingsJoinATableOfTheSameLayout)
{
    // Details: a one-column table of the full width, as the day heading is.
    PartWriter details;
    QTextTable* t = details.Table(1);
    details.TagIn(t, 0, "Field Value", "Title");
    request.TemplateID = AddTemplate({}, details.Stream(), {});
    ASSERT_TRUE(Build());
    EXPECT_EQ(TopLevelTables(doc), 1) << NotePlainText(doc).toStdString();

    PartWriter twoColumns;
    t = twoColumns.Table(2);
    twoColumns.TagIn(t, 0, "Field Value", "Title");
    request.TemplateID = AddTemplate({}, twoColumns.Stream(), {});
    ASSERT_TRUE(Build());
    // Six days with entries: each heading and its rows stand apart.
    EXPECT_EQ(TopLevelTables(doc), 12);
}

// A month of entries, each row of the list filled with its own entry: the
// rows of every entry join the one table, in order, and the progress moves
// one entry at a time.
TEST_F(RecordsReport, ALongListFillsOneTableEntryByEntry)
{
    const int count = 300;
    for (int n = 0; n < count; ++n) {
        const QString start = Db(2024, 7, 1 + n / 10, 8 + n % 10, n % 7);
        InsertRow(db, {{"Title", QString("Long %1").arg(n, 3, 10, QChar('0'))},
                       {"B_Date", start},
                       {"End_Date", Db(2024, 7, 1 + n / 10, 19)},
                       {"Completion", qint64(n % 4 == 0 ? 100 : 0)}});
    }
    EXPECT_TRUE(Load().SkippedRowIds.isEmpty());
    request.FirstDay = QDate(2024, 7, 1);
    request.LastDay = QDate(2024, 7, 31);
    request.GroupByDate = false;

    // Details of two rows: the title above, the start time below.
    PartWriter twoRows;
    QTextTable* t = twoRows.Table(2, {}, 2);
    twoRows.TagIn(t, 0, "Field Value", "Title").TagIn(t, 1, "Field Value", "Start Time", 1);
    struct Case
    {
        int templateId;
        int rowsPerEntry, rowsBefore, titleColumn;
    };
    const Case cases[] = {
        {1, 1, 1, 0}, // the shipped "Table": the caption row, then one row per entry
        {AddTemplate({}, twoRows.Stream(), {}), 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateId);
        request.TemplateID = c.templateId;
        QList<int> positions;
        request.OnProgress = [&](int pos, int max) {
            EXPECT_EQ(max, count);
            positions << pos;
        };
        ASSERT_TRUE(Build());
        const QList<QTextTable*> tables = TopLevelTableList(doc);
        ASSERT_EQ(tables.size(), 1);
        QTextTable* table = tables.first();
        ASSERT_EQ(table->rows(), c.rowsBefore + count * c.rowsPerEntry);
        for (int n = 0; n < count; ++n) {
            const int row = c.rowsBefore + n * c.rowsPerEntry;
            ASSERT_EQ(CellText(table, row, c.titleColumn), QString("Long %1").arg(n, 3, 10, QChar('0')));
            if (c.rowsPerEntry == 2) ASSERT_EQ(CellText(table, row + 1, 1), ShortTime(8 + n % 10, n % 7));
        }
        EXPECT_TRUE(TagsLeft(doc).isEmpty()) << TagsLeft(doc).join(", ").toStdString();
        EXPECT_EQ(Pictures(doc), c.templateId == 1 ? count / 4 : 0);
        // 0 when the range is set, each entry, and once more when done.
        QList<int> expected;
        for (int n = 0; n <= count; ++n) expected << n;
        expected << count;
        EXPECT_EQ(positions, expected);
    }
}

// A part that is more than one table joins its first table to the table that
// ends the report before it, by the same rule as day headings.
TEST_F(RecordsReport, APartStartingWithATableJoinsTheTableBeforeIt)
{
    request.GroupByDate = false;
    PartWriter header;
    QTextTable* captions = header.Table(2);
    header.TagIn(captions, 0, "Field Name", "Title");

    // A table and a line of text after it: only the first entry's table
    // follows a table (the header's); every later one follows text.
    PartWriter tableAndText;
    QTextTable* t = tableAndText.Table(2);
    tableAndText.TagIn(t, 0, "Field Value", "Title");
    tableAndText.cursor.movePosition(QTextCursor::End);
    tableAndText.Text("after ").Tag("Field Value", "Start Time");

    // One table whose first row is a single merged cell: it never joins the
    // header's two cells, but each entry's joins the one before.
    PartWriter merged;
    t = merged.Table(2, {}, 2);
    t->mergeCells(0, 0, 1, 2);
    merged.TagIn(t, 0, "Field Value", "Title").TagIn(t, 1, "Field Value", "Start Date", 1);

    struct Case
    {
        QByteArray details;
        QList<int> tableRows; // of each top-level table
    };
    const Case cases[] = {
        {tableAndText.Stream(), {2, 1, 1, 1, 1, 1}},
        {merged.Stream(), {1, 12}},
    };
    for (const Case& c : cases) {
        request.TemplateID = AddTemplate(header.Stream(), c.details, {});
        ASSERT_TRUE(Build());
        const QString text = NotePlainText(doc);
        EXPECT_TRUE(InOrder(text, {"Title", "Dentist", "Standup", "Standup", "Pay rent", "Standup", "Trip"}));
        EXPECT_TRUE(TagsLeft(doc).isEmpty()) << TagsLeft(doc).join(", ").toStdString();
        QList<int> rows;
        for (QTextTable* table : TopLevelTableList(doc)) rows << table->rows();
        EXPECT_EQ(rows, c.tableRows) << text.toStdString();
    }
    // The joined table holds the first entry in its second row, in its own cell.
    request.TemplateID = AddTemplate(header.Stream(), tableAndText.Stream(), {});
    ASSERT_TRUE(Build());
    EXPECT_EQ(CellText(TopLevelTableList(doc).first(), 1, 0), "Dentist");
    EXPECT_TRUE(InOrder(NotePlainText(doc), {"Dentist", "after " + ShortTime(9, 30), "Standup", "after " + ShortTime(8, 0)}));
}

TEST_F(RecordsReport, EmptyRangeGivesHeaderAndFooterOnly)
{
    request.FirstDay = request.LastDay = QDate(2024, 6, 3);
    request.TemplateID = 2;
    int lastPosition = -1, lastMaximum = -1;
    request.OnProgress = [&](int pos, int max) {
        lastPosition = pos;
        lastMaximum = max;
    };
    ASSERT_TRUE(Build());
    const QString text = NotePlainText(doc).trimmed();
    EXPECT_TRUE(text.startsWith("Morvanta"));
    EXPECT_TRUE(text.endsWith("Morvanta"));
    EXPECT_FALSE(text.contains(LongDate(2024, 6, 3)));
    EXPECT_EQ(lastPosition, 1);
    EXPECT_EQ(lastMaximum, 1);
}

// KeepGoing is asked between the steps of the build (each day, each entry);
// its "stop" ends the build at once with the scratch table empty, and
// PrintRecordsList then shows neither a window nor a message.
TEST_F(RecordsReport, KeepGoingIsAskedAtEveryStepAndStopsTheBuild)
{
    struct Case
    {
        const char* what;
        bool grouped;
        int leastAsked; // when never stopped: the days, or the entries
    };
    const Case cases[] = {{"grouped by date", true, 7}, {"one list", false, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        request.GroupByDate = c.grouped;
        int asked = 0;
        request.KeepGoing = [&] { return ++asked > 0; };
        ASSERT_TRUE(Build());
        EXPECT_GE(asked, c.leastAsked);
        const int steps = asked;
        for (int stopAt = 1; stopAt <= steps; ++stopAt) {
            SCOPED_TRACE(stopAt);
            asked = 0;
            request.KeepGoing = [&] { return ++asked < stopAt; };
            EXPECT_THROW(Build(), TReportCancelled);
            EXPECT_EQ(asked, stopAt);
            EXPECT_EQ(CalendarPrintRows(), 0);
        }
        asked = 0;
        request.KeepGoing = [&] { return ++asked < 2; };
        const qsizetype before = boxes.Shown().size();
        EXPECT_FALSE(PrintRecordsList(request, Sources()));
        EXPECT_EQ(boxes.Shown().size(), before);
        EXPECT_EQ(PrintPreviewFrm1, nullptr);
        EXPECT_EQ(CalendarPrintRows(), 0);
    }
}

TEST_F(RecordsReport, EntriesWithoutTheirCalendarRowAreLeftOut)
{
    db.Exec(QStringLiteral("DELETE FROM Calendar WHERE ID = %1").arg(dentist));
    request.GroupByDate = false;
    ASSERT_TRUE(Build());
    EXPECT_FALSE(NotePlainText(doc).contains("Dentist"));
    EXPECT_TRUE(NotePlainText(doc).contains("Pay rent"));
}

TEST_F(RecordsReport, MissingOrDamagedTemplates)
{
    request.TemplateID = 999;
    EXPECT_FALSE(Build());

    PartWriter good;
    good.Tag("Field Value", "Title");
    const QByteArray stream = good.Stream();
    QByteArray cut = stream.left(stream.size() / 2);
    QByteArray flipped = stream;
    flipped[flipped.size() - 3] = char(0xFF);
    const QByteArray damaged[] = {cut, flipped, QByteArray("not a note at all")};
    for (const QByteArray& bad : damaged) {
        request.TemplateID = AddTemplate(good.Stream(), bad, {});
        EXPECT_THROW(Build(), std::runtime_error);
        EXPECT_EQ(CalendarPrintRows(), 0);

        // Through the print dialog's entry point: the standard exception box,
        // and no window.
        const int before = int(boxes.Shown().size());
        EXPECT_FALSE(PrintRecordsList(request, Sources()));
        ASSERT_EQ(boxes.Shown().size(), before + 1);
        EXPECT_TRUE(boxes.Shown().last().text.contains("Details")) << boxes.Shown().last().text.toStdString();
        EXPECT_EQ(PrintPreviewFrm1, nullptr);
    }
}

TEST_F(RecordsReport, EveryShippedTemplateRendersAndPrints)
{
    Query q = templates.Prepare(QStringLiteral("SELECT ID, TemplateName FROM PrintTemplates WHERE OwnerID = 0"));
    QList<std::pair<int, QString>> shipped;
    while (q.Next()) shipped.append({q.Value(0).AsInt(), q.Value(1).AsString()});
    ASSERT_FALSE(shipped.isEmpty());
    const QString pdf = home.path(QStringLiteral("report.pdf"));
    for (const auto& [id, name] : shipped) {
        SCOPED_TRACE(name.toStdString());
        request.TemplateID = id;
        ASSERT_TRUE(Build());
        EXPECT_TRUE(TagsLeft(doc).isEmpty()) << TagsLeft(doc).join(", ").toStdString();

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        TNotePageSetup setup;
        setup.Header.Text.clear();
        setup.Footer.Text.clear();
        ASSERT_TRUE(TNotePaginator(doc, setup).Print(printer));
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(pdftotext.waitForFinished(30000));
        const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
        EXPECT_TRUE(InOrder(printed, {"Morvanta", "Dentist", "Standup", "Pay rent", "Standup", "Trip", "Trip"}));
        EXPECT_FALSE(printed.contains("Holiday before"));
        QFile::remove(pdf);
    }
}

// The texts of the document's table cells that its layout breaks inside a
// word: a line that ends neither at a blank nor at the end of its paragraph.
QStringList wordsBrokenInCells(const QTextDocument& doc)
{
    QStringList broken;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (!QTextCursor(block).currentTable()) continue;
        const QTextLayout* layout = block.layout();
        const QString text = block.text();
        for (int i = 0; layout && i < layout->lineCount() - 1; ++i) {
            const QTextLine line = layout->lineAt(i);
            const int end = line.textStart() + line.textLength();
            if (end > 0 && end < text.size() && !text.at(end - 1).isSpace()) {
                broken << text.left(end) + QLatin1Char('|') + text.mid(end);
                break;
            }
        }
    }
    return broken;
}

TEST_F(RecordsReport, HeadingsBreakBetweenWordsOnANarrowPage)
{
    // The table template's headings in a large font on a narrow page: each
    // column takes at least its widest word, and a long heading wraps at
    // its blanks ("Start Date" on two lines, "Recurrence" whole).
    request.TemplateID = 1;
    ASSERT_TRUE(Build());
    QFont large = doc.defaultFont();
    large.setPointSize(14);
    doc.setDefaultFont(large);
    for (const qreal width : {900.0, 600.0, 420.0}) {
        SCOPED_TRACE(width);
        doc.setTextWidth(width);
        (void)doc.documentLayout()->documentSize();
        const QStringList broken = wordsBrokenInCells(doc);
        EXPECT_TRUE(broken.isEmpty()) << broken.join(QStringLiteral(", ")).toStdString();
    }
    // Printed on a small page, the headings' words are whole as well.
    const QString pdf = home.path(QStringLiteral("narrow.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    TNotePageSetup setup;
    setup.Page.setPageSize(QPageSize(QPageSize::A5));
    setup.Header.Text.clear();
    setup.Footer.Text.clear();
    ASSERT_TRUE(TNotePaginator(doc, setup).Print(printer));
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const char* word : {"Recurrence", "Completion", "Title"})
        EXPECT_TRUE(printed.contains(QLatin1String(word))) << word << " in:\n" << printed.toStdString();
    QFile::remove(pdf);
}

TEST_F(RecordsReport, PrintRecordsListShowsTheDocumentWindowUnmodified)
{
    ASSERT_TRUE(PrintRecordsList(request, Sources()));
    ASSERT_NE(PrintPreviewFrm1, nullptr);
    EXPECT_TRUE(PrintPreviewFrm1->isVisible());
    EXPECT_FALSE(PrintPreviewFrm1->Document()->isModified());
    EXPECT_EQ(PrintPreviewFrm1->StatusText(), "Ready");
    EXPECT_TRUE(NotePlainText(*PrintPreviewFrm1->Document()).contains("Pay rent"));
    delete PrintPreviewFrm1;
    EXPECT_EQ(PrintPreviewFrm1, nullptr);
}

} // namespace
