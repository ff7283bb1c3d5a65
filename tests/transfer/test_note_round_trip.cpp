// Notes leave through the database export and come back through the
// database import as they were stored: a blob stays a blob, byte for byte,
// whatever type the file declares for the column.
#include "ExportTestSupport.h"

#include "platform/notes/NoteDocument.h"
#include "platform/notes/NoteStream.h"
#include "store/ExportImportDatabases.h"
#include "store/schema/CalendarSchema.h"
#include "transfer/ImportText.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStringDecoder>
#include <QTextCursor>

namespace {

using namespace exporttest;

// A formatted note of several paragraphs with a picture in it, in the
// program's note stream.
QByteArray formattedNote(QColor pictureColour, const QString& words)
{
    TNoteDocument doc;
    // The cursor moves along with what it inserts, so the calls below append to the document in
    // the order they are written.
    QTextCursor cursor(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("Quarterly review"), bold);
    cursor.insertBlock();
    cursor.insertText(words);
    cursor.insertBlock();
    QImage picture(32, 24, QImage::Format_RGB32);
    // A new QImage of a given size holds undefined pixels. Filling it first makes the picture, and
    // with it the note's bytes, the same on each call.
    picture.fill(pictureColour);
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // the picture is added to the document.
    QPainter(&picture).drawLine(0, 0, 31, 23);
    InsertNotePicture(cursor, AddNotePictureImage(doc, picture));
    cursor.insertBlock();
    QTextCharFormat italic;
    italic.setFontItalic(true);
    cursor.insertText(QStringLiteral("After the picture"), italic);
    return WriteNoteStream(doc);
}

// A row's note together with the storage class SQLite reports for it. The bytes alone would not
// show a blob that came back as text, so the type takes part in the comparison.
struct StoredNote
{
    // The two type fields hold the answers of typeof(), such as "blob", "text" or "null".
    QString title, type, alarmTasksType;
    QByteArray note;
    QString alarmTasks;
    bool operator==(const StoredNote&) const = default;
};

// Prints the size and the first eight bytes of a note, since a whole stream with a picture would
// bury the message. The text of the alarm tasks is compared but not printed.
void PrintTo(const StoredNote& n, std::ostream* os)
{
    *os << n.title.toStdString() << " " << n.type.toStdString() << " " << n.note.size() << " bytes "
        << n.note.left(8).toHex().toStdString() << " tasks " << n.alarmTasksType.toStdString();
}

std::vector<StoredNote> storedNotes(Database& db)
{
    std::vector<StoredNote> notes;
    // The columns are not in the order of the struct's members: the note is column 2 and the type
    // of the alarm tasks column 3, and the braces below swap them. A change here needs the same
    // change there.
    Query q = db.Prepare("SELECT Title, typeof(Description), Description, typeof(Alarm_Tasks), Alarm_Tasks "
                         "FROM Calendar ORDER BY ID");
    while (q.Next())
        notes.push_back({q.StringAt(0), q.StringAt(1), q.StringAt(3), q.Value(2).AsBlob(), q.StringAt(4)});
    return notes;
}

// Replaces a template or source file with one whose table Calendar declares
// the note column TEXT.
void makeTextDeclaredCalendar(const QString& path)
{
    // Whatever stood at this path goes first, so that the table is created in an empty database.
    QFile::remove(path);
    QString table = CalendarSchema::CreateCalendarTable();
    // Replacing text that is not found does nothing and reports nothing. If the schema's wording
    // changed, the tests would go on with a BLOB column and prove nothing about TEXT.
    ASSERT_TRUE(table.contains("Description BLOB"));
    table.replace("Description BLOB", "Description TEXT");
    Database db = Database::Create(path);
    db.Exec(table);
}

class NoteRoundTripTest : public ExportTest
{
protected:
    // A single entry and a recurring one whose changed occurrence has a note
    // of its own.
    std::vector<StoredNote> addEntries(Database& into)
    {
        // The words contain characters outside ASCII, and the two notes differ in picture and
        // text, so swapped notes would be noticed.
        const QByteArray first = formattedNote(Qt::red, QString::fromUtf8("Prices: 12 € — über 40 %, «ja»"));
        const QByteArray second = formattedNote(Qt::blue, QString::fromUtf8("Встреча в 10:00"));
        // The stream is binary: read as text it would not survive.
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The decoder works only when its result is turned into a QString, so this variable must
        // exist before hasError() is asked.
        const QString asText = utf8.decode(first);
        EXPECT_FALSE(asText.isEmpty());
        EXPECT_TRUE(utf8.hasError());

        // The order of the three inserts is the order of the returned list, because storedNotes
        // sorts by ID. The line break in the alarm tasks is there to be kept as well.
        entrytest::InsertRow(into, {{"Title", QStringLiteral("Review")},
                                    {"B_Date", Db(2026, 3, 2, 9)},
                                    {"End_Date", Db(2026, 3, 2, 10)},
                                    {"Alarm_Tasks", QStringLiteral("first\r\nsecond")},
                                    {"Description", first}});
        // The pattern has no note, so its Description must stay null through the round trip and
        // not turn into an empty blob. Its ID is kept because the next row names it as owner.
        const qint64 pattern = entrytest::InsertRow(into, {{"Title", QStringLiteral("Weekly")},
                                                           {"B_Date", Db(2026, 3, 4, 10)},
                                                           {"End_Date", Db(2026, 3, 4, 11)},
                                                           {"Repeat", QStringLiteral("2")},
                                                           {"Count_Val", qint64(1)},
                                                           {"Week_Days", QStringLiteral("0001000")},
                                                           {"HasException", QStringLiteral("Y")}});
        entrytest::InsertRow(into, {{"OwnerID", pattern},
                                    {"Type", QStringLiteral("4")},
                                    {"RecurrenceIndex", qint64(1)},
                                    {"Title", QStringLiteral("Weekly, moved")},
                                    {"B_Date", Db(2026, 3, 12, 14)},
                                    {"End_Date", Db(2026, 3, 12, 15)},
                                    {"Description", second}});
        // Alarm_Tasks was not given for the last two rows, yet they are expected to hold empty
        // text, not null.
        return {{"Review", "blob", "text", first, "first\r\nsecond"},
                {"Weekly", "null", "text", QByteArray(), ""},
                {"Weekly, moved", "blob", "text", second, ""}};
    }
};

TEST_F(NoteRoundTripTest, NotesWithPicturesGoOutAndComeBackByteForByte)
{
    const std::vector<StoredNote> expected = addEntries(db());
    // Checks the starting state first, so that a later difference can be blamed on the export or
    // the import.
    ASSERT_EQ(storedNotes(db()), expected);

    const QString exported = home.path("Export/Calendar.mrv");
    ASSERT_TRUE(ExportToDatabase(TExportFormat::OwnDatabase, exported));
    {
        Database copy = Database::Open(exported);
        EXPECT_EQ(storedNotes(copy), expected) << "in the exported file";
    }

    // Emptied so that the rows found afterwards can only have come from the file.
    db().Exec("DELETE FROM Calendar");
    {
        Database source = Database::Open(exported);
        const TImportOutcome outcome = ImportDatabaseRows(source, db(), "Calendar.mrv", TImportTexts{});
        ASSERT_FALSE(outcome.Error);
        // Three rows travel but two are counted: the changed occurrence goes with its pattern and
        // is not an entry of its own.
        EXPECT_EQ(outcome.Imported, 2);
    }
    EXPECT_EQ(storedNotes(db()), expected) << "imported back";
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
}

TEST_F(NoteRoundTripTest, TheDeclaredTypeOfTheNoteColumnDoesNotMatter)
{
    // The export's template declares the column TEXT: the notes stay blobs.
    makeTextDeclaredCalendar(home.path("Templates/bases.tdb"));
    // The program's own table still declares BLOB here; only the template the export starts from
    // was replaced.
    const std::vector<StoredNote> expected = addEntries(db());
    const QString exported = home.path("Export/Calendar.mrv");
    ASSERT_TRUE(ExportToDatabase(TExportFormat::OwnDatabase, exported));
    {
        Database copy = Database::Open(exported);
        EXPECT_EQ(storedNotes(copy), expected);
    }

    // A source file that declares it TEXT and holds blobs in it.
    const QString source = home.path("Import/text-declared.mrv");
    QDir().mkpath(home.path("Import"));
    makeTextDeclaredCalendar(source);
    {
        Database file = Database::Open(source);
        // The returned list is not needed: formattedNote gives the same bytes for the same
        // arguments, so the list taken from the program's database above also describes this file.
        addEntries(file);
    }
    db().Exec("DELETE FROM Calendar");
    {
        Database file = Database::Open(source);
        ASSERT_FALSE(ImportDatabaseRows(file, db(), "text-declared.mrv", TImportTexts{}).Error);
    }
    EXPECT_EQ(storedNotes(db()), expected);
}

} // namespace
