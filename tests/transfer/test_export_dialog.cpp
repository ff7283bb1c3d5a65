// The export dialog under the offscreen platform: its formats, file box,
// date boxes and the checks of its Export button, with the message boxes and
// the file picker answered.
#include "ExportTestSupport.h"

#include "app/frame/ModalActive.h"
#include "app/helpers/SharedFunctions.h"
#include "app/language/LocalizationFunctions.h"
#include "platform/ui/DateRangeBox.h"
#include "store/Databases.h"
#include "store/ExportImportDatabases.h"
#include "support/FailureInjection.h"
#include "support/TypeKeys.h"
#include "transfer/ExportForm.h"
#include "support/ShippedLanguage.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <unistd.h>

using namespace exporttest;

namespace {

// Drives a real TExportFrm the way a user would, by setting its boxes and calling what its buttons
// call. Message boxes are recorded in boxes, and the answers of the file picker are queued in
// pickers before the call that opens it. A test then reads the outcome from three places: the last
// message, whether the dialog is still visible (a refused or failed export leaves it open, a
// successful one closes it) and the files on disk. The last test uses the plain ExportTest
// fixture, since the command it runs creates its own dialog.
class ExportDialogTest : public ExportTest
{
protected:
    // The days are selected before the dialog is built, because it opens with the navigator's
    // range: 6 May and five days give 6 to 10 May.
    ExportDialogTest()
    {
        navigator.Select(At(2024, 5, 6), 5);
        dialog = std::make_unique<TExportFrm>();
        dialog->show();
    }
    // GoogleTest calls TearDown before the destructors, so the dialog is still alive during
    // TearDown and goes before the base fixture is destroyed.
    ~ExportDialogTest() override { dialog.reset(); }

    // Index 0 is CSV, 1 XML, 2 the program's own database and 3 the sibling's. Qt signals a change
    // only when the index differs, so choosing the current format again leaves the file box and
    // the dates as they are.
    void Choose(int format) { dialog->formatCombo->setCurrentIndex(format); }
    QString FileBox() const { return dialog->fileEdit->text(); }
    void SetFileBox(const QString& text) { dialog->fileEdit->setText(text); }
    TDateBox* Start() const { return dialog->DateRange->StartBox(); }
    TDateBox* End() const { return dialog->DateRange->EndBox(); }
    // The last element of an empty list must not be read, so no message at all gives an empty
    // string.
    QString LastMessage() const { return Messages().isEmpty() ? QString() : Messages().back(); }

    std::unique_ptr<TExportFrm> dialog;
};

} // namespace

TEST_F(ExportDialogTest, OpensAtCsvWithTheDefaultNameAndTheNavigatorsDays)
{
    // The fixture calls show() and not exec(), so being shown is enough to count as modal, and
    // reject() has to end that state.
    EXPECT_TRUE(ModalActive());
    EXPECT_EQ(dialog->formatCombo->currentIndex(), 0);
    EXPECT_EQ(dialog->formatCombo->count(), 4);
    EXPECT_EQ(dialog->formatCombo->itemText(3), "Pellmarch databases (*.VMD)");
    EXPECT_EQ(FileBox(), home.path("Export/Calendar.csv"));
    EXPECT_EQ(Start()->Date(), At(2024, 5, 6));
    EXPECT_EQ(End()->Date(), At(2024, 5, 10));
    EXPECT_EQ(dialog->SaveDialogFilter(), "Text files (*.csv)");
    dialog->reject();
    EXPECT_FALSE(ModalActive());
}

TEST_F(ExportDialogTest, FormatsSetTheNameAndEmptyOrRefillTheDates)
{
    // Typed dates stay while switching between the two text formats.
    Start()->SetDate(At(2024, 1, 2));
    Choose(1);
    EXPECT_EQ(FileBox(), home.path("Export/Calendar.xml"));
    EXPECT_EQ(Start()->Date(), At(2024, 1, 2));

    Choose(2);
    EXPECT_EQ(FileBox(), home.path("Export/Calendar.mrv"));
    // A database export takes no date range: both boxes are emptied, which loses the typed 2
    // January and is why the way back has to refill them.
    EXPECT_TRUE(Start()->IsEmpty());
    EXPECT_TRUE(End()->IsEmpty());
    EXPECT_FALSE(Start()->isEnabled());

    // Back to a text format: the navigator's days again, not the typed ones.
    Choose(0);
    EXPECT_EQ(FileBox(), home.path("Export/Calendar.csv"));
    EXPECT_TRUE(Start()->isEnabled());
    EXPECT_EQ(Start()->Date(), At(2024, 5, 6));
    EXPECT_EQ(End()->Date(), At(2024, 5, 10));
}

TEST_F(ExportDialogTest, AClearedDateBoxShowsToday)
{
    const ScopedClock clock(At(2025, 3, 4, 15, 30));
    // A default TDateTime is the empty date. The box answers with the day of the scoped clock and
    // drops its 15:30.
    Start()->SetDate(TDateTime());
    EXPECT_EQ(Start()->Date(), At(2025, 3, 4));
    End()->setFocus();
    End()->LineEdit()->selectAll();
    // The same result by the user's route, deleting the selected text with the keyboard.
    QTest::keyClick(End()->LineEdit(), Qt::Key_Delete);
    EXPECT_EQ(End()->Date(), At(2025, 3, 4));
}

TEST_F(ExportDialogTest, ThePickerCorrectsTheExtensionCaseSensitively)
{
    struct Case
    {
        int format;
        QString picked, expected;
    };
    // The extension is what follows the last dot of the file name: my.file.txt loses only .txt,
    // and the dot in the folder data.d does not count as one. The upper-case .CSV differs from
    // .csv and is therefore replaced.
    const std::vector<Case> cases = {
        {0, "/data/out.CSV", "/data/out.csv"},
        {0, "/data/out", "/data/out.csv"},
        {1, "/data/out.csv", "/data/out.xml"},
        {2, "/data/my.file.txt", "/data/my.file.mrv"},
        {3, "/data.d/noext", "/data.d/noext.vmd"},
    };
    for (const Case& c : cases) {
        Choose(c.format);
        // The answer must be queued first, since browseFile opens the picker and uses its answer
        // before it returns.
        pickers.AnswerPath(c.picked);
        dialog->browseFile();
        EXPECT_EQ(FileBox(), c.expected);
    }
    // The picker starts at the box's path; Cancel changes nothing.
    pickers.AnswerCancel();
    dialog->browseFile();
    EXPECT_EQ(FileBox(), "/data.d/noext.vmd");
    EXPECT_EQ(pickers.Requests().back().dir, "/data.d/noext.vmd");
}

TEST_F(ExportDialogTest, ExportChecksThePathAndTheDateOrder)
{
    struct Case
    {
        const char* name;
        int format;
        QString path;
        QString message;  // empty: the picker opens instead
        bool reversedDates = false;
    };
    const QString missing = QStringLiteral("Cannot find specified path.");
    // A path with a file name but no existing folder is refused, and a bare name counts as such a
    // path. A path without a file name, empty or ending in a separator, is treated as a question
    // still open and brings up the picker.
    const std::vector<Case> cases = {
        {"BareName", 0, "Calendar.csv", missing},
        {"MissingFolder", 0, home.path("NoSuchFolder/Calendar.csv"), missing},
        {"EndsWithSeparator", 0, home.path("Export/"), QString()},
        {"EmptyBox", 0, QString(), QString()},
        {"EndBeforeStartCsv", 0, home.path("Export/a.csv"), "The end date you entered occurs before the start date.",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Choose(c.format);
        SetFileBox(c.path);
        if (c.reversedDates) {
            Start()->SetDate(At(2024, 5, 9));
            End()->SetDate(At(2024, 5, 8));
        }
        // Boxes and requests pile up over the cases, so each case compares with the counts taken
        // just before it.
        const qsizetype shown = boxes.Shown().size();
        const qsizetype asked = pickers.Requests().size();
        // Cancel is queued just for the cases that reach the picker. It leaves the dialog open, so
        // the visibility check below holds for both kinds of case.
        if (c.message.isEmpty()) pickers.AnswerCancel();
        dialog->acceptExport();
        EXPECT_TRUE(dialog->isVisible());
        if (c.message.isEmpty()) {
            EXPECT_EQ(boxes.Shown().size(), shown);
            EXPECT_EQ(pickers.Requests().size(), asked + 1);
        } else {
            ASSERT_EQ(boxes.Shown().size(), shown + 1);
            EXPECT_EQ(LastMessage(), c.message);
            EXPECT_EQ(pickers.Requests().size(), asked);
        }
    }
    // The database formats never look at the dates.
    Choose(2);
    SetFileBox(home.path("Export/out.mrv"));
    dialog->acceptExport();
    EXPECT_EQ(LastMessage(), "Operation completed successfully.");
}

// Text typed into a date box that is no date stops the export with a message
// that names the box: no file is written from the box's last date. Once it is
// mended, the export takes the mended range.
TEST_F(ExportDialogTest, ATypedTextThatIsNoDateStopsTheExportUntilItIsMended)
{
    Insert({{"Title", QStringLiteral("Tuesday entry")}, {"B_Date", Db(2024, 5, 7, 9)}, {"End_Date", Db(2024, 5, 7, 10)}});
    Insert({{"Title", QStringLiteral("Thursday entry")}, {"B_Date", Db(2024, 5, 9, 9)}, {"End_Date", Db(2024, 5, 9, 10)}});
    Load();
    struct Case
    {
        const char* what;
        bool startBox;
        const char* message;
        QDate mended;
        bool tuesdayExported;
    };
    // 8 May lies between the two entries, so each mended range takes exactly one of them: as the
    // start it gives 8 to 10 May and the Thursday entry, as the end 6 to 8 May and the Tuesday
    // entry. Had the box's earlier date been used, both would be in the file.
    const Case cases[] = {
        {"start", true, "The \"Start\" date is not valid.", QDate(2024, 5, 8), false},
        {"end", false, "The \"End\" date is not valid.", QDate(2024, 5, 8), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = home.path(QStringLiteral("Export/%1.csv").arg(c.what));
        SetFileBox(target);
        // Both dates are set again for each case, because the previous one left its mended date in
        // a box.
        Start()->SetDate(At(2024, 5, 6));
        End()->SetDate(At(2024, 5, 10));
        TDateBox* box = c.startBox ? Start() : End();
        testsupport::TypeOver(box->LineEdit(), "no date");
        qsizetype shown = boxes.Shown().size();
        dialog->acceptExport();
        EXPECT_EQ(Messages().mid(shown), QStringList{c.message});
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(QFileInfo::exists(target));
        // The wrong text stays in the box for the user to correct; it is not swapped for the last
        // valid date.
        EXPECT_EQ(box->Text(), "no date");

        testsupport::TypeOver(box->LineEdit(), QLocale().toString(c.mended, QLocale::ShortFormat));
        dialog->acceptExport();
        EXPECT_EQ(LastMessage(), "Operation completed successfully.");
        const QByteArray written = testsupport::readFile(target);
        EXPECT_EQ(written.contains("Tuesday entry"), c.tuesdayExported) << written.toStdString();
        EXPECT_EQ(written.contains("Thursday entry"), !c.tuesdayExported) << written.toStdString();
        // The successful export has closed the dialog, and the next case needs it open.
        dialog->show();
    }
}

// A fresh program folder has no Export folder: the one the dialog proposes is
// made when it is used (by the export or by the picker), so the proposal
// works as it stands; any other missing folder is still refused.
TEST_F(ExportDialogTest, TheProposedExportFolderIsMadeWhenMissingAndNoOtherIs)
{
    // With the folder gone, the dialog has to tell its own proposal from any other missing folder.
    QDir(home.path("Export")).removeRecursively();
    SetFileBox(home.path("Elsewhere/Calendar.csv"));
    dialog->acceptExport();
    EXPECT_EQ(Messages(), QStringList({"Cannot find specified path."}));
    EXPECT_FALSE(QFileInfo::exists(home.path("Elsewhere")));
    // A refused export does not make the proposed folder as a side effect either.
    EXPECT_FALSE(QFileInfo::exists(home.path("Export")));

    // The picker opens in the proposed folder, which exists by then.
    Choose(1);
    pickers.AnswerCancel();
    dialog->browseFile();
    EXPECT_EQ(pickers.Requests().back().dir, home.path("Export/Calendar.xml"));
    EXPECT_TRUE(QFileInfo(home.path("Export")).isDir());

    // Removed a second time, so that the export has to make the folder itself and cannot rely on
    // the one the picker left.
    QDir(home.path("Export")).removeRecursively();
    Choose(0);
    dialog->acceptExport();
    EXPECT_EQ(LastMessage(), "Operation completed successfully.");
    EXPECT_TRUE(QFileInfo(home.path("Export/Calendar.csv")).isFile());
}

TEST_F(ExportDialogTest, ExportOntoTheCalendarOrATemplateIsRefusedHoweverItIsNamed)
{
    const QString calendar = calendarPath();
    // The two links need different detection. A symbolic link can be resolved to the calendar's
    // path, but a hard link is an equal second name for the file and shows itself only by the
    // file's identity on disk.
    ASSERT_EQ(QFile::link(calendar, home.path("Export/link.mrv")), true);
    ASSERT_EQ(::link(QFile::encodeName(calendar).constData(), QFile::encodeName(home.path("Export/hard.csv")).constData()),
              0);
    struct Case
    {
        int format;
        QString target;
    };
    // The refusal does not depend on the format: the calendar is also tried as XML, the hard link
    // and a template as CSV. The path with two dots is the calendar spelled another way.
    const std::vector<Case> cases = {
        {2, calendar},
        {2, home.path("Export/../calendar.mrv")},
        {2, home.path("Export/link.mrv")},
        {0, home.path("Export/hard.csv")},
        {1, calendar},
        {3, home.path("Templates/pm_bases.tdb")},
        {0, home.path("Templates/export.tdb")},
        {2, home.path("Templates/bases.tdb")},
    };
    const QByteArray before = testsupport::readFile(calendar);
    const QByteArray templateBefore = testsupport::readFile(home.path("Templates/bases.tdb"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        // The format goes first, because a change of format overwrites the file box.
        Choose(c.format);
        SetFileBox(c.target);
        dialog->acceptExport();
        EXPECT_EQ(LastMessage(), "Cannot export database to itself.");
        EXPECT_EQ(boxes.Shown().back().icon, TMsgIcon::Warning);
        EXPECT_TRUE(dialog->isVisible());
    }
    // One box for each case: a refusal is told once and nothing follows it.
    EXPECT_EQ(boxes.Shown().size(), qsizetype(cases.size()));
    EXPECT_EQ(testsupport::readFile(calendar), before);
    EXPECT_EQ(testsupport::readFile(home.path("Templates/bases.tdb")), templateBefore);
    EXPECT_TRUE(DatabasesDM->ADOConnection1().IsOpen());
}

TEST_F(ExportDialogTest, AMissingSiblingTemplateRefusesOnlyThatFormat)
{
    ASSERT_TRUE(QFile::remove(home.path("Templates/pm_bases.tdb")));
    // Choosing the format raises no message; the absent template is reported once the export is
    // asked for.
    Choose(3);
    dialog->acceptExport();
    EXPECT_EQ(Messages(), QStringList({"Cannot create a new database."}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(QFileInfo::exists(home.path("Export/Calendar.vmd")));

    Choose(0);
    dialog->acceptExport();
    EXPECT_EQ(LastMessage(), "Operation completed successfully.");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(QFileInfo::exists(home.path("Export/Calendar.csv")));
}

TEST_F(ExportDialogTest, ASuccessfulExportReportsAndClosesAFailedOneStaysOpen)
{
    Insert({{"Title", QStringLiteral("Entry")}, {"B_Date", Db(2024, 5, 7, 9)}, {"End_Date", Db(2024, 5, 7, 10)}});
    Load();
    // A folder where the file should go: the file cannot be created.
    const QString blocked = home.path("Export/Taken.csv");
    // The folder Export exists, so the path check passes and the failure comes from creating the
    // file. That is why an Error box is expected here and not the Warning of a refused path.
    ASSERT_TRUE(QDir().mkpath(blocked));
    SetFileBox(blocked);
    dialog->acceptExport();
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].icon, TMsgIcon::Error);
    EXPECT_TRUE(LastMessage().contains("Taken.csv")) << LastMessage().toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(QFileInfo(blocked).isDir());

    const QString target = home.path("Export/Calendar.csv");
    SetFileBox(target);
    dialog->acceptExport();
    EXPECT_EQ(LastMessage(), "Operation completed successfully.");
    EXPECT_EQ(boxes.Shown().back().icon, TMsgIcon::Information);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(testsupport::readFile(target).contains("\"Entry\",\"5/7/2024 9:00:00 AM\""));
    // The bar must stand full after success, even though it is not told about each row.
    EXPECT_EQ(dialog->exportProgress->value(), dialog->exportProgress->maximum());
}

// With Russian chosen, why the file could not be written is Russian, down to
// the system's own error: a file made read-only, a folder where the file would
// go, a full disk (a file-size limit, which binds root too), a missing folder.
TEST_F(ExportDialogTest, AFailedWriteIsToldInTheChosenLanguage)
{
    // The titles alone make about 990 bytes; with quotes and dates the file passes the 1000 bytes
    // allowed in the full-disk case.
    for (int i = 0; i < 20; ++i)
        Insert({{"Title", QStringLiteral("Entry %1 with a title long enough to fill the file").arg(i)},
                {"B_Date", Db(2024, 5, 7, 9)},
                {"End_Date", Db(2024, 5, 7, 10)}});
    Load();
    const QString readOnly = home.path("Export/ReadOnly.csv");
    ASSERT_TRUE(testsupport::writeFile(readOnly, "old"));
    ASSERT_TRUE(QFile(readOnly).setPermissions(testsupport::ReadOnly));
    const QString folder = home.path("Export/Taken.csv");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString full = home.path("Export/Full.csv");
    const QString missing = home.path("Missing/Calendar.csv");
    // Set before the first export and kept until the test ends, so that each message is built
    // while Russian is chosen.
    const testsupport::ScopedShippedLanguage russian(QStringLiteral("Russian"));
    // A case that names no limit runs with RLIM_INFINITY, which restricts nothing. The missing
    // folder is a Warning because the path check stops it before any file is opened.
    const struct
    {
        QString target;
        QString message;
        TMsgIcon icon = TMsgIcon::Error;
        rlim_t sizeLimit = RLIM_INFINITY;
    } cases[] = {
        {readOnly, "Не удаётся создать файл \"" + readOnly + "\". Отказано в доступе."},
        {folder, "Не удаётся создать файл \"" + folder + "\". Это каталог."},
        {full, "Не удаётся записать файл \"" + full + "\". Файл слишком велик.", TMsgIcon::Error, 1000},
        {missing, "Не удаётся найти указанный путь.", TMsgIcon::Warning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        SetFileBox(c.target);
        const qsizetype shown = boxes.Shown().size();
        {
            // The limit covers the export call alone, so the test's own file access is not bound
            // by it.
            testsupport::ScopedFileSizeLimit limit(c.sizeLimit);
            dialog->acceptExport();
        }
        ASSERT_EQ(boxes.Shown().size(), shown + 1);
        EXPECT_EQ(boxes.Shown().last().text, c.message);
        EXPECT_EQ(boxes.Shown().last().icon, c.icon);
        EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_EQ(testsupport::readFile(readOnly), "old");
    // The file cut off at the limit is removed and does not stay behind as a half export.
    EXPECT_FALSE(QFileInfo::exists(full));
}

// The export counts its rows on the dialog's progress (each row adds one
// to the position it reads back): the count is exact however many rows
// there are, while the bar itself is told only every thousandth of the way
// and always at its ends.
TEST_F(ExportDialogTest, TheProgressCountsEveryRowAndTheBarFollowsToTheEnd)
{
    Load();
    IExportProgress& progress = *dialog;
    // One count lies below a thousand and one far above it, so that both a step of one row and a
    // step of many rows are met.
    for (const int rows : {7, 200'000}) {
        SCOPED_TRACE(rows);
        progress.SetMaximum(rows);
        EXPECT_EQ(progress.Maximum(), rows);
        int behind = 0;
        for (int row = 0; row < rows; ++row) {
            // The position read back must be the exact count and not the bar's value: with a bar
            // that moves every 200 rows, adding one to its value would never get past 1.
            progress.SetPosition(progress.Position() + 1);
            behind = std::max(behind, progress.Position() - dialog->exportProgress->value());
        }
        EXPECT_EQ(progress.Position(), rows);
        EXPECT_EQ(dialog->exportProgress->value(), rows) << "full at the end";
        // For 200,000 rows the bar may lag by 200. For 7 rows the division gives 0, and max raises
        // the allowance to 1.
        EXPECT_LE(behind, std::max(1, rows / 1000)) << "never visibly behind";
        // A position beyond the maximum is held at the maximum.
        progress.SetPosition(rows + 5);
        EXPECT_EQ(progress.Position(), rows);
        progress.SetPosition(0);
        EXPECT_EQ(progress.Position(), 0);
        EXPECT_EQ(dialog->exportProgress->value(), 0);
    }
}

// Under an English locale a Cyrillic title is not in the code page: the
// dialog's export writes it whole, in UTF-8 with a byte-order mark, and only
// then says it succeeded.
TEST_F(ExportDialogTest, ACyrillicTitleUnderAnEnglishLocaleArrivesWhole)
{
    const QString title = QStringLiteral("\u0412\u0441\u0442\u0440\u0435\u0447\u0430");
    Insert({{"Title", title}, {"B_Date", Db(2024, 5, 7, 9)}, {"End_Date", Db(2024, 5, 7, 10)}});
    Load();
    const QString target = home.path("Export/Calendar.csv");
    SetFileBox(target);
    dialog->acceptExport();
    EXPECT_EQ(Messages(), QStringList{"Operation completed successfully."});
    const QByteArray bytes = testsupport::readFile(target);
    // The mark has to be the very first bytes of the file, directly before the header line.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF\"Title\",")) << bytes.left(16).toHex().toStdString();
    EXPECT_TRUE(bytes.contains("\"" + title.toUtf8() + "\",\"5/7/2024 9:00:00 AM\""));
    // A question mark is the usual replacement for a letter a code page lacks, so a single one
    // would mean a lost character.
    EXPECT_FALSE(bytes.contains('?'));
}

TEST_F(ExportDialogTest, ALanguageFileTranslatesTheWindowAndTheRecurrenceNames)
{
    // The dialog was built before this language file is set, so the translations must reach a
    // window that already exists.
    dialog->reject();
    // The word with the umlaut is split into two literals because a hex escape takes in all hex
    // digits after it, and the c that follows is one.
    SetLanguageFile(std::make_unique<TIniFile>(TIniFile::FromBytes(QByteArray(
        "[Toolbars]\nExport=Exportieren\nCalendar=Kalender\n"
        "[Buttons]\nCancel=Abbrechen\n"
        "[Import and Export]\nData format=Datenformat\nData file=Datei:\nFormat1=Textdateien\n"
        "Format2=XML-Dokumente\nFormat3=Pellmarch-Datenbanken\nFormat4=Morvanta-Datenbanken\n"
        "[Common]\nStart=Beginn\n"
        "[Recurrence]\nWeekly=W\xC3\xB6" "chentlich\nOne time=Einmal#n#r\n"))));
    Choose(2);
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), "Exportieren - Kalender");
    EXPECT_EQ(dialog->cancelButton->text(), "Abbrechen");
    // The file gives this text without a colon and the label gets one; the next text already ends
    // in a colon and is shown with just that one.
    EXPECT_EQ(dialog->formatLabel->text(), "Datenformat:");
    EXPECT_EQ(dialog->fileLabel->text(), "Datei:");
    EXPECT_EQ(dialog->DateRange->StartLabel()->text(), "Beginn:");
    EXPECT_EQ(dialog->DateRange->EndLabel()->text(), "End:"); // missing key: the English text
    // The keys do not follow the order of the list: Format4 names the entry at index 2 and Format3
    // the one at index 3.
    EXPECT_EQ(dialog->formatCombo->itemText(2), "Morvanta-Datenbanken (*.MRV)");
    EXPECT_EQ(dialog->formatCombo->itemText(3), "Pellmarch-Datenbanken (*.VMD)");
    EXPECT_EQ(dialog->RecurrenceTexts.Weekly, QStringLiteral("W\u00f6chentlich"));
    EXPECT_EQ(dialog->RecurrenceTexts.OneTime, "Einmal#n#r"); // read as the file holds it
    EXPECT_EQ(dialog->RecurrenceTexts.Daily, "Daily");
    // Taken back here so that the German texts do not outlast this test.
    SetLanguageFile(nullptr);
}

TEST_F(ExportDialogTest, F1OpensTheExportHelpTopic)
{
    QUrl opened;
    // Records the address and reports success, so no browser starts. The lambda refers to a local
    // variable, so the previous opener must be put back before the test returns.
    const TUrlOpener previous = SetUrlOpener([&](const QUrl& url) {
        opened = url;
        return true;
    });
    ASSERT_TRUE(testsupport::writeFile(HelpPagePath(19), "<html></html>"));
    // The key is pressed in a child control, so the help must work from there and not just from
    // the window itself.
    dialog->fileEdit->setFocus();
    QTest::keyClick(dialog->fileEdit, Qt::Key_F1);
    SetUrlOpener(previous);
    EXPECT_EQ(opened, QUrl::fromLocalFile(HelpPagePath(19)));
}

TEST_F(ExportTest, TheExportCommandOwnsTheExportModuleAroundTheDialog)
{
    // The fixture has already made the module; without this the test could not tell whether the
    // command makes and frees its own.
    FreeDatabasesEx();
    entrytest::FakeDayPopup popup;
    EntryViews().DayPopup = &popup;
    QWidget main;
    main.setGeometry(100, 100, 800, 600);
    main.show();

    bool moduleDuringDialog = false;
    QPoint centre;
    // RunExportCommand does not return until the dialog is closed, so the checks are queued
    // beforehand and run inside the dialog's event loop. The reject() at their end is what lets
    // the command return.
    QTimer::singleShot(0, [&] {
        moduleDuringDialog = DatabasesEx != nullptr;
        ASSERT_NE(ExportFrm, nullptr);
        // Taken while the dialog exists; ExportFrm is null once the command has returned.
        centre = ExportFrm->frameGeometry().center();
        ExportFrm->reject();
    });
    RunExportCommand(&main);
    EXPECT_EQ(popup.closed, 1);
    EXPECT_TRUE(moduleDuringDialog);
    EXPECT_EQ(DatabasesEx, nullptr);
    EXPECT_EQ(ExportFrm, nullptr);
    // Halving odd widths and heights rounds, so the centres may differ by a pixel in each
    // direction.
    EXPECT_LE((centre - main.frameGeometry().center()).manhattanLength(), 2);
    EXPECT_FALSE(ModalActive());
    CreateDatabasesEx(); // for the fixture's teardown
}
