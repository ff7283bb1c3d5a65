// The print dialog under the offscreen platform: its defaults, its pages, the
// template list, the checks of its OK button for the records list, its texts,
// the wall calendar's OK through the printer dialog hook, and the main
// window's Print command around it.
#include "WallCalendarTestSupport.h"

#include "app/frame/ModalActive.h"
#include "app/helpers/SharedFunctions.h"
#include "app/language/LocalizationFunctions.h"
#include "desktop/DesktopMonth.h"
#include "options/OptionsForm.h"
#include "platform/database/Query.h"
#include "platform/ui/DateRangeBox.h"
#include "printing/PrintDialog.h"
#include "printing/PageSetupForm.h"
#include "printing/PrintCommon.h"
#include "printing/PrintDocumentWindow.h"
#include "store/Databases.h"
#include "support/TypeKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

using namespace printtest;
using entrytest::At;

namespace {

struct TemplateRow
{
    int id;
    const char* name;
    int owner;
};

// Gives each test a known navigator range, desktop month and template table, with the dialog not
// yet open, so that a test can change settings before the dialog reads them.
class PrintDialogTest : public PrintTest
{
protected:
    PrintDialogTest()
    {
        // Five days from 9 March, which the date boxes show as 9 to 13 March. The desktop month on
        // the next line is November, so a test can tell which of the two sources a control was
        // filled from.
        navigator.Select(At(2026, 3, 9), 5);
        DesktopCalendar().Shown.ShowDate(QDate(2026, 11, 20));
        EXPECT_TRUE(DatabasesDM->OpenTemplates());
        // The rows are out of ID order and one has an owner. The list is expected to offer IDs 3,
        // 7 and 9 in that order and to leave out 5.
        SetTemplates({{7, "Weekly agenda", 0}, {3, "Day by day", 0}, {5, "Part of another", 3}, {9, "Compact", 0}});
    }
    // The dialog goes first, while the state it was opened on is still in place. Deleting the
    // preview window is harmless when a test left none, since deleting a null pointer does
    // nothing.
    ~PrintDialogTest() override
    {
        dialog.reset();
        delete PrintPreviewFrm1;
        DesktopCalendar().Shown = savedShown;
        SetLanguageFile(nullptr);
    }

    // Replaces the whole table, so an empty list leaves no templates at all. A test that wants an
    // open dialog to offer the new rows calls LoadTemplateList afterwards.
    void SetTemplates(std::initializer_list<TemplateRow> rows)
    {
        Database& db = DatabasesDM->ADOConnectionTemplates();
        db.Prepare(QStringLiteral("Delete from [PrintTemplates]")).Exec();
        for (const TemplateRow& row : rows) {
            Query q = db.Prepare(QStringLiteral("Insert into [PrintTemplates] ([ID], [TemplateName], [OwnerID]) values (?, ?, ?)"));
            q.Bind(1, row.id).Bind(2, row.name).Bind(3, row.owner);
            q.Exec();
        }
    }
    // Uses show() rather than a blocking call, so the test goes on while the dialog is up. A new
    // dialog would be constructed before the assignment destroys an old one; loops that open it
    // repeatedly therefore reset `dialog` at the end of each pass.
    void Open()
    {
        dialog = std::make_unique<TCalendarPrintFrm2>();
        dialog->show();
    }
    QStringList TemplateNames() const
    {
        QStringList names;
        for (int i = 0; i < dialog->templateCombo->count(); ++i) names << dialog->templateCombo->itemText(i);
        return names;
    }

    // This initializer runs before the constructor's body, so it holds the desktop month from
    // before the move to November, and the destructor can put that back.
    TDesktopMonthState savedShown = DesktopCalendar().Shown;
    std::unique_ptr<TCalendarPrintFrm2> dialog;
};

} // namespace

TEST_F(PrintDialogTest, OpensOnTheWallCalendarWithTheProgramsMonthDaysAndMargins)
{
    // Four different values, so that two margins swapped on their way into the spin boxes would
    // show up.
    SharedPrintSettings().TopMarginMM = 11;
    SharedPrintSettings().BottomMarginMM = 12;
    SharedPrintSettings().LeftMarginMM = 13;
    SharedPrintSettings().RightMarginMM = 14;
    Open();
    EXPECT_TRUE(ModalActive());
    EXPECT_EQ(CalendarPrintFrm2, dialog.get());
    EXPECT_EQ(dialog->windowTitle(), "Print");
    EXPECT_TRUE(dialog->wallCalendarRadio->isChecked());
    EXPECT_EQ(dialog->settingsStack->currentWidget(), dialog->wallCalendarPage);
    // The desktop calendar's month.
    EXPECT_EQ(dialog->monthCombo->count(), 12);
    EXPECT_EQ(dialog->monthCombo->itemText(0), "January");
    // The index counts from zero: November is 10.
    EXPECT_EQ(dialog->monthCombo->currentIndex(), 10);
    EXPECT_EQ(dialog->yearSpin->value(), 2026);
    EXPECT_EQ(dialog->yearSpin->minimum(), 1900);
    EXPECT_EQ(dialog->yearSpin->maximum(), 2100);
    // The navigator's first and last days.
    EXPECT_EQ(dialog->printFromDateBox->Date(), At(2026, 3, 9));
    // The last day is included in the range: 9 March plus five days, less one, is 13 March.
    EXPECT_EQ(dialog->printToDateBox->Date(), At(2026, 3, 13));
    // The shared margins.
    EXPECT_EQ(dialog->topMarginSpin->value(), 11);
    EXPECT_EQ(dialog->bottomMarginSpin->value(), 12);
    EXPECT_EQ(dialog->leftMarginSpin->value(), 13);
    EXPECT_EQ(dialog->rightMarginSpin->value(), 14);
    EXPECT_EQ(dialog->topMarginSpin->maximum(), 100);
    EXPECT_TRUE(dialog->fullSizeCheck->isChecked());
    EXPECT_TRUE(dialog->printBackgroundCheck->isChecked());
    EXPECT_FALSE(dialog->blankCalendarCheck->isChecked());
    EXPECT_FALSE(dialog->blackFontCheck->isChecked());
    EXPECT_TRUE(dialog->groupByDateCheck->isChecked());
    EXPECT_EQ(dialog->ReportTitle, "Morvanta");
    // The order matters as well as the words: the language file test picks captions out of this
    // list by position.
    EXPECT_EQ(dialog->FieldCaptions, QStringList({"Title", "Start Date", "Start Time", "End Date", "End Time",
                                                  "Recurrence", "Completion", "Description"}));
    dialog->reject();
    EXPECT_FALSE(ModalActive());
}

TEST_F(PrintDialogTest, TheMonthNamesFollowTheLocaleWithoutALanguageFile)
{
    // Set before the dialog is opened, so that its month list is filled under the German locale.
    // With no language file loaded, the names can only follow the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Open();
    EXPECT_EQ(dialog->monthCombo->itemText(2), QStringLiteral("M\u00e4rz"));
    EXPECT_EQ(dialog->monthCombo->itemText(11), "Dezember");
    EXPECT_EQ(dialog->monthYearLabel->text(), "Month and Year:"); // the rest stays English
}

TEST_F(PrintDialogTest, TheRadioButtonsSwitchOnlyThePage)
{
    Open();
    // One value on each page and a margin are moved away from what the dialog opened with, so a
    // page switch that reloaded the defaults would be noticed.
    dialog->blankCalendarCheck->setChecked(true);
    dialog->topMarginSpin->setValue(42);
    dialog->groupByDateCheck->setChecked(false);
    dialog->recordsListRadio->click();
    EXPECT_EQ(dialog->settingsStack->currentWidget(), dialog->recordsListPage);
    dialog->wallCalendarRadio->click();
    EXPECT_EQ(dialog->settingsStack->currentWidget(), dialog->wallCalendarPage);
    EXPECT_TRUE(dialog->blankCalendarCheck->isChecked());
    EXPECT_EQ(dialog->topMarginSpin->value(), 42);
    EXPECT_FALSE(dialog->groupByDateCheck->isChecked());
}

TEST_F(PrintDialogTest, TheTemplateListOffersTheOwnTemplatesAndSelectsByID)
{
    Open();
    // Rows with another owner are parts of other templates: not offered.
    EXPECT_EQ(TemplateNames(), QStringList({"Day by day", "Weekly agenda", "Compact"}));
    EXPECT_EQ(dialog->templateCombo->currentIndex(), 0);
    // Each item carries its template's ID as data; row 1 is "Weekly agenda", ID 7.
    EXPECT_EQ(dialog->templateCombo->itemData(1).toInt(), 7);
    struct Case
    {
        int id;
        int selected;
    };
    // IDs 9 and 7 are found at rows 2 and 1. ID 5 exists but belongs to another template, and 0
    // matches no row, so both fall back to the first row.
    for (const Case c : {Case{9, 2}, Case{7, 1}, Case{5, 0}, Case{0, 0}}) {
        dialog->LoadTemplateList(c.id);
        EXPECT_EQ(dialog->templateCombo->count(), 3);
        EXPECT_EQ(dialog->templateCombo->currentIndex(), c.selected) << "ID " << c.id;
    }
}

TEST_F(PrintDialogTest, AnEmptyTemplateTableLeavesOkEnabledButDoingNothing)
{
    // The table does hold a row, but one with an owner, so the list comes out empty just as it
    // would without rows.
    SetTemplates({{4, "Not ours", 1}});
    Open();
    EXPECT_EQ(dialog->templateCombo->count(), 0);
    EXPECT_TRUE(dialog->okButton->isEnabled());
    dialog->recordsListRadio->click();
    EXPECT_TRUE(dialog->okButton->isEnabled());
    // With no template to print from, the click leaves the dialog open, shows no message and
    // creates no document window.
    dialog->okButton->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(boxes.Shown().isEmpty());
    EXPECT_EQ(PrintPreviewFrm1, nullptr);
    // While the records list is chosen, the list's selection drives OK.
    SetTemplates({{4, "Ours", 0}});
    // ID 0 matches no row, so the first one is selected and OK stays on; taking the selection away
    // then turns OK off.
    dialog->LoadTemplateList(0);
    EXPECT_TRUE(dialog->okButton->isEnabled());
    dialog->templateCombo->setCurrentIndex(-1);
    EXPECT_FALSE(dialog->okButton->isEnabled());
}

TEST_F(PrintDialogTest, TheRecordsListChecksTheDateOrderAndTheTemplate)
{
    struct Case
    {
        const char* what;
        TDateTime from, to;
        bool templateGone;
        bool message;
        bool report;
    };
    // Only a wrong date order brings a message; a missing template stops OK silently. "A year
    // back" keeps day and month equal, so a comparison that overlooked the year would let it
    // through. Equal dates are a valid range of one day.
    const Case cases[] = {
        {"end before start", At(2026, 3, 10), At(2026, 3, 9), false, true, false},
        {"a year back", At(2026, 3, 10), At(2025, 3, 10), false, true, false},
        {"the template went away", At(2026, 3, 9), At(2026, 3, 10), true, false, false},
        {"one day", At(2026, 3, 9), At(2026, 3, 9), false, false, true},
        {"a range", At(2026, 3, 1), At(2026, 3, 31), false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetTemplates({{7, "Weekly agenda", 0}});
        Open();
        dialog->recordsListRadio->click();
        dialog->printFromDateBox->SetDate(c.from);
        dialog->printToDateBox->SetDate(c.to);
        // Removed after the dialog has filled its list, so the missing template can only be
        // noticed when OK is clicked.
        if (c.templateGone) SetTemplates({});
        // The recorded boxes pile up over the passes, so only those added after this count belong
        // to this click.
        const qsizetype before = boxes.Shown().size();
        dialog->okButton->click();
        const QStringList shown = Messages().mid(before);
        if (c.message) {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0], "The end date you entered occurs before the start date.");
        } else {
            EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
        }
        EXPECT_EQ(PrintPreviewFrm1 != nullptr, c.report);
        EXPECT_EQ(dialog->isVisible(), !c.report);
        // A dialog that has closed must not leave the program in its modal state; one that is
        // still open may.
        EXPECT_FALSE(ModalActive() && !dialog->isVisible());
        delete PrintPreviewFrm1;
        dialog.reset();
    }
}

// Text typed into a date box that is no date stops OK with a message that
// names the box, and nothing is printed from the date the box held before;
// once the date is mended, OK prints from it.
TEST_F(PrintDialogTest, ATypedTextThatIsNoDateStopsOkWithAWordUntilItIsMended)
{
    struct Case
    {
        const char* what;
        bool fromBox; // the box typed into: "Print From:", else "To:"
        bool stillFocused; // the typing is not left before OK
        const char* message;
    };
    const Case cases[] = {
        {"from, typed and left", true, false, "The \"Print From\" date is not valid."},
        {"from, still typing", true, true, "The \"Print From\" date is not valid."},
        {"to, typed and left", false, false, "The \"To\" date is not valid."},
        {"to, still typing", false, true, "The \"To\" date is not valid."},
    };
    // Written in the default locale's short format instead of a fixed spelling. 4 March lies
    // between the 2 and 6 March set below, so the range stays in order whichever box is mended: 4
    // to 6, or 2 to 4.
    const QString mended = QLocale().toString(QDate(2026, 3, 4), QLocale::ShortFormat);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetTemplates({{7, "Weekly agenda", 0}});
        Open();
        dialog->recordsListRadio->click();
        dialog->printFromDateBox->SetDate(At(2026, 3, 2));
        dialog->printToDateBox->SetDate(At(2026, 3, 6));
        TDateBox* box = c.fromBox ? dialog->printFromDateBox : dialog->printToDateBox;
        testsupport::TypeOver(box->LineEdit(), "no date");
        // Posting the value stands for leaving the box. Without it the text is still being edited
        // when OK is clicked, and OK has to find the bad date itself.
        if (!c.stillFocused) box->PostEditValue();

        qsizetype before = boxes.Shown().size();
        dialog->okButton->click();
        EXPECT_EQ(Messages().mid(before), QStringList{c.message});
        EXPECT_EQ(PrintPreviewFrm1, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(box->HasUnreadableText());
        EXPECT_EQ(box->Text(), "no date"); // left for the user to mend

        // The mended text is not posted either, so OK has to take it up from the edit line before
        // it prints.
        testsupport::TypeOver(box->LineEdit(), mended);
        before = boxes.Shown().size();
        dialog->okButton->click();
        EXPECT_TRUE(Messages().mid(before).isEmpty()) << Messages().mid(before).join('|').toStdString();
        EXPECT_NE(PrintPreviewFrm1, nullptr);
        EXPECT_EQ(box->Date(), At(2026, 3, 4));
        EXPECT_FALSE(ModalActive() && !dialog->isVisible());
        delete PrintPreviewFrm1;
        dialog.reset();
    }
}

// The records list is built between events: a timer due during the build
// runs within it, while OK is off and the progress bar has its range; Cancel
// then stops the build, leaves no document window and closes the dialog.
TEST_F(PrintDialogTest, TheRecordsListAnswersWhileItIsBuiltAndCancelStopsIt)
{
    // The slice is a global shared with other tests, so it is put back after the loop.
    const int slice = AnsweringSliceMs;
    AnsweringSliceMs = 0; // the events run at every step of the build
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "built");
        Open();
        dialog->recordsListRadio->click();
        dialog->printFromDateBox->SetDate(At(2026, 3, 1));
        dialog->printToDateBox->SetDate(At(2026, 3, 31));
        // Each starts at the value that would fail its check, so a timer that never ran cannot
        // pass for a good result.
        bool ranWhileBuilding = false, okWasOff = false, windowYet = true;
        int progressMaximum = -1;
        // Queued before the click, because the click returns only once the build has ended or been
        // stopped. The dialog is the timer's context object, so the call is dropped if the dialog
        // is destroyed first.
        QTimer::singleShot(0, dialog.get(), [&] {
            ranWhileBuilding = dialog->Building();
            okWasOff = !dialog->okButton->isEnabled();
            progressMaximum = dialog->printProgress->maximum();
            // The window may already exist during the build; what counts is that the user does not
            // see it yet.
            windowYet = PrintPreviewFrm1 && PrintPreviewFrm1->isVisible();
            if (cancel) dialog->cancelButton->click();
        });
        const qsizetype before = boxes.Shown().size();
        dialog->okButton->click();
        EXPECT_TRUE(ranWhileBuilding);
        EXPECT_TRUE(okWasOff);
        EXPECT_EQ(progressMaximum, 31); // a step for each day of March
        EXPECT_FALSE(windowYet);
        EXPECT_FALSE(dialog->Building());
        EXPECT_EQ(PrintPreviewFrm1 != nullptr, !cancel);
        if (PrintPreviewFrm1) EXPECT_TRUE(PrintPreviewFrm1->isVisible());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(ModalActive());
        EXPECT_EQ(boxes.Shown().size(), before);
        // The CalendarPrint table must be empty again after a finished build as well as after a
        // cancelled one.
        Query rows = DatabasesDM->ADOConnectionTemplates().Prepare(QStringLiteral("Select count(*) from [CalendarPrint]"));
        ASSERT_TRUE(rows.Next());
        EXPECT_EQ(rows.Value(0).AsInt(), 0);
        delete PrintPreviewFrm1;
        dialog.reset();
    }
    AnsweringSliceMs = slice;
}

TEST_F(PrintDialogTest, AClearedOrAncientDateBecomesToday)
{
    Open();
    dialog->recordsListRadio->click();
    for (TDateBox* box : {dialog->printFromDateBox, dialog->printToDateBox}) {
        // A definite date goes in first, so that the change to today comes from the deletion and
        // not from what the box held before.
        box->SetDate(At(2026, 1, 5));
        box->setFocus();
        box->LineEdit()->selectAll();
        QTest::keyClick(box->LineEdit(), Qt::Key_Delete);
        EXPECT_EQ(box->Date(), Today());
        // 30 December 1899 is day zero of Delphi's TDateTime; a box given that date has to show
        // today instead.
        box->SetDate(TDateTime::FromDate(1899, 12, 30));
        EXPECT_EQ(box->Date(), Today());
    }
}

TEST_F(PrintDialogTest, ALanguageFileTranslatesTheTextsAndAddsColonsWhereDue)
{
    // The keys are the English texts, and a text without a key stays English, as "OK" and "Bottom"
    // do below. The two escaped bytes are the UTF-8 form of the umlaut, so the margins label also
    // checks how the file's bytes are decoded.
    SetLanguageFile(std::make_unique<TIniFile>(TIniFile::FromBytes(QByteArray(
        "[Toolbars]\nCalendar=Kalender\nPrint=Drucken\nTitle=Titel\n"
        "[Buttons]\nCancel=Abbrechen\n"
        "[Print]\nWhat do you want to print=Was drucken\nMonth and Year=Monat und Jahr\nTo=Bis\n"
        "[Options]\nRecords list=Eintragsliste\nTop=Oben\n"
        "[Page Setup]\nMargins (millimeters)=R\xC3\xA4nder (mm)\n"
        "[Common]\nEnd Time=Endzeit\n"))));
    Open();
    // The title is put together from two keys here, while without a language file it is just
    // "Print".
    EXPECT_EQ(dialog->windowTitle(), "Kalender - Drucken");
    EXPECT_EQ(dialog->okButton->text(), "OK"); // missing key: the English text
    EXPECT_EQ(dialog->cancelButton->text(), "Abbrechen");
    EXPECT_EQ(dialog->whatToPrintLabel->text(), "Was drucken:");
    EXPECT_EQ(dialog->recordsListRadio->text(), "Eintragsliste");
    EXPECT_EQ(dialog->progressLabel->text(), "Drucken:");
    EXPECT_EQ(dialog->monthYearLabel->text(), "Monat und Jahr:");
    EXPECT_EQ(dialog->topMarginLabel->text(), "Oben:");
    // The colon is added to an untranslated text too, so it does not depend on the key being
    // found.
    EXPECT_EQ(dialog->bottomMarginLabel->text(), "Bottom:");
    EXPECT_EQ(dialog->printToLabel->text(), "Bis:");
    EXPECT_EQ(dialog->marginsLabel->text(), QStringLiteral("R\u00e4nder (mm)")); // no colon added
    EXPECT_EQ(dialog->FieldCaptions.value(0), "Titel");
    EXPECT_EQ(dialog->FieldCaptions.value(4), "Endzeit");
    EXPECT_EQ(dialog->FieldCaptions.value(7), "Description");
    EXPECT_EQ(dialog->ReportTitle, "Morvanta");
}

TEST_F(PrintDialogTest, F1OpensThePrintHelpTopic)
{
    Open();
    QUrl opened;
    // The opener records the address and reports success, so no browser is started. It refers to
    // the local variable above, which is why the previous opener is put back before the test ends.
    const TUrlOpener previous = SetUrlOpener([&](const QUrl& url) {
        opened = url;
        return true;
    });
    ASSERT_TRUE(testsupport::writeFile(HelpPagePath(12), "<html></html>"));
    // The key is sent to a field inside the dialog, not to the dialog itself, so help must also
    // answer while the user is editing a value.
    dialog->yearSpin->setFocus();
    QTest::keyClick(dialog->yearSpin, Qt::Key_F1);
    SetUrlOpener(previous);
    EXPECT_EQ(opened, QUrl::fromLocalFile(HelpPagePath(12)));
}

TEST_F(PrintDialogTest, TheWallCalendarKeepsTheMarginsAndPrintsOnlyWhenThePrinterIsConfirmed)
{
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath("wall.pdf");
    // The cancelled pass comes first because both use the same file: after a confirmed pass the
    // PDF would exist already and the check for its absence would mean nothing.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        Open();
        dialog->monthCombo->setCurrentIndex(2);
        dialog->yearSpin->setValue(2026);
        // The top margin differs between the passes, 25 and then 15, so the second pass cannot
        // succeed on the value the first one saved.
        dialog->topMarginSpin->setValue(confirm ? 15 : 25);
        dialog->bottomMarginSpin->setValue(16);
        dialog->leftMarginSpin->setValue(17);
        dialog->rightMarginSpin->setValue(18);
        bool landscape = false;
        // Stands in for the printer dialog: it sees the printer as the program prepared it,
        // already landscape, points it at the PDF file and returns the user's answer. It refers to
        // locals of this pass, and each pass sets a new one before its click.
        PrinterDialogHook = [&](QPrinter& printer, QWidget* owner) {
            EXPECT_EQ(owner, dialog.get());
            landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return confirm;
        };
        dialog->okButton->click();
        EXPECT_TRUE(landscape);
        EXPECT_EQ(QFileInfo::exists(pdf), confirm);
        EXPECT_EQ(dialog->isVisible(), !confirm);
        EXPECT_EQ(dialog->printProgress->value(), confirm ? 42 : 0);
        // The margins are kept even when the printer dialog is cancelled.
        TPrintSettings saved;
        // Loaded into a fresh object, so these checks read what was stored; the shared settings in
        // memory are checked separately below.
        LoadPrintSettings(saved, TFont());
        EXPECT_EQ(saved.TopMarginMM, confirm ? 15 : 25);
        EXPECT_EQ(saved.BottomMarginMM, 16);
        EXPECT_EQ(saved.LeftMarginMM, 17);
        EXPECT_EQ(saved.RightMarginMM, 18);
        EXPECT_EQ(SharedPrintSettings().TopMarginMM, confirm ? 15 : 25);
        dialog.reset();
    }
    EXPECT_EQ(PdfPageCount(pdf), 1);
}

TEST_F(PrintDialogTest, ThePrintCommandOpensTheTemplatesAroundTheDialogAndRefusesBesideAPrintDocument)
{
    // The fixture opened the template database. Compacting closes it, so the command has to open
    // it by itself.
    DatabasesDM->CompactTemplates();
    ASSERT_FALSE(DatabasesDM->ADOConnectionTemplates().IsOpen());
    bool openWhileShown = false;
    // The command returns only after its dialog has closed, so the look at the open state and the
    // closing are queued beforehand. The count of three is the fixture's templates without the
    // owned one.
    QTimer::singleShot(0, [&] {
        openWhileShown = DatabasesDM->ADOConnectionTemplates().IsOpen() && CalendarPrintFrm2 &&
                         CalendarPrintFrm2->templateCombo->count() == 3;
        if (CalendarPrintFrm2) CalendarPrintFrm2->reject();
    });
    RunPrintCommand(nullptr);
    EXPECT_TRUE(openWhileShown);
    EXPECT_EQ(CalendarPrintFrm2, nullptr);
    EXPECT_FALSE(DatabasesDM->ADOConnectionTemplates().IsOpen()); // compacted and closed
    EXPECT_FALSE(ModalActive());

    // A print document open: the command says so and opens nothing.
    CreatePrintPreviewWindow();
    ASSERT_NE(PrintPreviewFrm1, nullptr);
    RunPrintCommand(nullptr);
    // Compares the whole list of messages, which also shows that the first run of the command gave
    // none.
    EXPECT_EQ(Messages(), QStringList({"Please close the print preview window."}));
    EXPECT_EQ(CalendarPrintFrm2, nullptr);
    EXPECT_FALSE(DatabasesDM->ADOConnectionTemplates().IsOpen());
    delete PrintPreviewFrm1;

    // No template database: its opener reports and the dialog never opens.
    QFile::remove(home.path("Templates/PrintTemplates.prt"));
    RunPrintCommand(nullptr);
    // Two boxes in all: the refusal from before and one new report about the database.
    EXPECT_EQ(boxes.Shown().size(), 2);
    EXPECT_EQ(CalendarPrintFrm2, nullptr);
}
