// The import's text reader: cutting fields, reading the header and rows,
// decoding by byte-order mark or code page, reading dates in the locale's
// forms, and turning a row into an entry through the field mapping.
#include "CsvTestSupport.h"
#include "transfer/CsvReader.h"
#include "transfer/ExportText.h"
#include "transfer/ImportText.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using csvtest::FieldViews;
using csvtest::RowTexts;

const QString CrLf = QStringLiteral("\r\n");

// Cuts every field off the first line of `lines` (and whatever lines its
// quoted fields take); gives the fields and the index of the last line used.
std::pair<QStringList, qsizetype> cutAll(const QStringList& lines, QChar separator)
{
    // The loop cuts a copy of the first line, because SplitCsvField shortens the line it is given
    // and, when quotes run over a line end, puts the rest of a later line in its place.
    QStringList fields;
    qsizetype index = 0;
    // value(0) gives an empty text for an empty list, so no field is cut then. As the loop ends
    // once nothing is left of the line, "a,b," gives two fields: after "b" and its separator the
    // rest is empty, and no third call is made.
    QString line = lines.value(0);
    while (!line.isEmpty()) fields << SplitCsvField(line, separator, lines, index);
    return {fields, index};
}

// One call of cutAll and what it must give. lastLine counts from 0 and is an index into lines, so
// 1 means that a quoted field took the second line as well.
struct SplitCase
{
    const char* name;
    QStringList lines;
    QChar separator;
    QStringList fields;
    qsizetype lastLine;
};

// The rules for a single field, without header or rows. The table tests further down build on
// them, so a failure here usually explains failures there.
TEST(ImportCsvSplit, CutsFieldsAsTheFileFormatSays)
{
    const QChar comma(u','), semicolon(u';'), tab(u'\t');
    // The quote cases fit one count: a separator ends a quoted field only after an even number of
    // quotes. In "x"y",z there are three before the comma, so the comma is text and the field runs
    // on, while the quotes themselves are dropped. A doubled quote inside the field leaves one
    // behind. Each line end passed inside quotes adds CR LF, even after the last line when no
    // closing quote comes, and the index then stays on that last line instead of going past the
    // end.
    const SplitCase cases[] = {
        {"plain fields", {"a,b,c"}, comma, {"a", "b", "c"}, 0},
        {"a separator at the end gives no empty field", {"a,b,"}, comma, {"a", "b"}, 0},
        {"two separators give an empty field between", {"a,,b"}, comma, {"a", "", "b"}, 0},
        {"blanks of an unquoted field stay", {" a ,b"}, comma, {" a ", "b"}, 0},
        {"a quote inside an unquoted field stays", {"a\"b,c"}, comma, {"a\"b", "c"}, 0},
        {"separator inside quotes", {"\"x,y\",z"}, comma, {"x,y", "z"}, 0},
        {"doubled quotes give one, then the closing quote", {"\"hi\"\"\",x"}, comma, {"hi\"", "x"}, 0},
        {"an empty quoted field", {"\"\",x"}, comma, {"", "x"}, 0},
        {"only quotes", {"\"\"\"\""}, comma, {"\""}, 0},
        {"semicolons", {"a;\"b;c\";d"}, semicolon, {"a", "b;c", "d"}, 0},
        {"tabs, with a comma that is only text", {"a,b\t\"c\td\""}, tab, {"a,b", "c\td"}, 0},
        {"a quoted line break continues on the next line", {"\"one", "two\",x", "next"}, comma,
         {"one\r\ntwo", "x"}, 1},
        {"an empty line inside quotes adds a line break", {"\"a", "", "b\""}, comma, {"a\r\n\r\nb"}, 2},
        {"a lone quote at the end of a line opens a field on the next", {"a,\"", "b\",c"}, comma,
         {"a", "\r\nb", "c"}, 1},
        {"a stray quote is dropped and, never closed, the field takes the rest of the file",
         {"\"x\"y\",z", "more"}, comma, {"xy,z\r\nmore\r\n"}, 1},
        {"a quote that never closes stops at the end of the file", {"\"open", "next,line"}, comma,
         {"open\r\nnext,line\r\n"}, 1},
        {"a lone quote on the last line", {"a,\""}, comma, {"a", "\r\n"}, 0},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [fields, lastLine] = cutAll(c.lines, c.separator);
        EXPECT_EQ(fields, c.fields);
        // The index is as much a result as the fields: a caller goes on reading from it, so a
        // wrong value would skip lines or read them twice.
        EXPECT_EQ(lastLine, c.lastLine);
    }
}

TEST(ImportCsvSplit, TheLineKeepsWhatFollowsTheField)
{
    QStringList lines{"\"a", "b\",rest,of", "x"};
    QString line = lines[0];
    qsizetype index = 0;
    EXPECT_EQ(SplitCsvField(line, u',', lines, index), "a\r\nb");
    EXPECT_EQ(line, "rest,of");
    EXPECT_EQ(index, 1);
}

// A whole text and the table it must give. A row may hold fewer cells than there are captions:
// missing cells are left out, not filled with empty ones.
struct TableCase
{
    const char* name;
    QString text;
    QStringList captions;
    std::vector<QStringList> rows;
};

// Builds one expected row. row({}) has no cells and row({""}) has one empty cell; the tests rely
// on that difference to tell a missing field from an empty one.
QStringList row(std::initializer_list<const char*> cells)
{
    QStringList r;
    for (const char* c : cells) r << QString::fromUtf8(c);
    return r;
}

// Header and rows together, always with a comma as separator. The first line gives the columns,
// and their count limits how many fields are read from each later row.
TEST(ImportCsvTable, ReadsHeaderAndRows)
{
    // Numbering, traced for a,A,a1,a,A: "a" is free; "A" is taken when letter case is ignored and
    // becomes A1; "a1" now collides with A1 and becomes a11; the next "a" goes on from 1 and
    // becomes a2; the last "A" becomes A3. Each caption keeps its own letter case. Empty captions
    // are numbered the same way under the name Field, and ",,," gives three of them, not four,
    // since a separator at the end adds no field.
    const TableCase cases[] = {
        {"only a header", "Title,Start\r\n", {"Title", "Start"}, {}},
        {"repeated and empty captions", "\"Date\",\"Date\",,Note\r\n", {"Date", "Date1", "Field", "Note"}, {}},
        {"captions compared without letter case", "Date,DATE\r\n", {"Date", "DATE1"}, {}},
        {"three empty captions", ",,,\r\n", {"Field", "Field1", "Field2"}, {}},
        {"blank captions count as empty, others keep their blanks", " \t, a \r\n", {"Field", " a "}, {}},
        {"numbering goes on past a taken number", "A,A,A1\r\n", {"A", "A1", "A11"}, {}},
        {"a caption seen again goes on from its last number", "a,A,a1,a,A\r\n", {"a", "A1", "a11", "a2", "A3"}, {}},
        {"a caption is cut at its line break and the walk goes on after it", "\"Multi\r\nline\",B\r\nx,y\r\n",
         {"Multi", "B"}, {row({"x", "y"})}},
        {"short rows leave cells missing, long rows are cut", "a,b,c\r\n1\r\n1,2,3,4\r\n", {"a", "b", "c"},
         {row({"1"}), row({"1", "2", "3"})}},
        {"a blank line is an empty row; a last line break is not", "a\r\n1\r\n\r\n2\r\n", {"a"},
         {row({"1"}), row({}), row({"2"})}},
        {"an extra line break at the end is an empty row", "a\r\n1\r\n\r\n", {"a"}, {row({"1"}), row({})}},
        {"lone CR and lone LF end lines too", "a,b\r1,2\n3,4", {"a", "b"}, {row({"1", "2"}), row({"3", "4"})}},
        {"an empty first line gives no columns", "\r\nx,y\r\nz\r\n", {}, {row({}), row({})}},
        {"fields past the columns are not read, so their quotes take no lines", "a\r\nx,\"open\r\ny\r\n", {"a"},
         {row({"x"}), row({"y"})}},
        {"a quoted note over lines, as the export writes it", "T,D\r\nx,\"one\ntwo\"\r\n", {"T", "D"},
         {row({"x", "one\r\ntwo"})}},
        {"quoted fields: with a separator, with doubled quotes, empty", "a,b,c\r\n\"x,1\",\"say \"\"hi\"\"\",\"\"\r\n",
         {"a", "b", "c"}, {row({"x,1", "say \"hi\"", ""})}},
        {"an empty quoted field at the end of a line is empty, not missing", "a,b\r\nx,\"\"\r\n\"\",y\r\n",
         {"a", "b"}, {row({"x", ""}), row({"", "y"})}},
        {"stray quotes are dropped and the field runs on to its closing quote on the next line",
         "a,b\r\n\"x\"y\",z\r\nw\",v\r\nnext\r\n", {"a", "b"}, {row({"xy,z\r\nw", "v"}), row({"next"})}},
        {"a quote not at the start of a field is text", "a,b\r\nx\"y,\"z\"\"\"\r\n", {"a", "b"},
         {row({"x\"y", "z\""})}},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The separator is given by the caller here, and the text is cut into lines first. Quoted
        // fields are joined again from those lines, which is why a lone LF inside quotes comes
        // back as CR LF.
        const TCsvTable table = ReadCsvLines(SplitImportLines(c.text), u',');
        EXPECT_EQ(table.Captions, c.captions);
        EXPECT_EQ(RowTexts(table.Rows), c.rows);
    }
}

// A file's text is read without a text for every line; what it gives must
// be what its lines give, line breaks inside quotes and all.
TEST(ImportCsvTable, ATextReadsAsItsLinesRead)
{
    // Each text puts a strain on the line ends: no text at all, no break after the last line,
    // mixed CR and LF, breaks and empty lines inside quotes, a quote that is never closed with and
    // without a final break, and a quote past the last column.
    const QString texts[] = {
        "",
        "Title",
        "a,b,c\r\n1,2,3",
        "a,b\r1,2\n3,4\r\n\r\n5",
        "\r\n\r\nx,y\r\n",
        "T,D\r\nx,\"one\r\n\r\ntwo\"\r\ny,z\r\n",
        "T,D\r\nx,\"\r\nnext\",after\r\n",
        "T,D\r\n\"x\"y\",z\r\nmore\r\nand more",
        "T,D\r\nx,\"never closed\r\n",
        "T,D\r\nx,\"never closed",
        "T,D\r\n\"\"\"\"\r\n\"\",\"\"\r\n",
        "\"Multi\r\nline\",B\r\nx,y\r\n",
        "a\r\nx,\"open\r\ny\r\n",
        "Title,Note\r\n\"Zürich\",\"a\nb\nc\"\r\n",
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // The semicolon sends the same texts down other paths. In x,"one the quote then stands
        // inside an unquoted field and is plain text, so the line break after it ends the row
        // instead of continuing the field.
        for (const QChar separator : {QChar(u','), QChar(u';')}) {
            const TCsvTable fromLines = ReadCsvLines(SplitImportLines(text), separator);
            const TCsvTable fromText = ReadCsvText(text, separator);
            EXPECT_EQ(fromText.Captions, fromLines.Captions);
            EXPECT_EQ(RowTexts(fromText.Rows), RowTexts(fromLines.Rows));
        }
    }
}

// A table's fields are views into the text it holds; a copy or a moved
// table keeps them readable after the table it came from and the text it was
// read from are gone (the sanitizer sees a field left pointing into freed
// text). Every kind of field: plain, quoted as it stands, and built (doubled
// quotes, a stray quote, over lines).
TEST(ImportCsvTable, ACopiedOrMovedTableKeepsItsFieldsWhenTheOriginalIsGone)
{
    // Row one has a plain field, a quoted one that can be used as it stands and one with doubled
    // quotes. Row two has a field with stray quotes, one over two lines and an empty one. The last
    // row is short, so the number of cells in each row has to survive the copy too.
    const char* const source = "T,D,N\r\n"
                               "plain,\"quoted, as it stands\",\"say \"\"hi\"\"\"\r\n"
                               "\"a\"b\"c\",\"over\r\nlines\",\"\"\r\n"
                               "short\r\n";
    const std::vector<QStringList> expected{row({"plain", "quoted, as it stands", "say \"hi\""}),
                                            row({"abc", "over\r\nlines", ""}), row({"short"})};
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("table.csv"));
    {
        // The inner block closes the file, so that the bytes are on disk before a reader opens it
        // by its path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(source), qint64(std::strlen(source)));
    }
    // The ways to get a table, under one signature so that the loop can treat them alike. Each
    // lambda captures nothing, which lets it become a plain function pointer, and leaves unnamed
    // the parameter it has no use for.
    const struct Way
    {
        const char* name;
        TCsvTable (*read)(const QString& text, const QString& path);
    } ways[] = {
        {"from lines", [](const QString& text, const QString&) { return ReadCsvLines(SplitImportLines(text), u','); }},
        {"from text", [](const QString& text, const QString&) { return ReadCsvText(text, u','); }},
        {"from a file", [](const QString&, const QString& file) { return ReadCsvFile(file, u',', "windows-1252"); }},
        {"from a file, with progress",
         [](const QString&, const QString& file) {
             struct Quiet : ICsvReadProgress
             {
                 // Returning true lets the reading go on to its end, so the optional that comes
                 // back holds a table and may be dereferenced.
                 bool CsvReading(int) override { return true; }
             } quiet;
             return *ReadCsvFile(file, u',', "windows-1252", quiet);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // These live outside the block below, so they are still there when the original table, the
        // moved-from tables and the source text have been destroyed.
        std::optional<TCsvTable> copied, moved;
        TCsvTable assigned, moveAssigned;
        {
            // A text of its own, freed at the end of the block.
            const QString text = QString::fromUtf8(source);
            // Held by pointer so that it can be destroyed on its own, before the checks, by the
            // reset further down.
            auto original = std::make_unique<TCsvTable>(way.read(text, path));
            ASSERT_EQ(RowTexts(original->Rows), expected);
            copied.emplace(*original);
            // The target first gets another table, so the assignment that follows has to replace
            // fields and text already held, not only fill an empty table.
            assigned = ReadCsvText(QStringLiteral("Other\r\nrow\r\n"), u',');
            assigned = *original;
            // Move construction and move assignment are tried separately, each with a fresh table,
            // since a moved-from table can no longer serve as a source.
            TCsvTable moving = way.read(text, path);
            moved.emplace(std::move(moving));
            TCsvTable movingAgain = way.read(text, path);
            moveAssigned = std::move(movingAgain);
            original.reset();
        }
        // Reads every field again now that the sources are gone. A copy that had taken over the
        // views without a text of its own would read freed memory here.
        for (const TCsvTable* table : {&*copied, &assigned, &*moved, &moveAssigned}) {
            EXPECT_EQ(table->Captions, QStringList({"T", "D", "N"}));
            EXPECT_EQ(RowTexts(table->Rows), expected);
        }
    }
}

TEST(ImportCsvTable, AWideHeaderOverManyEmptyLinesReadsAtOnce)
{
    // Twenty thousand blank captions are numbered in one pass, and the
    // hundred thousand empty lines below them take no room for columns they
    // do not have (counting each caption up from 1, or room for every column
    // in every row, took minutes and gigabytes; room is now taken only for
    // the fields read).
    constexpr int Columns = 20000, EmptyLines = 100000;
    // Twenty thousand commas make exactly twenty thousand empty captions, as the last separator
    // adds none. Each LF after the header's line break then stands for one empty row.
    const QString text = QString(Columns, QLatin1Char(',')) + CrLf + QString(EmptyLines, QLatin1Char('\n'));
    const TCsvTable table = ReadCsvLines(SplitImportLines(text), u',');
    ASSERT_EQ(table.Captions.size(), Columns);
    EXPECT_EQ(table.Captions.front(), "Field");
    EXPECT_EQ(table.Captions[1], "Field1");
    // The first caption has no number, so the last of the 20000 is Field19999.
    EXPECT_EQ(table.Captions.back(), QStringLiteral("Field%1").arg(Columns - 1));
    ASSERT_EQ(table.Rows.size(), size_t(EmptyLines));
    for (const TCsvRow row : table.Rows) EXPECT_TRUE(row.empty());
}

// Records what a reading reports, and stops it at a given report.
class RecordedProgress : public ICsvReadProgress
{
public:
    // The default of -1 never equals a number of reports, so such a recorder lets the reading run
    // to its end.
    explicit RecordedProgress(int stopAt = -1) : m_stopAt(stopAt) {}
    bool CsvReading(int permille) override
    {
        reports << permille;
        // The report is stored before the comparison, so stopAt counts from 1: with 1, the very
        // first report is already answered with false.
        return reports.size() != m_stopAt;
    }
    QList<int> reports;

private:
    int m_stopAt;
};

// A first reading runs through and shows how many reports there are. The later ones stop at points
// taken from that number, so the test does not depend on how often the reader reports.
TEST(ImportCsvFile, AReadingReportsHowFarItHasComeAndStopsWhenTold)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("rows.csv"));
    QByteArray bytes = "Title,Start\r\n";
    // Enough rows to spread the work over many reports; the test below asks for more than ten.
    constexpr int Rows = 50000;
    for (int i = 0; i < Rows; ++i) bytes += "Row " + QByteArray::number(i) + ",5/2/2024 9:00:00 AM\r\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    RecordedProgress whole;
    const std::optional<TCsvTable> read = ReadCsvFile(path, u',', "windows-1252", whole);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->Rows.size(), size_t(Rows));
    EXPECT_EQ(RowTexts(read->Rows.back()), QStringList({"Row 49999", "5/2/2024 9:00:00 AM"}));
    ASSERT_GT(whole.reports.size(), 10) << "told often along the way";
    // Reports are in thousandths: the first must be 0, the last 1000, and none may be smaller than
    // the one before. Equal neighbours pass, as is_sorted allows them.
    EXPECT_EQ(whole.reports.front(), 0);
    EXPECT_EQ(whole.reports.back(), 1000);
    EXPECT_TRUE(std::is_sorted(whole.reports.begin(), whole.reports.end()));
    // The same table as the reading that tells nobody.
    EXPECT_EQ(RowTexts(read->Rows), RowTexts(ReadCsvFile(path, u',', "windows-1252").Rows));

    // Stopped at each part of the work: while the bytes come in, the lines
    // are cut or the fields are read.
    for (const int stopAt : {1, int(whole.reports.size()) / 2, int(whole.reports.size())}) {
        SCOPED_TRACE(stopAt);
        RecordedProgress stopping(stopAt);
        EXPECT_FALSE(ReadCsvFile(path, u',', "windows-1252", stopping).has_value());
        // Once told to stop, the reader may not ask again; a further call would make the list
        // longer than stopAt.
        EXPECT_EQ(stopping.reports.size(), stopAt) << "nothing more after the stop";
    }

    // A file that cannot be opened is an error, not a stop.
    RecordedProgress missing;
    EXPECT_THROW(ReadCsvFile(dir.filePath(QStringLiteral("missing.csv")), u',', "windows-1252", missing),
                 std::runtime_error);
}

// The code page matters only for bytes without a mark that are not well-formed UTF-8; the other
// cases name one to show that it is passed over.
struct DecodeCase
{
    const char* name;
    QByteArray bytes;
    QByteArray codePage;
    QString text;
};

TEST(ImportCsvDecode, ByByteOrderMarkElseTheCodePage)
{
    const QString privet = QString::fromUtf8("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"); // "Привет"
    // Bytes that contain NUL are given with their length, as QByteArray would otherwise end at the
    // first NUL. The literals after "\xFF\xFE" are split because a hex escape takes every hex
    // digit that follows, and "a" is one. The cut UTF-8 case holds D0 9F D1: D1 opens a two-byte
    // character whose second byte is missing, so the three bytes are read as three windows-1252
    // characters.
    const DecodeCase cases[] = {
        {"UTF-8 with its mark", QByteArray("\xEF\xBB\xBF") + privet.toUtf8(), "windows-1252", privet},
        {"UTF-16 LE with its mark", QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(privet.utf16()), 12),
         "windows-1252", privet},
        {"UTF-16 BE with its mark", QByteArray("\xFE\xFF\x04\x1F\x04\x40", 6), "windows-1252", privet.left(2)},
        {"no mark: windows-1251", QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2"), "windows-1251", privet},
        {"no mark: windows-1252", QByteArray("caf\xE9"), "windows-1252", QString::fromUtf8("caf\xc3\xa9")},
        {"UTF-8 without a mark, as Linux programs write it", privet.toUtf8(), "windows-1251", privet},
        {"UTF-8 without a mark under a Western code page", QByteArray("caf\xC3\xA9"), "windows-1252",
         QString::fromUtf8("caf\xc3\xa9")},
        {"cut UTF-8 is not UTF-8: read in the code page", privet.toUtf8().left(3), "windows-1252",
         QString::fromUtf8("\xc3\x90\xc5\xb8\xc3\x91")},
        {"a NUL ends the text", QByteArray("ab\0cd", 5), "windows-1252", "ab"},
        {"a NUL in UTF-16 ends the text too", QByteArray("\xFF\xFE" "a\0\0\0b\0", 8), "windows-1252", "a"},
        {"an odd last byte of UTF-16 is dropped", QByteArray("\xFF\xFE" "a\0b", 5), "windows-1252", "a"},
        {"empty", QByteArray(), "windows-1252", ""},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeImportText(c.bytes, c.codePage), c.text);
    }
}

// A file without a mark is taken as UTF-8 exactly when Qt's decoder reads
// every byte of it without an error; the check that decides it decodes
// nothing, so it is held against the decoder: every two byte sequence, and
// the longer ones at the ends of the ranges (overlong forms, surrogates,
// beyond U+10FFFF, cut short), between ASCII bytes or at the end of the file
// (eight ASCII bytes ahead, so the quick ASCII steps run too).
TEST(ImportCsvDecode, TakesUtf8ExactlyWhenTheDecoderReadsItWithoutError)
{
    // The ASCII bytes ahead also keep a sequence such as FF FE from standing at the start of the
    // file, where it would count as a byte-order mark.
    const QByteArray before("12345678"), after("abcdefgh");
    // Bytes on both sides of each limit in UTF-8. After ED, for example, 9F still leads to a
    // character and A0 to a surrogate; after F4, 8F is the last second byte allowed and 90 goes
    // beyond U+10FFFF.
    const uchar edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xED, 0xEF,
                           0xF0, 0xF4, 0xF5, 0xFF};
    std::vector<QByteArray> sequences;
    const auto bytesOf = [](std::initializer_list<int> values) {
        QByteArray bytes;
        for (const int v : values) bytes.append(char(v));
        return bytes;
    };
    for (int a = 0x80; a < 0x100; ++a) {
        sequences.emplace_back(1, char(a));
        for (int b = 0; b < 0x100; ++b) sequences.push_back(bytesOf({a, b}));
        // Lead bytes below E0 never begin a sequence of more than two bytes, and those of two
        // bytes have just been added in full.
        if (a < 0xE0) continue;
        for (const uchar b : edges) {
            for (const uchar c : edges) {
                sequences.push_back(bytesOf({a, b, c}));
                if (a >= 0xF0)
                    for (const int d : {0x41, 0x80, 0xBF, 0xC0}) sequences.push_back(bytesOf({a, b, c, d}));
            }
        }
    }
    int utf8 = 0, codePage = 0;
    for (const QByteArray& sequence : sequences) {
        // With text behind it, a sequence that is too short meets an ASCII byte; without, it meets
        // the end of the file. The two are separate checks in a decoder.
        for (const QByteArray& bytes : {before + sequence + after, before + sequence}) {
            // Stateless makes a sequence cut off at the end count as an error; otherwise the
            // decoder would keep it and wait for more bytes. A new decoder for each input keeps an
            // earlier error from showing in hasError.
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString decoded = decoder.decode(bytes);
            // DecodeImportText ends the text at a NUL, and some sequences contain one, so the
            // decoder's text is cut there too before the two are compared.
            decoded.truncate(decoded.indexOf(QChar(u'\0')) < 0 ? decoded.size() : decoded.indexOf(QChar(u'\0')));
            const QString text = DecodeImportText(bytes, "windows-1252");
            if (!decoder.hasError()) {
                ++utf8;
                ASSERT_EQ(text, decoded) << "well-formed UTF-8 read in the code page: " << sequence.toHex().constData();
            } else {
                // The added FE is one character in windows-1252, which mid(1) takes off again. It
                // cannot form a UTF-16 mark, because the byte after it is the first ASCII digit.
                ++codePage;
                // After a byte that is never UTF-8 the same bytes are surely read in the code page.
                ASSERT_EQ(text, DecodeImportText(QByteArray("\xFE") + bytes, "windows-1252").mid(1))
                    << "not UTF-8 but read as UTF-8: " << sequence.toHex().constData();
            }
        }
    }
    // Guards against a loop that tests only one side. The 1920 well-formed two-byte sequences
    // alone, each tried twice, give 3840 on the UTF-8 side.
    EXPECT_GT(utf8, 1000);
    EXPECT_GT(codePage, 1000);
}

// A text and the value it must give in that locale; nullopt means that the parser has to refuse
// the text, not guess at a date.
struct DateCase
{
    const char* name;
    QLocale locale;
    QString text;
    std::optional<TDateTime> value;
};

// The time defaults to midnight, which is also what a text with only a date must give.
TDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return TDateTime::FromDateTime(y, mo, d, h, mi, s);
}

TEST(ImportDates, ReadsTheLocaleFormsWithFourDigitYears)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
    const QLocale c = QLocale::c(); // the system's locale under LANG=C.UTF-8: month names
    // The order of day and month comes from the locale alone: 02/01/2020 is 2 January in the
    // British case, while 13/1/2024 is refused in the US one instead of being turned round. In
    // twelve-hour times 12:30 AM is 0:30, and an hour of 13 beside PM is refused.
    const DateCase cases[] = {
        {"US date", us, "12/31/2016", at(2016, 12, 31)},
        {"US date and long time", us, "5/2/2024 9:00:15 AM", at(2024, 5, 2, 9, 0, 15)},
        {"US afternoon", us, "5/16/2024 2:00:00 PM", at(2024, 5, 16, 14)},
        {"US midnight and noon", us, "5/22/2024 12:30:00 AM", at(2024, 5, 22, 0, 30)},
        {"US short time", us, "5/2/2024 9:05 PM", at(2024, 5, 2, 21, 5)},
        {"surrounding blanks", us, "  5/2/2024  ", at(2024, 5, 2)},
        {"Russian", ru, "31.12.2016 10:00:00", at(2016, 12, 31, 10)},
        {"German", de, "01.02.2024", at(2024, 2, 1)},
        {"British", gb, "02/01/2020 08:30:00", at(2020, 1, 2, 8, 30)},
        {"C date and time", c, "2 Jan 2020 08:30:00", at(2020, 1, 2, 8, 30)},
        {"C date", c, "31 Dec 2016", at(2016, 12, 31)},
        {"C month in other letter case", c, "2 SEP 2024 23:59:59", at(2024, 9, 2, 23, 59, 59)},
        {"C day with a leading zero", c, "02 May 2024", at(2024, 5, 2)},
        {"C no such month", c, "2 Foo 2024", std::nullopt},
        {"C month number", c, "2 5 2024", std::nullopt},
        {"C no such day", c, "30 Feb 2024", std::nullopt},
        {"C text after the time", c, "2 Jan 2020 08:30:00 x", std::nullopt},
        {"two-digit year", us, "5/2/24", std::nullopt},
        {"no such day", us, "2/30/2024", std::nullopt},
        {"month 13", us, "13/1/2024", std::nullopt},
        {"hour 13 with PM", us, "5/2/2024 13:00:00 PM", std::nullopt},
        {"text after the date", us, "5/2/2024x", std::nullopt},
        {"another locale's form", us, "31.12.2016", std::nullopt},
        {"words", us, "tomorrow", std::nullopt},
        {"empty", us, "", std::nullopt},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TImportDateParser parser(c.locale);
        // Both sides are optionals, so one comparison covers values and refusals: an empty result
        // equals only an empty expectation.
        EXPECT_EQ(parser.Parse(c.text), c.value);
    }
}

// Export and import must agree for each locale, or a file written by the program could not be read
// back by it. A change to the export's date or time form has to keep this test passing.
TEST(ImportDates, ReadsBackWhatTheExportWrites)
{
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Russian, QLocale::Russia),
                                  QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Japanese, QLocale::Japan),
                                  QLocale(QLocale::English, QLocale::UnitedKingdom)}) {
        SCOPED_TRACE(locale.name().toStdString());
        const TImportDateParser parser(locale);
        // A bare date, a time with single-digit parts, the last second of a year, and one second
        // past noon, where a twelve-hour form has to keep 12 PM apart from 12 AM.
        for (const TDateTime value : {at(2024, 5, 2), at(2024, 5, 2, 9, 7, 5), at(1999, 12, 31, 23, 59, 59),
                                      at(2030, 1, 1, 12, 0, 1)})
            EXPECT_EQ(parser.Parse(ExportDateTimeText(value, locale)), value) << ExportDateTimeText(value, locale).toStdString();
    }
}

// Where the locale's format has month names, the parser reads by hand what
// the locale's own parser reads, with the same result: the date and time for
// each text it accepts, nothing where it accepts nothing.
TEST(ImportDates, MonthNamesReadAsTheLocalesParserReadsThem)
{
    const QLocale c = QLocale::c();
    const TImportDateParser parser(c);
    // The same formats the export uses, so that the comparison below is made with the forms the
    // import has to read.
    const QString format = ExportDateFormat(c), timeFormat = ExportTimeFormat(c);
    QStringList texts;
    for (int month = 1; month <= 12; ++month) {
        const QString name = c.monthName(month, QLocale::ShortFormat);
        // Some of these dates do not exist, such as 31 Feb 2023, while 29 Feb 2024 does. No
        // results are listed, because the locale's parser decides for each text. The long names
        // are refused or accepted as it does; for May, long and short are the same word.
        texts << QStringLiteral("7 %1 2024").arg(name) << QStringLiteral("31 %1 2023 23:59:59").arg(name)
              << QStringLiteral("1 %1 1900 00:00:01").arg(name.toUpper()) << QStringLiteral("29 %1 2024").arg(name.toLower())
              << QStringLiteral("15 %1 2024").arg(c.monthName(month, QLocale::LongFormat));
    }
    texts << "0 Jan 2024" << "32 Jan 2024" << "1 Jan 2024 24:00:00" << "1 Jan 2024 12:60:00" << "1 Jan 2024 10:00"
          << "1Jan 2024" << "1 Ja 2024" << "1 Janu 2024" << "Jan 1 2024" << "1 Jan 12024" << "1 Jan 2024 10:00:00 PM"
          << "1 Jan 2024 10:00:00.5";
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        std::optional<TDateTime> expected;
        QDateTime both = c.toDateTime(text, format + ' ' + timeFormat);
        // A text with only a date fails the combined format, so the date format is tried as well
        // and, where it fits, gives midnight. If neither fits, expected stays empty.
        if (const QDate date = c.toDate(text, format); date.isValid()) both = QDateTime(date, QTime(0, 0));
        if (both.isValid())
            expected = TDateTime::FromDateTime(both.date().year(), both.date().month(), both.date().day(),
                                               both.time().hour(), both.time().minute(), both.time().second(),
                                               both.time().msec());
        EXPECT_EQ(parser.Parse(text), expected);
    }
    // Where it is more lenient than the locale's parser, it is as lenient as
    // it always was with the numeric forms: runs of blanks, and single
    // digits in the time.
    EXPECT_EQ(parser.Parse(u"1  Jan  2024"), at(2024, 1, 1));
    EXPECT_EQ(parser.Parse(u"1 Jan 2024 1:2:3"), at(2024, 1, 1, 1, 2, 3));
    EXPECT_EQ(TImportDateParser(QLocale(QLocale::German, QLocale::Germany)).Parse(u"1.1.2024  1:2:3"),
              at(2024, 1, 1, 1, 2, 3));
}

// One row, its mapping and the entry wanted from it. The cells stand under the captions A to D in
// order. For a row that is not valid only the title is compared, so its other values here have no
// effect.
struct RowCase
{
    const char* name;
    TImportMapping mapping;
    QStringList cells;
    bool valid;
    QString title;
    std::optional<TDateTime> start, end;
    bool allDay;
    int completion;
    QStringList description;
};

// From mapped cells to an entry: which source is taken, how a missing start or end is filled in,
// when an entry lasts all day, and how texts from several sources are joined.
TEST(ImportRows, FollowTheMappingRules)
{
    const QStringList captions{"A", "B", "C", "D"};
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Gives the mapping's lists in the order of its members. Completion and description may be
    // left out, as most cases do not need them.
    auto map = [](QStringList title, QStringList start, QStringList end, QStringList completion = {},
                  QStringList description = {}) {
        return TImportMapping{title, start, end, completion, description};
    };
    // The end of an all-day entry is the midnight after its last day: a lone 12/31/2016 ends on
    // 1/1/2017, and 5/2 to 5/4 keeps its end. A lone time such as 9:00 gives an end equal to the
    // start and no all-day entry. In the title, line breaks become blanks: after the leading empty
    // line is dropped, "Two", an empty line and "lines" join to "Two  lines" with two blanks. Any
    // completion above 0 in these cases gives 100.
    const RowCase cases[] = {
        {"a lone date at midnight is a one-day all-day entry", map({}, {"A"}, {}), row({"12/31/2016"}), true, "",
         at(2016, 12, 31), at(2017, 1, 1), true, 0, {}},
        {"an end before the start takes the start", map({}, {"A"}, {"B"}), row({"5/2/2024 10:00:00 AM", "5/2/2024 9:00:00 AM"}),
         true, "", at(2024, 5, 2, 10), at(2024, 5, 2, 10), false, 0, {}},
        {"two midnights on different days are all-day", map({}, {"A"}, {"B"}), row({"5/2/2024", "5/4/2024"}), true, "",
         at(2024, 5, 2), at(2024, 5, 4), true, 0, {}},
        {"only an end gives the start", map({}, {}, {"B"}), row({"", "5/2/2024 9:00:00 AM"}), true, "",
         at(2024, 5, 2, 9), at(2024, 5, 2, 9), false, 0, {}},
        {"the first source that reads as a date wins", map({}, {"A", "B"}, {}), row({"soon", "5/2/2024 9:00:00 AM"}),
         true, "", at(2024, 5, 2, 9), at(2024, 5, 2, 9), false, 0, {}},
        {"mapped sources are found without letter case", map({"a"}, {"b"}, {}), row({"x", "5/2/2024"}), true, "x",
         at(2024, 5, 2), at(2024, 5, 3), true, 0, {}},
        {"neither start nor end", map({"A"}, {"B"}, {"C"}), row({"Lost", "never", ""}), false, "Lost", std::nullopt,
         std::nullopt, false, 0, {}},
        {"a missing cell counts as empty", map({"D"}, {"A"}, {"C"}), row({"5/2/2024"}), true, "", at(2024, 5, 2),
         at(2024, 5, 3), true, 0, {}},
        {"completion 50 is done", map({}, {"A"}, {}, {"B"}), row({"5/2/2024", "50"}), true, "", at(2024, 5, 2),
         at(2024, 5, 3), true, 100, {}},
        {"completion 0", map({}, {"A"}, {}, {"B"}), row({"5/2/2024", "0"}), true, "", at(2024, 5, 2), at(2024, 5, 3),
         true, 0, {}},
        {"text and negatives are passed over", map({}, {"A"}, {}, {"B", "C", "D"}), row({"5/2/2024", "abc", "-5", "100"}),
         true, "", at(2024, 5, 2), at(2024, 5, 3), true, 100, {}},
        {"two title sources joined by a blank", map({"A", "B"}, {"C"}, {}), row({"Meeting", "Room 4", "5/2/2024"}), true,
         "Meeting Room 4", at(2024, 5, 2), at(2024, 5, 3), true, 0, {}},
        {"title lines joined; leading empty lines add nothing", map({"A"}, {"C"}, {}),
         row({"\r\nTwo\r\n\r\nlines", "", "5/2/2024"}), true, "Two  lines", at(2024, 5, 2), at(2024, 5, 3), true, 0, {}},
        {"description lines from every source", map({}, {"C"}, {}, {}, {"A", "B"}), row({"one\r\ntwo", "three", "5/2/2024"}),
         true, "", at(2024, 5, 2), at(2024, 5, 3), true, 0, {"one", "two", "three"}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The reader is built from captions, mapping and locale, none of which belong to a row;
        // Read then gets only the cells, here as views into the case's own texts.
        const TImportRowReader reader(captions, c.mapping, us);
        const TImportEntry entry = reader.Read(FieldViews(c.cells));
        EXPECT_EQ(entry.Valid, c.valid);
        EXPECT_EQ(entry.Title, c.title);
        // A row without a readable start or end still gives its title, checked above, but has no
        // dates to compare.
        if (!c.valid) continue;
        EXPECT_EQ(entry.Start, c.start);
        EXPECT_EQ(entry.End, c.end);
        EXPECT_EQ(entry.AllDay, c.allDay);
        EXPECT_EQ(entry.Completion, c.completion);
        EXPECT_EQ(entry.DescriptionLines, c.description);
    }
}

} // namespace
