// The import over a real program folder: text files of every encoding, the
// export's own files read back, database files of both formats with their
// recurring entries, damaged sources and database errors part-way, and the
// wizard that drives them.
#include "ExportTestSupport.h"
#include "desktop/WallpaperTestSupport.h"
#include "app/frame/ModalActive.h"
#include "desktop/DesktopMonth.h"
#include "desktop/DesktopWallpaper.h"
#include "desktop/OptionsPreview.h"
#include "options/OptionsForm.h"
#include "platform/notes/NoteStream.h"
#include "store/Databases.h"
#include "store/EntryStore.h"
#include "store/EntryStoreContext.h"
#include "store/ExportImportDatabases.h"
#include "store/PasswordForm.h"
#include "support/FailureInjection.h"
#include "transfer/ExportText.h"
#include "transfer/ImportForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>
#include <QComboBox>

namespace {

using namespace exporttest;

const QString Completed = QStringLiteral("Operation completed successfully.");

// The closing message of an import: success only when nothing failed, and
// why rows failed when some did (`dateFields` as the mapping lines show them).
QString closingMessage(int imported, int failed, const QString& dateFields = QString())
{
    const QString counts = QStringLiteral("Imported: %1. Failed: %2.").arg(imported).arg(failed);
    if (failed == 0) return Completed + "\n\n" + counts;
    if (dateFields.isEmpty()) return counts;
    return counts + "\n\nThe failed rows were not imported: their fields mapped to \"Start\" or \"End\" (" +
           dateFields + ") hold no date in the form 12/31/2016 10:00:00 AM.";
}

struct Results : IImportResults
{
    QList<QPair<QString, QString>> rows;
    int AddResult(const QString& title, const QString& state) override
    {
        rows.append({title, state});
        return int(rows.size()) - 1;
    }
    void SetResultState(int row, const QString& state) override { rows[row].second = state; }
};

// A row of table Calendar as the tests compare it.
struct Stored
{
    qint64 id = 0, ownerID = 0;
    QString type, title, begin, end, allDay;
    qint64 completion = 0, priority = 0, recurrenceIndex = 0;
    QString remindCheck, hasAttachment, repeat, hasException;
    QByteArray description;
    bool operator==(const Stored&) const = default;
};

std::vector<Stored> storedRows(Database& db)
{
    std::vector<Stored> rows;
    Query q = db.Prepare(QStringLiteral(
        "SELECT ID, OwnerID, Type, Title, B_Date, End_Date, All_Day, Completion, Priority, RecurrenceIndex,"
        " Remind_Check, HasAttachment, Repeat, HasException, Description FROM Calendar ORDER BY ID"));
    while (q.Next()) {
        Stored s;
        s.id = q.Int64At(0);
        s.ownerID = q.Int64At(1);
        s.type = q.StringAt(2);
        s.title = q.StringAt(3);
        s.begin = q.StringAt(4);
        s.end = q.StringAt(5);
        s.allDay = q.StringAt(6);
        s.completion = q.Int64At(7);
        s.priority = q.Int64At(8);
        s.recurrenceIndex = q.Int64At(9);
        s.remindCheck = q.StringAt(10);
        s.hasAttachment = q.StringAt(11);
        s.repeat = q.StringAt(12);
        s.hasException = q.StringAt(13);
        s.description = q.Value(14).AsBlob();
        rows.push_back(s);
    }
    return rows;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TImportMapping exportMapping()
{
    return TImportMapping{QStringList{"Title"}, QStringList{"BeginDate"}, QStringList{"EndDate"},
                          QStringList{"Completion"}, QStringList{"Description"}};
}

// Answers the password prompts of the sibling format in turn.
class PasswordAnswers : public QObject
{
public:
    explicit PasswordAnswers(QStringList answers) : m_answers(std::move(answers))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* prompt = qobject_cast<TPasswordFrm*>(QApplication::activeModalWidget());
            if (!prompt || !prompt->isVisible() || prompt->property("answered").toBool()) return;
            prompt->setProperty("answered", true);
            wrongFlags << prompt->PasswordWrong;
            if (m_answers.isEmpty()) {
                prompt->reject();
                return;
            }
            prompt->passwordEdit->setText(m_answers.takeFirst());
            prompt->okButton->click();
        });
        m_timer.start(20);
    }
    QList<bool> wrongFlags;

private:
    QStringList m_answers;
    QTimer m_timer;
};

class ImportTest : public ExportTest
{
protected:
    ImportTest()
    {
        ConnectEntryStore(*DatabasesDM);
        EntryViews().MainGrid = &grid;
        QDir().mkpath(home.path("Import"));
    }
    ~ImportTest() override
    {
        delete form;
        DatabasesDM->OnReloadEntries = {};
        DatabasesDM->OnReloadAppendedEntries = {};
    }

    QString file(const QString& name) const { return home.path("Import/" + name); }

    TImportFrm& openWizard()
    {
        form = new TImportFrm();
        return *form;
    }

    // Steps 1 to 3 of a text file, then the mapping and the import.
    void importText(const QString& path, const TImportMapping& mapping, int separator = 0)
    {
        TImportFrm& w = openWizard();
        w.formatCombo->setCurrentIndex(0);
        w.fileEdit->setText(path);
        w.separatorCombo->setCurrentIndex(separator);
        w.forwardButton->click();
        ASSERT_EQ(w.Step(), 2);
        w.forwardButton->click();
        ASSERT_EQ(w.Step(), 3);
        for (int destination = 0; destination < ImportFieldCount; ++destination)
            for (const QString& source : mapping[size_t(destination)]) map(source, destination);
        w.forwardButton->click();
    }

    void map(const QString& source, int destination)
    {
        const auto found = form->sourceFieldsList->findItems(source, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << source.toStdString();
        form->sourceFieldsList->setCurrentItem(found.front());
        form->destinationFieldsList->setCurrentRow(destination);
        form->mapButton->click();
    }

    QStringList listTexts(QListWidget* list) const
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
        return texts;
    }

    // A database file of the program's own format (from the shipped empty
    // one) or of the sibling's, with a password when one is given.
    Database makeSource(const QString& path, bool sibling, const QString& password = {})
    {
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(home.path(sibling ? "Templates/pm_bases.tdb" : "Templates/bases.tdb"), path));
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        Database source = Database::Open(path);
        if (!password.isEmpty()) source.SetPassword(password, 1000);
        return source;
    }

    entrytest::FakeGrid grid;
    TImportFrm* form = nullptr;
};

TEST_F(ImportTest, TheExportsGoldenCsvReadsBackToTheRowsOfItsGoldenXml)
{
    // The export's fixture files: the XML holds the rows exactly (dates to the
    // second, notes with their lines), the CSV the same rows in UTF-8 with a
    // byte-order mark (windows-1252 cannot hold one of the titles).
    QFile xmlFile(DataFile("golden.xml"));
    ASSERT_TRUE(xmlFile.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&xmlFile);
    struct XmlRow
    {
        QString title, begin, end, completion, description;
    };
    QList<XmlRow> expected;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.qualifiedName() == u"z:row") {
            const auto a = xml.attributes();
            expected.append({a.value("Title").toString(), a.value("BeginDate").toString(), a.value("EndDate").toString(),
                             a.value("Completion").toString(), a.value("Description").toString()});
        }
    }
    ASSERT_FALSE(xml.hasError());
    ASSERT_GE(expected.size(), 8);

    const TCsvTable table = ReadCsvFile(DataFile("golden.csv"), u',', "windows-1252");
    Results results;
    const TImportOutcome outcome = ImportTextRows(db(), table, exportMapping(), TImportTexts{}, &results);
    ASSERT_FALSE(outcome.Error);
    EXPECT_EQ(outcome.Imported, expected.size());

    const std::vector<Stored> rows = storedRows(db());
    ASSERT_EQ(rows.size(), size_t(expected.size()));
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const XmlRow& x = expected[i];
        const Stored& s = rows[size_t(i)];
        SCOPED_TRACE(x.title.toStdString());
        // Every character came back; a title's lines are joined by a blank.
        QString title = x.title;
        title.replace(QLatin1Char('\n'), QLatin1Char(' '));
        EXPECT_EQ(s.title, title.isEmpty() ? QStringLiteral("Untitled") : title);
        EXPECT_EQ(s.begin, QDateTime::fromString(x.begin, Qt::ISODate).toString("yyyy-MM-dd HH:mm:ss.zzz"));
        EXPECT_EQ(s.end, QDateTime::fromString(x.end, Qt::ISODate).toString("yyyy-MM-dd HH:mm:ss.zzz"));
        EXPECT_EQ(QString::number(s.completion), x.completion);
        QStringList lines = SplitImportLines(x.description);
        EXPECT_EQ(NoteLines(s.description), lines);
        EXPECT_EQ(s.ownerID, 0);
        EXPECT_EQ(s.priority, 2);
        EXPECT_EQ(s.remindCheck, "N");
        EXPECT_EQ(s.repeat, "0");
        EXPECT_EQ(results.rows[i].second, "Done");
    }
    // The reminder carries the lead time every new entry has: 15 minutes.
    Query remind = db().Prepare("SELECT DISTINCT Remind_Before, Remind_Before_Val, Remind = B_Date FROM Calendar");
    ASSERT_TRUE(remind.Next());
    EXPECT_EQ(remind.Int64At(0), 15);
    EXPECT_EQ(remind.Int64At(1), 0);
    EXPECT_EQ(remind.Int64At(2), 1);
    EXPECT_FALSE(remind.Next());
}

TEST_F(ImportTest, TextFilesInEveryEncodingGiveTheSameEntry)
{
    const QString title = QString::fromUtf8("\xd0\x92\xd1\x81\xd1\x82\xd1\x80\xd0\xb5\xd1\x87\xd0\xb0 \xc2\xab\xd0\x90\xc2\xbb");
    const QString text = QStringLiteral("Title,Start\r\n\"") + title + QStringLiteral("\",5/2/2024 9:00:00 AM\r\n");
    QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QByteArray codePage; // for a file without a byte-order mark
    };
    const Case cases[] = {
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + text.toUtf8(), "windows-1252"},
        {"UTF-16 LE with a byte-order mark", QByteArray("\xFF\xFE", 2) + utf16, "windows-1252"},
        {"windows-1251 without a mark", EncodeToCodePage(text, "windows-1251"), "windows-1251"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().Exec("DELETE FROM Calendar");
        writeFile(file("entry.csv"), c.bytes);
        const TCsvTable table = ReadCsvFile(file("entry.csv"), u',', c.codePage);
        const TImportOutcome outcome =
            ImportTextRows(db(), table, {QStringList{"Title"}, QStringList{"Start"}, {}, {}, {}}, TImportTexts{});
        EXPECT_FALSE(outcome.Error);
        const auto rows = storedRows(db());
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].title, title);
        EXPECT_EQ(rows[0].begin, Db(2024, 5, 2, 9));
    }
}

TEST_F(ImportTest, TheWizardReadsAFileWithoutMarkInTheLocalesCodePage)
{
    // A Russian user's file: windows-1251 and the Russian date form.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const QString title = QString::fromUtf8("\xd0\x92\xd1\x81\xd1\x82\xd1\x80\xd0\xb5\xd1\x87\xd0\xb0");
    writeFile(file("ru.csv"), EncodeToCodePage("Title;Start\r\n" + title + ";02.05.2024 09:00:00\r\n", "windows-1251"));
    importText(file("ru.csv"), {QStringList{"Title"}, QStringList{"Start"}, {}, {}, {}}, 1);
    const auto rows = storedRows(db());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].title, title);
    EXPECT_EQ(rows[0].begin, Db(2024, 5, 2, 9));
}

TEST_F(ImportTest, TheWizardImportsTextRowsAndReportsEach)
{
    writeFile(file("list.csv"), "Subject,When,Until,Done,Note,Room\r\n"
                                "Meeting,5/2/2024 9:00:00 AM,5/2/2024 10:00:00 AM,50,\"Agenda\nItems\",4\r\n"
                                ",5/3/2024,,0,,\r\n"
                                "No date,soon,,,,\r\n"
                                "\r\n");
    importText(file("list.csv"), {QStringList{"Subject", "Room"}, QStringList{"When"}, QStringList{"Until"},
                                  QStringList{"Done"}, QStringList{"Note"}});
    TImportFrm& w = *form;
    EXPECT_EQ(w.Step(), 4);
    EXPECT_FALSE(w.forwardButton->isVisible() && w.forwardButton->isVisibleTo(&w));
    EXPECT_EQ(w.cancelButton->text(), "Close");
    // The blank last line is no row at all.
    const QList<QPair<QString, QString>> expected = {{"Meeting 4", "Done"}, {"Untitled", "Done"}, {"No date", "Failed"}};
    EXPECT_EQ(w.Results(), expected);
    // A row failed: the message counts it, says why and claims no success.
    EXPECT_EQ(Messages(), QStringList{closingMessage(2, 1, "Start = When; End = Until")});
    EXPECT_EQ(boxes.Shown().last().icon, TMsgIcon::Warning);
    EXPECT_EQ(w.importProgress->value(), 0) << "set back after the message";

    const auto rows = storedRows(db());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].title, "Meeting 4");
    EXPECT_EQ(rows[0].completion, 100);
    EXPECT_EQ(rows[0].allDay, "N");
    EXPECT_EQ(NoteLines(rows[0].description), (QStringList{"Agenda", "Items"}));
    EXPECT_EQ(rows[1].title, "Untitled");
    EXPECT_EQ(rows[1].begin, Db(2024, 5, 3));
    EXPECT_EQ(rows[1].end, Db(2024, 5, 4));
    EXPECT_EQ(rows[1].allDay, "Y");
    EXPECT_TRUE(rows[1].description.isNull());
    // The entry store holds the new entries and the grid was refilled.
    EXPECT_EQ(storage.Count(), 2);
    EXPECT_GT(grid.begins, 0);
}

// The results list shows a long title cut as every list of the wizard cuts
// it, while the entry keeps it whole; once imported, the file's rows are let
// go (the wizard only closes from there) and the entries come from the
// calendar.
TEST_F(ImportTest, TheResultsListCutsLongTitlesAndThePreviewIsLetGo)
{
    const QString longTitle = QString(250, QLatin1Char('T'));
    writeFile(file("long.csv"), "Title,Start\r\n" + longTitle.toUtf8() + ",5/2/2024 9:00:00 AM\r\n" +
                                    "Short,5/3/2024 9:00:00 AM\r\nNo date,soon\r\n");
    importText(file("long.csv"), {QStringList{"Title"}, QStringList{"Start"}, {}, {}, {}});
    TImportFrm& w = *form;
    const QString cut = longTitle.left(200) + QChar(0x2026);
    const QList<QPair<QString, QString>> expected = {{cut, "Done"}, {"Short", "Done"}, {"No date", "Failed"}};
    EXPECT_EQ(w.Results(), expected);
    QAbstractItemModel* listed = w.resultsGrid->model();
    ASSERT_EQ(listed->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(listed->index(row, 0).data().toString(), expected[row].first);
        EXPECT_EQ(listed->index(row, 1).data().toString(), expected[row].second);
    }
    const auto rows = storedRows(db());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].title, longTitle);
    EXPECT_TRUE(w.Preview().Rows.empty());
    EXPECT_TRUE(w.Preview().Captions.isEmpty());
    EXPECT_EQ(w.previewGrid->model()->rowCount(), 0);
    EXPECT_EQ(storage.Count(), 2);
}

// Blank lines (a trailing line break, a spreadsheet's empty rows) are no rows:
// they neither fail nor show in the results. Rows without a readable date
// fail, and the message says in which fields the date was looked for (an
// unmapped End shows by its absence) and in what form.
TEST_F(ImportTest, BlankLinesArePassedOverAndFailedRowsSayWhy)
{
    struct Case
    {
        const char* name;
        QByteArray file;
        TImportMapping mapping;
        QList<QPair<QString, QString>> results;
        QString message;
    };
    const QByteArray blanks = QByteArray("\r\n").repeated(20000) + ",,\r\n  ,\t,\r\n\n\r";
    const std::vector<Case> cases = {
        {"blank lines among the rows, End unmapped",
         "Subject,When,Until\r\nA,5/2/2024,\r\n" + blanks + "B,5/3/2024 9:00:00 AM,\r\n" + blanks,
         {QStringList{"Subject"}, QStringList{"When"}, {}, {}, {}},
         {{"A", "Done"}, {"B", "Done"}},
         closingMessage(2, 0)},
        {"End unmapped, Start not in the locale's form",
         "Subject,When,Until\r\nA,2024-05-02,5/2/2024\r\nB,tomorrow,\r\n\r\n",
         {QStringList{"Subject"}, QStringList{"When"}, {}, {}, {}},
         {{"A", "Failed"}, {"B", "Failed"}},
         closingMessage(0, 2, "Start = When")},
        {"two sources of End, no Start",
         "Subject,Day,Time\r\nA,5/2/2024,10:00 AM\r\nB,,\r\n",
         {QStringList{"Subject"}, {}, QStringList{"Time", "Day"}, {}, {}},
         {{"A", "Done"}, {"B", "Failed"}},
         closingMessage(1, 1, "End = Time, Day")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().Exec(QStringLiteral("DELETE FROM Calendar"));
        const qsizetype shownBefore = boxes.Shown().size();
        delete form;
        form = nullptr;
        writeFile(file("blank.csv"), c.file);
        importText(file("blank.csv"), c.mapping);
        EXPECT_EQ(form->Results(), c.results);
        EXPECT_EQ(Messages().mid(shownBefore), QStringList{c.message});
        EXPECT_EQ(storedRows(db()).size(), size_t(std::count_if(c.results.cbegin(), c.results.cend(),
                                                                [](const auto& r) { return r.second == "Done"; })));
    }
}

// A header of a quarter of a million fields: the mapping page lists the
// first thousand at once and says how many it left out; the page maps and
// cancels as usual. (Listing every field made a header of two million fields
// take a quarter of an hour.)
TEST_F(ImportTest, TheMappingPageOfAVeryWideHeaderListsTheFirstFieldsAndSaysHowManyAreLeftOut)
{
    constexpr int Fields = 262144;
    QByteArray header = "Title,When";
    header += QByteArray(",").repeated(Fields - 1); // the rest are blank: Field, Field1, ...
    writeFile(file("wide.csv"), header + "\r\nWide,5/2/2024\r\n");
    TImportFrm& w = openWizard();
    w.show();
    w.fileEdit->setText(file("wide.csv"));
    w.forwardButton->click();
    ASSERT_EQ(w.Step(), 2);
    ASSERT_EQ(w.Preview().Captions.size(), Fields);
    w.forwardButton->click();
    ASSERT_EQ(w.Step(), 3);
    EXPECT_EQ(w.sourceFieldsList->count(), 1000);
    EXPECT_EQ(w.sourceFieldsList->item(0)->text(), "Title");
    EXPECT_EQ(w.sourceFieldsList->item(999)->text(), "Field997");
    EXPECT_TRUE(w.sourcesNote->isVisible());
    EXPECT_EQ(w.sourcesNote->text(), "Fields of the file not listed: 261144 (the list shows the first 1000).");

    map("Title", 0);
    map("When", 1);
    EXPECT_EQ(listTexts(w.mappingList), (QStringList{"Title = Title", "Start = When"}));
    EXPECT_EQ(w.sourceFieldsList->count(), 998);

    // Cancel closes the wizard from this page, with nothing imported.
    w.cancelButton->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_TRUE(storedRows(db()).empty());

    // A narrow file shows no note.
    writeFile(file("narrow.csv"), "A,B\r\n1,2\r\n");
    delete form;
    form = nullptr;
    TImportFrm& narrow = openWizard();
    narrow.show();
    narrow.fileEdit->setText(file("narrow.csv"));
    narrow.forwardButton->click();
    narrow.forwardButton->click();
    ASSERT_EQ(narrow.Step(), 3);
    EXPECT_EQ(narrow.sourceFieldsList->count(), 2);
    EXPECT_FALSE(narrow.sourcesNote->isVisible());
}

// By keyboard: each step puts the focus on its first control, so Enter
// presses the step's own button and never the Cancel button.
TEST_F(ImportTest, EnterGoesForwardThroughTheStepsAndBackKeepsTheFocusOnTheStep)
{
    writeFile(file("k.csv"), "A,B\r\n1,2\r\n");
    TImportFrm& w = openWizard();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.fileEdit->setText(file("k.csv"));
    w.fileEdit->setFocus();
    const auto pressEnter = [&] {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    pressEnter();
    ASSERT_EQ(w.Step(), 2);
    EXPECT_EQ(QApplication::focusWidget(), w.separatorCombo);
    pressEnter();
    ASSERT_EQ(w.Step(), 3);
    EXPECT_EQ(QApplication::focusWidget(), w.sourceFieldsList);
    w.backButton->click();
    ASSERT_EQ(w.Step(), 2);
    EXPECT_EQ(QApplication::focusWidget(), w.separatorCombo);
    w.backButton->click();
    ASSERT_EQ(w.Step(), 1);
    EXPECT_EQ(QApplication::focusWidget(), w.fileEdit);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(ImportTest, TheMappingListsMoveSourcesAsTheUserMapsThem)
{
    writeFile(file("m.csv"), "A,B,C\r\n1,2,3\r\n");
    TImportFrm& w = openWizard();
    w.fileEdit->setText(file("m.csv"));
    w.forwardButton->click();
    w.forwardButton->click();
    ASSERT_EQ(w.Step(), 3);
    EXPECT_EQ(listTexts(w.sourceFieldsList), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(listTexts(w.destinationFieldsList), (QStringList{"Title", "Start", "End", "Completion", "Description"}));
    EXPECT_FALSE(w.clearButton->isEnabled());

    // Two sources on Title make one line.
    map("A", 0);
    map("B", 0);
    EXPECT_EQ(listTexts(w.mappingList), QStringList{"Title = A, B"});
    EXPECT_EQ(listTexts(w.sourceFieldsList), QStringList{"C"});
    EXPECT_TRUE(w.destinationFieldsList->item(0)->font().bold());
    EXPECT_FALSE(w.destinationFieldsList->item(1)->font().bold());
    EXPECT_TRUE(w.clearButton->isEnabled());

    // One source off the line through the Delete arrow, then the other.
    w.mappingList->setCurrentRow(0);
    EXPECT_TRUE(w.deleteButton->isEnabled());
    w.fillDeleteMenu();
    ASSERT_EQ(w.ButtonFieldsMenu->actions().size(), 2);
    w.ButtonFieldsMenu->actions().at(0)->trigger();
    EXPECT_EQ(listTexts(w.mappingList), QStringList{"Title = B"});
    EXPECT_EQ(listTexts(w.sourceFieldsList), (QStringList{"C", "A"}));
    w.fillDeleteMenu();
    w.ButtonFieldsMenu->actions().at(0)->trigger();
    EXPECT_TRUE(listTexts(w.mappingList).isEmpty());
    EXPECT_FALSE(w.destinationFieldsList->item(0)->font().bold());

    // Delete gives a line's sources back in their mapped order.
    map("C", 2);
    map("A", 2);
    w.mappingList->setCurrentRow(0);
    w.deleteButton->click();
    EXPECT_EQ(listTexts(w.sourceFieldsList), (QStringList{"B", "C", "A"}));

    // Neither Start nor End: the warning, and the wizard stays.
    map("B", 0);
    w.forwardButton->click();
    EXPECT_EQ(w.Step(), 3);
    EXPECT_EQ(Messages(), QStringList{"\"Start\" and \"End\" fields are required and cannot be empty. Please map these fields."});
    EXPECT_EQ(entrytest::RowCount(db()), 0);

    // Clear; then Back and Next again start from an empty mapping.
    map("C", 2);
    w.clearButton->click();
    EXPECT_TRUE(listTexts(w.mappingList).isEmpty());
    EXPECT_EQ(listTexts(w.sourceFieldsList), (QStringList{"A", "B", "C"}));
    map("A", 1);
    w.backButton->click();
    EXPECT_EQ(w.Step(), 2);
    w.forwardButton->click();
    EXPECT_EQ(w.Step(), 3);
    EXPECT_EQ(listTexts(w.sourceFieldsList), (QStringList{"A", "B", "C"}));
    EXPECT_TRUE(listTexts(w.mappingList).isEmpty());
    EXPECT_TRUE(w.Mapping()[1].isEmpty());
}

TEST_F(ImportTest, TheSourceFormatSetsTheButtonAndThePicker)
{
    TImportFrm& w = openWizard();
    w.show();
    EXPECT_TRUE(ModalActive());
    EXPECT_EQ(w.forwardButton->text(), "Next  >>");
    w.fileEdit->setText("/somewhere/file.csv");
    w.formatCombo->setCurrentIndex(2);
    EXPECT_TRUE(w.fileEdit->text().isEmpty());
    EXPECT_EQ(w.forwardButton->text(), "Import");
    EXPECT_FALSE(w.forwardButton->icon().isNull());
    EXPECT_EQ(w.OpenDialogFilter(), "Pellmarch databases (*.VMD) (*.vmd)");
    w.formatCombo->setCurrentIndex(0);
    EXPECT_EQ(w.forwardButton->text(), "Next  >>");
    EXPECT_TRUE(w.forwardButton->icon().isNull());
    EXPECT_EQ(w.OpenDialogFilter(), "Text files (*.CSV, *.TXT) (*.txt *.csv)");

    // No file yet: the picker opens; cancelled, nothing changes.
    w.forwardButton->click();
    ASSERT_EQ(pickers.Requests().size(), 1);
    EXPECT_EQ(w.Step(), 1);
    // A picked file goes into the path box.
    writeFile(file("x.csv"), "a\r\n");
    pickers.AnswerPath(file("x.csv"));
    w.browseButton->click();
    EXPECT_EQ(w.fileEdit->text(), file("x.csv"));
    w.reject();
    EXPECT_FALSE(ModalActive());
}

TEST_F(ImportTest, HugeFieldsAreShownCutWhileTheImportTakesThemWhole)
{
    // One cell of several megabytes on one line, and a caption far too long
    // to draw.
    const QString longCaption = QString(1000, QChar(u'C'));
    const QString hugeNote = QString(3 * 1024 * 1024, QChar(u'n'));
    const QString title = QStringLiteral("Title, with a comma");
    writeFile(file("huge.csv"), (QStringLiteral("Title,Start,") + longCaption + "\r\n\"" + title +
                                 "\",5/2/2024 9:00:00 AM," + hugeNote + "\r\n")
                                    .toUtf8());
    TImportFrm& w = openWizard();
    w.fileEdit->setText(file("huge.csv"));
    w.forwardButton->click();
    ASSERT_EQ(w.Step(), 2);
    ASSERT_EQ(w.Preview().Rows.size(), 1u);
    EXPECT_EQ(w.Preview().Rows[0][2].toString(), hugeNote) << "the preview holds the whole field";
    const QAbstractItemModel* preview = w.previewGrid->model();
    const QString shownCell = preview->data(preview->index(0, 2)).toString();
    EXPECT_LE(shownCell.size(), 201);
    EXPECT_TRUE(hugeNote.startsWith(shownCell.chopped(1)));
    EXPECT_EQ(preview->data(preview->index(0, 0)).toString(), title) << "short cells are shown whole";
    EXPECT_LE(preview->headerData(2, Qt::Horizontal).toString().size(), 201);

    w.forwardButton->click();
    ASSERT_EQ(w.Step(), 3);
    ASSERT_EQ(w.sourceFieldsList->count(), 3);
    EXPECT_LE(w.sourceFieldsList->item(2)->text().size(), 201);
    map("Title", 0);
    map("Start", 1);
    w.sourceFieldsList->setCurrentRow(0); // the long caption, shown cut
    w.destinationFieldsList->setCurrentRow(4);
    w.mapButton->click();
    EXPECT_EQ(w.Mapping()[4], QStringList{longCaption}) << "mapped by its whole caption";
    w.forwardButton->click();

    EXPECT_EQ(Messages(), QStringList{closingMessage(1, 0)});
    const auto rows = storedRows(db());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].title, title);
    EXPECT_EQ(NoteLines(rows[0].description), QStringList{hugeNote});
}

TEST_F(ImportTest, TheCancelButtonStopsAnImportSaysWhatCameInAndCloses)
{
    QByteArray text = "Title,Start\r\n";
    for (int i = 0; i < 50; ++i) text += "Row " + QByteArray::number(i) + ",5/2/2024 9:00:00 AM\r\n";
    writeFile(file("many.csv"), text);
    // Pressed as soon as the window answers during the import: after the first row.
    QTimer press;
    int presses = 0;
    QObject::connect(&press, &QTimer::timeout, [this, &presses] {
        if (!form || !form->Importing() || presses > 0) return;
        ++presses;
        form->cancelButton->click();
    });
    press.start(0);
    importText(file("many.csv"), {QStringList{"Title"}, QStringList{"Start"}, {}, {}, {}});
    press.stop();
    TImportFrm& w = *form;

    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(w.Importing());
    EXPECT_EQ(Messages(), QStringList{"The import was stopped before its end.\n\nImported: 1. Failed: 0."});
    EXPECT_EQ(boxes.Shown().last().icon, TMsgIcon::Warning);
    EXPECT_EQ(w.Results(), (QList<QPair<QString, QString>>{{"Row 0", "Done"}}));
    EXPECT_EQ(entrytest::RowCount(db()), 1) << "what came in before the stop stays";
    EXPECT_FALSE(db().InTransaction());
    EXPECT_EQ(storage.Count(), 1);
    // Cancel closes the wizard whatever it is doing: here after the message.
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
}

// The results list and the bar follow the import whenever the window
// answers (not at each row), and show every row and the whole bar at its end.
TEST_F(ImportTest, TheResultsListAndTheBarFollowTheImportAndEndComplete)
{
    constexpr int RowCount = 3000;
    QByteArray text = "Title,Start\r\n";
    for (int i = 0; i < RowCount; ++i) text += "Row " + QByteArray::number(i) + ",5/2/2024 9:00:00 AM\r\n";
    text += "No date,soon\r\n";
    writeFile(file("many.csv"), text);

    // What the window showed each time it answered during the import.
    struct Shown
    {
        int listed, reported, bar, current;
    };
    QList<Shown> shown;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [this, &shown] {
        if (!form || !form->Importing()) return;
        shown << Shown{form->resultsGrid->model()->rowCount(), int(form->Results().size()),
                       form->importProgress->value(), form->resultsGrid->currentIndex().row()};
    });
    tick.start(0);
    int barAtMessage = -1, barMaximum = -1;
    boxes.WhileNextShown([this, &barAtMessage, &barMaximum](const MessageAnswerer::Record&) {
        barAtMessage = form->importProgress->value();
        barMaximum = form->importProgress->maximum();
    });
    importText(file("many.csv"), {QStringList{"Title"}, QStringList{"Start"}, {}, {}, {}});
    tick.stop();
    TImportFrm& w = *form;

    ASSERT_FALSE(shown.isEmpty()) << "the window answered during the import";
    int lastBar = 0;
    for (const Shown& s : shown) {
        EXPECT_EQ(s.listed, s.reported) << "the list shows every row reported so far";
        if (s.listed > 0) EXPECT_EQ(s.current, s.listed - 1) << "the newest row is current";
        EXPECT_GE(s.bar, lastBar);
        EXPECT_LE(s.bar, RowCount + 1);
        lastBar = s.bar;
    }
    EXPECT_EQ(barMaximum, RowCount + 1);
    EXPECT_EQ(barAtMessage, barMaximum) << "the bar is full when the message shows";
    ASSERT_EQ(w.Results().size(), RowCount + 1);
    EXPECT_EQ(w.resultsGrid->model()->rowCount(), RowCount + 1);
    EXPECT_EQ(w.resultsGrid->currentIndex().row(), RowCount);
    const QAbstractItemModel* list = w.resultsGrid->model();
    EXPECT_EQ(list->data(list->index(0, 0)).toString(), "Row 0");
    EXPECT_EQ(list->data(list->index(0, 1)).toString(), "Done");
    EXPECT_EQ(list->data(list->index(RowCount, 0)).toString(), "No date");
    EXPECT_EQ(list->data(list->index(RowCount, 1)).toString(), "Failed");
    EXPECT_EQ(Messages(), QStringList{closingMessage(RowCount, 1, "Start = Start")});
    EXPECT_EQ(entrytest::RowCount(db()), RowCount);
}

// --- Reading the preview -----------------------------------------------------------

// Files that take a while to read: many rows, one line of 20 MB, and a
// hundred thousand empty lines.
struct LargeFile
{
    const char* name;
    QByteArray bytes;
    size_t rows;
};

QByteArray manyRows(int count)
{
    QByteArray bytes = "Title,Start\r\n";
    bytes.reserve(count * 32);
    for (int i = 0; i < count; ++i) bytes += "Row " + QByteArray::number(i) + ",5/2/2024 9:00:00 AM\r\n";
    return bytes;
}

// While the wizard reads: how often the window answered, what its bar showed.
struct ReadingWatch
{
    explicit ReadingWatch(TImportFrm& wizard) : m_wizard(wizard)
    {
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            if (m_wizard.ReadingPreview()) {
                ++answered;
                if (stopOnAnswer) stopOnAnswer();
            }
        });
        m_tick.start(0);
        QObject::connect(wizard.readingProgress, &QProgressBar::valueChanged, [this](int value) {
            if (m_wizard.ReadingPreview()) shown << value;
        });
    }
    int answered = 0;
    QList<int> shown;
    std::function<void()> stopOnAnswer;

private:
    TImportFrm& m_wizard;
    QTimer m_tick;
};

TEST_F(ImportTest, ALargeFileIsReadWithItsProgressShownWhileTheWindowAnswers)
{
    const LargeFile files[] = {
        {"many rows", manyRows(200000), 200000},
        {"one line of 20 MB", "Title,Note\r\nLong," + QByteArray(20 * 1024 * 1024, 'x') + "\r\n", 1},
        {"a hundred thousand empty lines", "Title,Start\r\n" + QByteArray(100000, '\n'), 100000},
    };
    for (const LargeFile& f : files) {
        SCOPED_TRACE(f.name);
        writeFile(file("large.csv"), f.bytes);
        delete form;
        TImportFrm& w = openWizard();
        w.show();
        w.fileEdit->setText(file("large.csv"));
        ReadingWatch watch(w);
        w.forwardButton->click();

        ASSERT_EQ(w.Step(), 2);
        EXPECT_FALSE(w.ReadingPreview());
        EXPECT_EQ(w.Preview().Rows.size(), f.rows);
        EXPECT_EQ(w.previewGrid->model()->rowCount(), int(f.rows));
        EXPECT_GT(watch.answered, 0) << "the window answered during the reading";
        ASSERT_GT(watch.shown.size(), 1);
        EXPECT_TRUE(std::is_sorted(watch.shown.begin(), watch.shown.end()));
        EXPECT_EQ(watch.shown.back(), w.readingProgress->maximum());
        // The bar is gone and the wizard goes on as before.
        EXPECT_FALSE(w.readingProgress->isVisible());
        EXPECT_TRUE(w.forwardButton->isEnabled());
        EXPECT_TRUE(w.backButton->isEnabled());
        EXPECT_TRUE(w.separatorCombo->isEnabled());
        EXPECT_TRUE(Messages().isEmpty());
    }
}

// Cancel, or the close box, pressed while the preview's file is read: the
// reading stops and the wizard closes at once, with nothing imported (not
// an empty page that takes a second Cancel).
TEST_F(ImportTest, CancelWhileTheFileIsReadClosesTheWizardAndImportsNothing)
{
    writeFile(file("large.csv"), manyRows(300000));
    const struct
    {
        const char* name;
        std::function<void(TImportFrm&)> stop;
    } ways[] = {
        {"the Cancel button", [](TImportFrm& w) { w.cancelButton->click(); }},
        {"the close box", [](TImportFrm& w) { w.close(); }},
        {"Esc", [](TImportFrm& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        delete form;
        TImportFrm& w = openWizard();
        w.show();
        w.fileEdit->setText(file("large.csv"));
        ReadingWatch watch(w);
        int stops = 0;
        watch.stopOnAnswer = [&] {
            if (stops++ == 0) way.stop(w);
        };
        w.forwardButton->click();

        EXPECT_EQ(stops, 1) << "stopped at the window's first answer, before the end";
        EXPECT_FALSE(w.ReadingPreview());
        EXPECT_FALSE(w.isVisible()) << "the first stop closes the wizard";
        EXPECT_EQ(w.result(), QDialog::Rejected);
        EXPECT_TRUE(w.Preview().Rows.empty());
        EXPECT_TRUE(Messages().isEmpty());
        EXPECT_EQ(entrytest::RowCount(db()), 0) << "nothing imported";
    }
}

// --- Database files ----------------------------------------------------------------

struct SourceIds
{
    qint64 weekly, changed, deleted;
};

// A recurring entry with two exception rows, a single entry whose stray
// HasException is ignored, a recurring entry without exceptions, an orphan
// exception row and an untitled entry.
SourceIds fillSource(Database& source)
{
    using entrytest::InsertRow;
    SourceIds ids{};
    ids.weekly = InsertRow(source, {{"Title", QString("Weekly")}, {"B_Date", Db(2024, 5, 1, 10)},
                                    {"End_Date", Db(2024, 5, 1, 11)}, {"Repeat", QString("2")},
                                    {"HasException", QString("Y")}, {"Completion", qint64(50)},
                                    {"Priority", qint64(0)}, {"Remind_Check", QString("Y")},
                                    {"HasAttachment", QString("Y")}, {"Alarm_Tasks", QByteArray("\x01tasks")},
                                    {"Description", QByteArray("note bytes")}, {"Week_Days", QString("0001000")}});
    ids.deleted = InsertRow(source, {{"OwnerID", ids.weekly}, {"Type", QString("3")}, {"RecurrenceIndex", qint64(1)},
                                     {"Title", QString("Weekly")}, {"B_Date", Db(2024, 5, 8, 10)},
                                     {"End_Date", Db(2024, 5, 8, 11)}});
    ids.changed = InsertRow(source, {{"OwnerID", ids.weekly}, {"Type", QString("4")}, {"RecurrenceIndex", qint64(2)},
                                     {"Title", QString("Moved")}, {"B_Date", Db(2024, 5, 16, 14)},
                                     {"End_Date", Db(2024, 5, 16, 15)}, {"Completion", qint64(100)}});
    const qint64 single = InsertRow(source, {{"Title", QString("Single")}, {"B_Date", Db(2024, 6, 1)},
                                             {"End_Date", Db(2024, 6, 2)}, {"HasException", QString("Y")}});
    InsertRow(source, {{"OwnerID", single}, {"Type", QString("4")}, {"Title", QString("not copied 1")}});
    const qint64 daily = InsertRow(source, {{"Title", QString("Fridays")}, {"B_Date", Db(2024, 6, 3, 8)},
                                            {"End_Date", Db(2024, 6, 3, 9)}, {"Repeat", QString("2")},
                                            {"Week_Days", QString("0000100")}});
    InsertRow(source, {{"OwnerID", daily}, {"Type", QString("3")}, {"Title", QString("not copied 2")}});
    InsertRow(source, {{"OwnerID", qint64(9999)}, {"Type", QString("4")}, {"Title", QString("not copied 3")}});
    InsertRow(source, {{"Title", QString("")}, {"B_Date", Db(2024, 6, 4, 8)}, {"End_Date", Db(2024, 6, 4, 9)},
                       {"Completion", qint64(100)}});
    return ids;
}

struct DatabaseCase
{
    const char* name;
    int format;
    const char* file;
    QString password;
    QStringList typed;
};

class DatabaseImportTest : public ImportTest, public ::testing::WithParamInterface<DatabaseCase>
{
};

TEST_P(DatabaseImportTest, CopiesRecurringEntriesWithTheirExceptions)
{
    // The desktop is a recording fake, so the redraw can be seen.
    struct OneMonitor : IMonitorList
    {
        QList<MonitorInfo> Monitors() const override
        {
            return {wallpapertest::Monitor(QRect(0, 0, 1280, 800), true, QStringLiteral("primary"))};
        }
    } monitors;
    auto fake = std::make_unique<wallpapertest::FakeWallpaperBackend>();
    wallpapertest::FakeWallpaperBackend* desktop = fake.get();
    SetDesktopWallpaperBackend(std::move(fake));
    const TDesktopCalendar saved = std::exchange(DesktopCalendar(), TDesktopCalendar{});
    DesktopCalendar().MonitorList = &monitors;
    WallpaperState() = {};
    OptionsPreview() = {};
    OptionsPreview().PreviewWidth = 384;
    TOptionsFrm options;

    {
        const DatabaseCase& c = GetParam();
        db().Exec("DELETE FROM Calendar");
        const qsizetype shown = boxes.Shown().size();
        const qint64 before = [&] {
            Query q = db().Prepare("SELECT ifnull(max(seq), 0) FROM sqlite_sequence WHERE name = 'Calendar'");
            return q.Next() ? q.Int64At(0) : 0;
        }();
        {
            Database source = makeSource(file(c.file), c.format == 2, c.password);
            fillSource(source);
        }
        desktop->calls.clear();
        PasswordAnswers prompts(c.typed);
        TImportFrm& w = openWizard();
        w.formatCombo->setCurrentIndex(c.format);
        w.fileEdit->setText(file(c.file));
        w.forwardButton->click();

        EXPECT_EQ(w.Step(), 4);
        EXPECT_EQ(w.Results(), (QList<QPair<QString, QString>>{{c.file, "Done"}}));
        // A mistyped password is told by the prompt; then the success.
        const QStringList told = Messages().mid(shown);
        ASSERT_FALSE(told.isEmpty());
        EXPECT_EQ(told.size(), c.typed.isEmpty() ? 1 : 2) << told.join(" | ").toStdString();
        EXPECT_EQ(told.last(), closingMessage(4, 0));
        EXPECT_EQ(prompts.wrongFlags, c.typed.isEmpty() ? QList<bool>{} : (QList<bool>{false, true}));
        EXPECT_FALSE(DatabasesEx->ADOConnectionVMD().IsOpen()) << "the source is closed";

        const auto rows = storedRows(db());
        ASSERT_EQ(rows.size(), 6u);
        const qint64 weekly = rows[0].id;
        EXPECT_GT(weekly, before);
        EXPECT_EQ(rows[0].title, "Weekly");
        EXPECT_EQ(rows[0].ownerID, 0);
        EXPECT_EQ(rows[0].completion, 0) << "50 is not done";
        EXPECT_EQ(rows[0].description, QByteArray("note bytes"));
        EXPECT_EQ(rows[0].hasException, "Y");
        // Both exception rows follow their master, pointed at its new ID.
        EXPECT_EQ(rows[1].ownerID, weekly);
        EXPECT_EQ(rows[1].type, "3");
        EXPECT_EQ(rows[1].recurrenceIndex, 1);
        EXPECT_EQ(rows[2].ownerID, weekly);
        EXPECT_EQ(rows[2].type, "4");
        EXPECT_EQ(rows[2].recurrenceIndex, 2);
        EXPECT_EQ(rows[2].title, "Moved");
        EXPECT_EQ(rows[2].completion, 100);
        EXPECT_EQ(rows[3].title, "Single");
        EXPECT_EQ(rows[4].title, "Fridays");
        EXPECT_EQ(rows[5].title, "Untitled");
        for (const Stored& s : rows) {
            EXPECT_EQ(s.priority, 2);
            EXPECT_EQ(s.remindCheck, "N");
            EXPECT_EQ(s.hasAttachment, "N");
        }
        Query tasks = db().Prepare("SELECT Alarm_Tasks FROM Calendar WHERE ID = ?1");
        tasks.Bind(1, weekly);
        ASSERT_TRUE(tasks.Next());
        EXPECT_EQ(tasks.Value(0).AsBlob(), QByteArray("\x01tasks"));

        // The entry store, the grid and the desktop calendar are reloaded.
        EXPECT_EQ(storage.Count(), 4) << "the four entries, their exceptions within the weekly one";
        ASSERT_FALSE(desktop->calls.isEmpty());
        EXPECT_EQ(desktop->calls.last().what, "wallpaper");
        delete form;
        form = nullptr;
    }
    SetDesktopWallpaperBackend(nullptr);
    DesktopCalendar() = saved;
    WallpaperState() = {};
    OptionsPreview() = {};
}

INSTANTIATE_TEST_SUITE_P(BothFormats, DatabaseImportTest,
                         ::testing::Values(DatabaseCase{"own", 1, "source.mrv", {}, {}},
                                           DatabaseCase{"sibling_with_password_mistyped_once", 2, "source.vmd",
                                                        "secret", {"wrong", "secret"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImportTest, AnEmptyDatabaseFileIsDoneWithoutReloadingAnything)
{
    { Database source = makeSource(file("empty.mrv"), false); }
    TImportFrm& w = openWizard();
    w.formatCombo->setCurrentIndex(1);
    w.fileEdit->setText(file("empty.mrv"));
    const int refills = grid.begins;
    w.forwardButton->click();
    EXPECT_EQ(w.Step(), 4);
    EXPECT_EQ(w.Results(), (QList<QPair<QString, QString>>{{"empty.mrv", "Done"}}));
    EXPECT_EQ(Messages(), QStringList{closingMessage(0, 0)});
    EXPECT_EQ(boxes.Shown().last().icon, TMsgIcon::Information);
    EXPECT_EQ(grid.begins, refills) << "nothing was reloaded";
    EXPECT_EQ(entrytest::RowCount(db()), 0);
}

TEST_F(ImportTest, ACancelledPasswordLeavesTheWizardOnItsFirstStep)
{
    { Database source = makeSource(file("locked.vmd"), true, "secret"); fillSource(source); }
    PasswordAnswers prompts({});
    TImportFrm& w = openWizard();
    w.formatCombo->setCurrentIndex(2);
    w.fileEdit->setText(file("locked.vmd"));
    w.forwardButton->click();
    EXPECT_EQ(w.Step(), 1);
    EXPECT_EQ(prompts.wrongFlags, QList<bool>{false});
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(entrytest::RowCount(db()), 0);
}

TEST_F(ImportTest, ADamagedDatabaseFileImportsEachWholeEntryBeforeTheDamageOnce)
{
    struct Case
    {
        const char* name;
        std::function<void(const QString&)> make;
        int step;            // where the wizard stays
        QStringList titles;  // what the calendar holds afterwards
        QList<QPair<QString, QString>> results;
    };
    auto garbage = [](const QString& path) { writeFile(path, QByteArray(4096, 'x')); };
    auto truncated = [this](const QString& path) {
        { Database source = makeSource(path, false); fillSource(source); }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() / 2));
    };
    // The second entry's second exception row has a date no one can read:
    // that whole entry stays out, the one before it is in.
    auto badRow = [this](const QString& path) {
        Database source = makeSource(path, false);
        using entrytest::InsertRow;
        InsertRow(source, {{"Title", QString("First")}, {"B_Date", Db(2024, 1, 1)}, {"End_Date", Db(2024, 1, 2)}});
        const qint64 master = InsertRow(source, {{"Title", QString("Broken")}, {"B_Date", Db(2024, 2, 1)},
                                                 {"End_Date", Db(2024, 2, 2)}, {"Repeat", QString("1")},
                                                 {"HasException", QString("Y")}});
        InsertRow(source, {{"OwnerID", master}, {"Type", QString("3")}, {"B_Date", Db(2024, 2, 2)}});
        InsertRow(source, {{"OwnerID", master}, {"Type", QString("4")}, {"B_Date", QString("not a date")}});
        InsertRow(source, {{"Title", QString("Last")}, {"B_Date", Db(2024, 3, 1)}, {"End_Date", Db(2024, 3, 2)}});
    };
    auto missingColumn = [this](const QString& path) {
        Database source = makeSource(path, false);
        entrytest::InsertRow(source, {{"Title", QString("First")}});
        source.Exec("ALTER TABLE Calendar DROP COLUMN Week_Days");
    };
    const Case cases[] = {
        {"not a database", garbage, 1, {}, {}},
        {"cut in half", truncated, 1, {}, {}},
        {"a row that cannot be read", badRow, 4, {"First"}, {{"bad.mrv", "Failed"}, {"Broken", "Failed"}}},
        {"a column missing", missingColumn, 4, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().Exec("DELETE FROM Calendar");
        const qsizetype shown = boxes.Shown().size();
        c.make(file("bad.mrv"));
        TImportFrm& w = openWizard();
        w.formatCombo->setCurrentIndex(1);
        w.fileEdit->setText(file("bad.mrv"));
        w.forwardButton->click();

        EXPECT_EQ(w.Step(), c.step);
        EXPECT_EQ(w.Results(), c.results);
        // The failure is told, never success.
        ASSERT_EQ(boxes.Shown().size(), shown + 1);
        EXPECT_FALSE(boxes.Shown().back().text.startsWith(Completed)) << boxes.Shown().back().text.toStdString();
        QStringList titles;
        for (const Stored& s : storedRows(db())) titles << s.title;
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(storage.Count(), c.titles.size()) << "the store holds what the calendar holds";
        delete form;
        form = nullptr;
        FreeDatabasesEx();
        CreateDatabasesEx();
    }
}

// --- Damaged text and failing writes ---------------------------------------------

TEST_F(ImportTest, ADamagedTextFileImportsItsReadableRowsOnce)
{
    // A quote that never closes takes the rest of the file into one field:
    // those lines are not rows of their own, so nothing comes in twice.
    // A NUL ends the text: what follows it is not read at all.
    static const char bytes[] = "Title,Start\r\n"
                                "Good,5/2/2024\r\n"
                                "\xff\xfegarbage,\x01\x02\r\n"
                                "\"Open,5/3/2024\r\n"
                                "Swallowed,5/4/2024\r\n"
                                "\0Hidden,5/5/2024\r\n";
    writeFile(file("damaged.csv"), QByteArray(bytes, sizeof(bytes) - 1));
    importText(file("damaged.csv"), {QStringList{"Title"}, QStringList{"Start"}, {}, {}, {}});
    EXPECT_EQ(form->Results(), (QList<QPair<QString, QString>>{{QString::fromUtf8("Good"), "Done"},
                                                               {QString::fromUtf8("\xc3\xbf\xc3\xbegarbage"), "Failed"},
                                                               {"Open,5/3/2024 Swallowed,5/4/2024", "Failed"}}));
    QStringList titles;
    for (const Stored& s : storedRows(db())) titles << s.title;
    EXPECT_EQ(titles, QStringList{"Good"});
}

TEST_F(ImportTest, ADatabaseErrorPartWayKeepsTheRowsBeforeAndReportsTheFailingOne)
{
    // The calendar refuses one row, as a full disk or a broken file would.
    db().Exec("CREATE TRIGGER refuse BEFORE INSERT ON Calendar WHEN NEW.Title = 'Refused'"
              " BEGIN SELECT RAISE(ABORT, 'the row was refused'); END");
    writeFile(file("rows.csv"), "Title,Start\r\n"
                                "One,5/2/2024\r\n"
                                "Two,5/3/2024\r\n"
                                "Refused,5/4/2024\r\n"
                                "After,5/5/2024\r\n");
    importText(file("rows.csv"), {QStringList{"Title"}, QStringList{"Start"}, {}, {}, {}});

    EXPECT_EQ(form->Results(),
              (QList<QPair<QString, QString>>{{"One", "Done"}, {"Two", "Done"}, {"Refused", "Failed"}}));
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(boxes.Shown().front().text.contains("the row was refused")) << boxes.Shown().front().text.toStdString();
    QStringList titles;
    for (const Stored& s : storedRows(db())) titles << s.title;
    EXPECT_EQ(titles, (QStringList{"One", "Two"}));
    EXPECT_FALSE(db().InTransaction()) << "what came before is committed";
    EXPECT_EQ(storage.Count(), 2);
}

// Rows go into the calendar many to a statement. A refused row must still
// leave exactly the rows before it, whichever statement it falls in (the
// first row, the last of a full statement, the first of the next, the rows
// left over at the end), and the results must list every row up to it in the
// file's order, unreadable ones among them.
TEST_F(ImportTest, ARefusedRowAmongManyKeepsTheRowsBeforeItWhereverItFalls)
{
    db().Exec("CREATE TRIGGER refuse BEFORE INSERT ON Calendar WHEN NEW.Title = 'Refused'"
              " BEGIN SELECT RAISE(ABORT, 'the row was refused'); END");
    constexpr int Rows = 200;
    const TImportMapping mapping{QStringList{"Title"}, QStringList{"Start"}, {}, {}, {}};
    auto title = [](int n) { return QStringLiteral("Row %1").arg(n); };
    for (const bool someUnreadable : {false, true}) {
        // Every seventh row without a date fails to read.
        auto readable = [someUnreadable](int n) { return !someUnreadable || n % 7 != 3; };
        for (const int refused : {-1, 0, 1, 62, 63, 64, 65, 127, 128, 150, Rows - 1}) {
            SCOPED_TRACE(testing::Message() << "unreadable rows: " << someUnreadable << ", refused: " << refused);
            db().Exec("DELETE FROM Calendar");
            QString text = "Title,Start\r\n";
            for (int n = 0; n < Rows; ++n)
                text += (n == refused ? QStringLiteral("Refused") : title(n)) + "," +
                        (readable(n) || n == refused ? "5/2/2024 9:00:00 AM" : "") + "\r\n";
            Results results;
            const TImportOutcome outcome =
                ImportTextRows(db(), ReadCsvText(text, u','), mapping, TImportTexts{}, &results);

            QList<QPair<QString, QString>> expected;
            QStringList kept;
            int failed = 0;
            for (int n = 0; n < (refused < 0 ? Rows : refused); ++n) {
                expected.append({title(n), readable(n) ? QStringLiteral("Done") : QStringLiteral("Failed")});
                if (readable(n))
                    kept << title(n);
                else
                    ++failed;
            }
            if (refused >= 0) {
                expected.append({QStringLiteral("Refused"), QStringLiteral("Failed")});
                ++failed;
            }
            EXPECT_EQ(results.rows, expected);
            EXPECT_EQ(bool(outcome.Error), refused >= 0);
            EXPECT_EQ(outcome.Imported, kept.size());
            EXPECT_EQ(outcome.Failed, failed);
            QStringList titles;
            for (const Stored& s : storedRows(db())) titles << s.title;
            EXPECT_EQ(titles, kept);
            EXPECT_FALSE(db().InTransaction());
        }
    }
}

// What a store holds, event by event, in its order: identity and every value.
void expectSameStore(const TSchedulerStorage& actual, const TSchedulerStorage& expected)
{
    ASSERT_EQ(actual.Count(), expected.Count());
    for (int i = 0; i < actual.Count(); ++i) {
        const TSchedulerEvent& a = *actual.Events()[size_t(i)];
        const TSchedulerEvent& e = *expected.Events()[size_t(i)];
        SCOPED_TRACE(testing::Message() << "event " << i << " (row " << e.ResourceID().toStdString() << ")");
        EXPECT_EQ(a.ID(), e.ID());
        EXPECT_EQ(a.ResourceID(), e.ResourceID());
        EXPECT_EQ(a.Caption(), e.Caption());
        EXPECT_EQ(a.Start(), e.Start());
        EXPECT_EQ(a.Finish(), e.Finish());
        EXPECT_EQ(a.AllDay(), e.AllDay());
        EXPECT_EQ(a.State(), e.State());
        EXPECT_EQ(a.EventType(), e.EventType());
        EXPECT_EQ(a.PatternID(), e.PatternID());
        EXPECT_EQ(a.RecurrenceIndex(), e.RecurrenceIndex());
        EXPECT_TRUE(a.Values() == e.Values()) << "recurrence, reminder or custom fields differ";
    }
}

// After a text import the entry store takes the rows the import wrote as they
// were written instead of reading them back. It must end exactly as a load of
// the whole table leaves it: over a calendar that already has entries of
// every kind (a recurring one with a changed and a deleted occurrence, a note,
// a reminder, a row the program cannot read), with rows that fail to read and
// a row the database refuses wherever it falls, and when the table holds a
// row the import did not write.
TEST_F(ImportTest, TheStoreAfterATextImportIsWhatALoadOfTheWholeTableGives)
{
    using entrytest::Db;
    const qint64 pattern = Insert({{"Title", QString("Weekly")},
                                   {"B_Date", Db(2024, 5, 1, 10)},
                                   {"End_Date", Db(2024, 5, 1, 11)},
                                   {"Repeat", QString("2")},
                                   {"Per_Type", QString("1")},
                                   {"Repeat_Count", qint64(5)},
                                   {"Count_Val", qint64(1)},
                                   {"Week_Days", QString("0001000")},
                                   {"HasException", QString("Y")}});
    Insert({{"OwnerID", pattern}, {"Type", QString("3")}, {"RecurrenceIndex", qint64(1)}, {"Title", QString("Weekly")},
            {"B_Date", Db(2024, 5, 8, 10)}, {"End_Date", Db(2024, 5, 8, 11)}});
    Insert({{"OwnerID", pattern}, {"Type", QString("4")}, {"RecurrenceIndex", qint64(2)}, {"Title", QString("Moved")},
            {"B_Date", Db(2024, 5, 16, 14)}, {"End_Date", Db(2024, 5, 16, 15)}, {"Completion", qint64(100)}});
    Insert({{"Title", QString("Dentist")}, {"B_Date", Db(2024, 5, 2, 9)}, {"End_Date", Db(2024, 5, 2, 10)},
            {"Description", QByteArray("a note")}, {"Remind_Check", QString("Y")}, {"Completion", qint64(100)}});
    Insert({{"Title", QString("Broken")}, {"B_Date", QString("no date")}, {"End_Date", Db(2024, 5, 3)}});
    const qint64 lastBefore = Insert({{"Title", QString("Holiday")}, {"B_Date", Db(2024, 5, 9)},
                                      {"End_Date", Db(2024, 5, 11)}, {"All_Day", QString("Y")}});
    db().Exec("CREATE TRIGGER refuse BEFORE INSERT ON Calendar WHEN NEW.Title = 'Refused'"
              " BEGIN SELECT RAISE(ABORT, 'the row was refused'); END");

    // Rows are read ahead in stretches of 512: some stretches, and refused
    // rows at the ends of statements and stretches.
    constexpr int Rows = 1100;
    const TImportMapping mapping{QStringList{"Title"}, QStringList{"Start"}, QStringList{"End"},
                                 QStringList{"Done"}, QStringList{"Note"}};
    // Titles of every kind the stored text can take: plain, beyond plain
    // letters, long, empty (stored as "Untitled"), with a lone surrogate.
    auto title = [](int n) {
        switch (n % 6) {
        case 1: return QStringLiteral("Zürich %1 \u65e5").arg(n);
        case 2: return QStringLiteral("Long %1 ").arg(n) + QString(300, QLatin1Char('x'));
        case 3: return QString();
        case 4: return QStringLiteral("Half ") + QChar(0xD800) + QString::number(n);
        default: return QStringLiteral("Row %1").arg(n);
        }
    };
    auto line = [&](int n, bool refused) {
        const QString day = QStringLiteral("5/%1/2024").arg(1 + n % 28);
        QString start = n % 3 == 0 ? day : day + " 9:00:00 AM";
        QString end = n % 3 == 0 ? QString() : day + " 10:30:00 AM";
        if (n % 11 == 5) start = end = QString(); // fails to read
        const QString note = n % 4 == 0 ? QStringLiteral("\"first\nsecond\"") : QString();
        return (refused ? QStringLiteral("Refused") : "\"" + title(n) + "\"") + "," + start + "," + end + "," +
               QString::number(n % 5 == 0 ? 100 : 0) + "," + note + "\r\n";
    };
    TAppendedEntries appended;
    for (const int refused : {-1, 0, 63, 64, 510, 513, 1090}) {
        SCOPED_TRACE(testing::Message() << "refused: " << refused);
        db().Exec(QStringLiteral("DELETE FROM Calendar WHERE ID > %1").arg(lastBefore));
        QString text = "Title,Start,End,Done,Note\r\n";
        for (int n = 0; n < Rows; ++n) text += line(n, n == refused);
        const TImportOutcome outcome = ImportTextRows(db(), ReadCsvText(text, u','), mapping, TImportTexts{},
                                                      nullptr, nullptr, QLocale(), &appended);
        EXPECT_EQ(bool(outcome.Error), refused >= 0);
        ASSERT_EQ(int(appended.size()), outcome.Imported);

        TSchedulerStorage whole{Qt::Monday}, taken{Qt::Monday};
        const TEntryLoadResult wholeLoad = LoadEntriesIntoStorage(db(), whole);
        const TEntryLoadResult takenLoad = LoadEntriesIntoStorage(db(), taken, appended);
        EXPECT_TRUE(wholeLoad.SkippedRowIds.isEmpty());
        EXPECT_EQ(wholeLoad.DamagedRowIds, QStringList{"5"});
        EXPECT_EQ(takenLoad.SkippedRowIds, wholeLoad.SkippedRowIds);
        EXPECT_EQ(takenLoad.DamagedRowIds, wholeLoad.DamagedRowIds);
        // The pattern, its two exceptions, two more rows, the one shown with its
        // damaged start, and what came in.
        EXPECT_EQ(whole.Count(), 6 + outcome.Imported);
        expectSameStore(taken, whole);
    }
    ASSERT_FALSE(appended.empty());

    // A row written after the import's: the appended rows are no longer the
    // whole end of the table, and the table is read whole.
    Insert({{"Title", QString("Later")}, {"B_Date", Db(2024, 6, 1)}, {"End_Date", Db(2024, 6, 2)}});
    TSchedulerStorage whole{Qt::Monday}, taken{Qt::Monday};
    (void)LoadEntriesIntoStorage(db(), whole);
    (void)LoadEntriesIntoStorage(db(), taken, appended);
    ASSERT_EQ(taken.Count(), whole.Count());
    EXPECT_EQ(taken.Events().back()->Caption(), "Later");
    expectSameStore(taken, whole);
    // Rows taken away from the end: likewise.
    db().Exec(QStringLiteral("DELETE FROM Calendar WHERE ID >= %1").arg(appended.back().ID));
    TSchedulerStorage whole2{Qt::Monday}, taken2{Qt::Monday};
    (void)LoadEntriesIntoStorage(db(), whole2);
    (void)LoadEntriesIntoStorage(db(), taken2, appended);
    expectSameStore(taken2, whole2);
}

TEST_F(ImportTest, AFullDiskPartWayImportsNothingAndSaysSo)
{
    QString text = "Title,Start,Note\r\n";
    for (int n = 0; n < 3000; ++n)
        text += QStringLiteral("Row %1,5/2/2024 9:00:00 AM,%2\r\n").arg(n).arg(QString(200, QLatin1Char('x')));
    const TCsvTable table = ReadCsvText(text, u',');
    const TImportMapping mapping{QStringList{"Title"}, QStringList{"Start"}, {}, {}, QStringList{"Note"}};
    const QByteArray before = testsupport::readFile(calendarPath());
    TImportOutcome outcome;
    {
        // The rows need about a megabyte; the calendar may not grow by more
        // than a few pages.
        const testsupport::ScopedFileSizeLimit limit(rlim_t(before.size()) + 16 * 1024);
        outcome = ImportTextRows(db(), table, mapping, TImportTexts{});
    }
    EXPECT_TRUE(outcome.Error);
    EXPECT_EQ(outcome.Imported, 0);
    EXPECT_FALSE(db().InTransaction());
    EXPECT_EQ(entrytest::RowCount(db()), 0);
    EXPECT_EQ(testsupport::readFile(calendarPath()), before) << "the calendar is as it was";
}

} // namespace
