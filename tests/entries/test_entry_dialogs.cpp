// The delete confirmation, the go-to-date dialog and the details popup, each
// over the program's own state (options window, desktop calendar, a real
// calendar file), answered through their controls.
#include "app/frame/ModalActive.h"
#include "app/helpers/SharedFunctions.h"
#include "app/settings/RegistryFunctions.h"
#include "desktop/DesktopMonth.h"
#include "entries/DeleteConfirmationForm.h"
#include "entries/GoToDateForm.h"
#include "entries/RecordPreviewForm.h"
#include "options/OptionsForm.h"
#include "platform/database/Database.h"
#include "platform/notes/NoteDocument.h"
#include "platform/notes/NoteStream.h"
#include "platform/notes/RtfReader.h"
#include "platform/registry/Registry.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBox.h"
#include "store/Databases.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QTextDocumentFragment>
#include <QDeadlineTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QUrl>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>
#include <functional>

namespace {

// Runs `act` on the modal dialog of type T once it is up.
template <class T>
void whenShown(std::function<void(T&)> act, bool* seen)
{
    QTimer::singleShot(0, [act, seen] {
        if (T* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            *seen = true;
            act(*dialog);
        }
    });
}

class EntryDialogsTest : public ::testing::Test
{
protected:
    ~EntryDialogsTest() override { SetModalActive(false); }
    testsupport::ScopedTestHome home;
    MessageAnswerer boxes;
};

TEST_F(EntryDialogsTest, DeleteConfirmationAnswersAndSwitchesTheQuestionOff)
{
    TOptionsFrm options;
    struct Case
    {
        const char* name;
        bool ok, dontAskAgain;
        bool result, optionAfter;
    };
    const QList<Case> cases = {
        {"OK", true, false, true, true},
        {"Cancel", false, false, false, true},
        {"Cancel with the box checked", false, true, false, false},
        {"OK with the box checked", true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options.Values.DeleteConfirmation = true;
        bool seen = false;
        whenShown<TDeleteConfirmationFrm>(
            [&c](TDeleteConfirmationFrm& dialog) {
                EXPECT_TRUE(ModalActive());
                EXPECT_TRUE(dialog.dontAskAgainCheck->isVisible());
                EXPECT_EQ(dialog.windowTitle(), "Confirmation");
                dialog.dontAskAgainCheck->setChecked(c.dontAskAgain);
                (c.ok ? dialog.okButton : dialog.cancelButton)->click();
            },
            &seen);
        EXPECT_EQ(ConfirmEntryDeletion(nullptr), c.result);
        EXPECT_TRUE(seen);
        EXPECT_EQ(options.Values.DeleteConfirmation, c.optionAfter);
        EXPECT_FALSE(ModalActive());
        EXPECT_EQ(DeleteConfirmationFrm, nullptr);
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(ProductSubKey("Options")));
    EXPECT_EQ(reg.TryReadBool("DeleteConfirmation"), false);
}

TEST_F(EntryDialogsTest, DeleteConfirmationWithoutTheBoxEndsBelowItsButtons)
{
    TDeleteConfirmationFrm dialog;
    dialog.ShowDontAskAgain = false;
    dialog.show();
    EXPECT_FALSE(dialog.dontAskAgainCheck->isVisible());
    EXPECT_FALSE(dialog.dontAskAgainLine->isVisible());
    EXPECT_EQ(dialog.height(), 7 + dialog.okButton->mapTo(&dialog, QPoint(0, dialog.okButton->height())).y());
    // The question whole above the buttons.
    EXPECT_LE(dialog.questionLabel->geometry().bottom(), dialog.buttonsLine->geometry().top());
    dialog.reject();
    EXPECT_FALSE(ModalActive());
}

TEST_F(EntryDialogsTest, GoToDateMovesTheDesktopMonthAndNeverWorksOnAnEmptyDate)
{
    ScopedClock clock{TDateTime::FromDateTime(2024, 5, 15, 10, 0)};
    DesktopCalendar().Shown.ShowDate(QDate(2024, 5, 15));

    // A date typed without leaving the box is the one OK uses.
    bool seen = false;
    whenShown<TGoToDateFrm>(
        [](TGoToDateFrm& dialog) {
            EXPECT_EQ(dialog.Date(), TDateTime::FromDate(2024, 5, 15)); // today by the opener
            dialog.dateBox->setFocus();
            QTest::keyClick(dialog.dateBox->LineEdit(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(dialog.dateBox->LineEdit(), TDateTimeEdit::FormatValue(TDateTime::FromDate(2024, 9, 3), TDateTimeEdit::TKind::Date));
            dialog.okButton->click();
        },
        &seen);
    ShowGoToDate(1, nullptr, nullptr);
    EXPECT_TRUE(seen);
    EXPECT_EQ(DesktopCalendar().Shown.Month, 9);
    EXPECT_EQ(DesktopCalendar().Shown.Year, 2024);
    EXPECT_EQ(GoToDateFrm, nullptr);

    // Cleared: today again, so OK goes back to May.
    seen = false;
    whenShown<TGoToDateFrm>(
        [](TGoToDateFrm& dialog) {
            dialog.dateBox->SetDate(TDateTime::FromDate(2025, 1, 1));
            dialog.dateBox->SetEmpty();
            dialog.dateBox->LineEdit()->selectAll();
            QTest::keyClick(dialog.dateBox->LineEdit(), Qt::Key_Backspace);
            EXPECT_EQ(dialog.Date(), TDateTime::FromDate(2024, 5, 15));
            dialog.okButton->click();
        },
        &seen);
    ShowGoToDate(1, nullptr, nullptr);
    EXPECT_TRUE(seen);
    EXPECT_EQ(DesktopCalendar().Shown.Month, 5);

    // Opened while another box holds ModalActive: it stays set.
    SetModalActive(true);
    whenShown<TGoToDateFrm>([](TGoToDateFrm& dialog) { dialog.cancelButton->click(); }, &seen);
    ShowGoToDate(1, nullptr, nullptr);
    EXPECT_TRUE(ModalActive());
}

// --- The details popup over a calendar file -----------------------------------------

// A real calendar file for the details popup, released with the popup.
struct PopupCalendar
{
    explicit PopupCalendar(testsupport::ScopedTestHome& home)
    {
        const QString path = home.path("calendar.mrv");
        QFile::copy(testsupport::shareDir() + "/calendar.mrv", path);
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        CreateDatabasesDM();
        DatabasesDM->OpenDatabase(path);
    }
    ~PopupCalendar()
    {
        if (RecordPreviewFrm) delete RecordPreviewFrm;
        FreeDatabasesDM();
    }
    PopupCalendar(const PopupCalendar&) = delete;
    PopupCalendar& operator=(const PopupCalendar&) = delete;
    // A stored note of plain text (none for an empty text).
    static QByteArray Note(const QString& text)
    {
        if (text.isEmpty()) return {};
        QTextDocument doc;
        doc.setPlainText(text);
        return WriteNoteStream(doc);
    }
    QString AddEntry(const QByteArray& note)
    {
        Database& db = DatabasesDM->ADOConnection1();
        Query q = db.Prepare("INSERT INTO Calendar (Title, B_Date, End_Date, Description) VALUES ('A', ?1, ?1, ?2)");
        q.Bind(1, TDateTime::FromDate(2024, 5, 15)).Bind(2, note);
        q.Exec();
        return QString::number(db.LastInsertId());
    }
};

class DetailsPopupTest : public EntryDialogsTest
{
protected:
    PopupCalendar calendar{home};
    static QByteArray Note(const QString& text) { return PopupCalendar::Note(text); }
    QString AddEntry(const QByteArray& note) { return calendar.AddEntry(note); }
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(DetailsPopupTest, OpensBelowTheRowGrowsWithTheNoteAndFitsTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QString lines;
    for (int i = 0; i < 200; ++i) lines += "line " + QString::number(i) + "\n";
    const QByteArray longNote = Note(lines);
    struct Case
    {
        const char* name;
        QByteArray note;
        int y;            // the point below the row
        bool above;       // opens above the point
    };
    const QList<Case> cases = {
        {"no note", {}, 100, false},
        {"long note, room below", longNote, 100, false},
        {"long note, no room below", longNote, screen.bottom() - 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = AddEntry(c.note);
        ShowEntryDescriptionPreview(id, QPoint(10, c.y), 500);
        ASSERT_NE(RecordPreviewFrm, nullptr);
        TRecordPreviewFrm& popup = *RecordPreviewFrm;
        EXPECT_TRUE(popup.isVisible());
        EXPECT_TRUE(popup.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(popup.width(), 500);
        EXPECT_EQ(popup.noteEdit->toPlainText().isEmpty(), c.note.isEmpty());
        if (!c.note.isEmpty()) {
            EXPECT_TRUE(popup.noteEdit->toPlainText().startsWith("line 0"));
        }
        if (c.above) {
            EXPECT_EQ(popup.geometry().bottom() + 1, c.y);
        } else {
            EXPECT_EQ(popup.y(), c.y);
            EXPECT_LE(popup.geometry().bottom(), screen.bottom());
        }
        EXPECT_GE(popup.height(), TRecordPreviewFrm::MinHeight);
        // No grab: the mouse and keyboard stay where they were.
        EXPECT_NE(QWidget::mouseGrabber(), &popup);
        EXPECT_NE(QWidget::keyboardGrabber(), &popup);
        popup.close();
        flush();
        EXPECT_EQ(RecordPreviewFrm, nullptr);
    }
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

// A note with a run of characters and no place to break (a pasted key)
// sizes the popup as the viewer then lays it out: at the viewer's width,
// wrapped anywhere, grown to the whole note when it fits and to the screen
// below the row when it does not; a long one is not laid out at a narrower
// width first (which took many times the lines). It opens at its start.
TEST_F(DetailsPopupTest, ANoteWithALongRunWrapsAtTheViewerAndSizesThePopup)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const auto run = [](int size) {
        static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        QString text;
        for (int i = 0; i < size; ++i) text += QLatin1Char(digits[(i * 7) % 62]);
        return text;
    };
    struct Case
    {
        const char* name;
        QStringList paragraphs;
        bool fits; // the whole note fits on the screen below the row
    };
    const QList<Case> cases = {
        {"a key that fits", {"The key:", run(1500), "Keep it safe."}, true},
        {"a run of hundreds of kilobytes", {"The key:", run(300 * 1000), "Keep it safe."}, false},
        {"lines and then the run", QStringList(100, QStringLiteral("a line")) << run(300 * 1000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowEntryDescriptionPreview(AddEntry(*WritePlainNoteStream(c.paragraphs)), QPoint(10, 100), 500);
        ASSERT_NE(RecordPreviewFrm, nullptr);
        TRecordPreviewFrm& popup = *RecordPreviewFrm;
        QApplication::processEvents();
        QTextBrowser* viewer = popup.noteEdit;
        QTextDocument* doc = viewer->document();
        EXPECT_EQ(doc->defaultTextOption().wrapMode(), QTextOption::WrapAnywhere);
        EXPECT_EQ(qRound(doc->pageSize().width()), viewer->viewport()->width());
        QTextBlock key = doc->begin();
        while (key.isValid() && key.length() < 1000) key = key.next();
        ASSERT_TRUE(key.isValid());
        ASSERT_NE(key.layout(), nullptr);
        ASSERT_GT(key.layout()->lineCount(), 1);
        for (int i = 0; i < key.layout()->lineCount(); ++i)
            ASSERT_LE(key.layout()->lineAt(i).naturalTextWidth(), viewer->viewport()->width()) << "line " << i;

        EXPECT_EQ(popup.y(), 100);
        EXPECT_GT(popup.height(), 102) << "grown to the note";
        if (c.fits) {
            // As tall as the note at the viewer's width, not as at another.
            EXPECT_EQ(viewer->verticalScrollBar()->maximum(), 0);
            EXPECT_LT(viewer->viewport()->height() - doc->size().height(), 20);
        } else {
            EXPECT_EQ(popup.geometry().bottom(), screen.bottom()) << "to the screen's bottom";
            EXPECT_GT(viewer->verticalScrollBar()->maximum(), 0);
        }
        EXPECT_EQ(viewer->textCursor().position(), 0);
        EXPECT_EQ(viewer->verticalScrollBar()->value(), 0) << "at the note's start";
        popup.close();
        flush();
    }
}

// A note of megabytes is read in a worker thread: the popup shows at once,
// empty, the program answers meanwhile (a timer of the window's thread fires),
// and the note arrives whole, at its start, with the wrapping a note of its kind
// gets, the popup grown to it. A damaged one shows empty, as read on the spot.
TEST_F(DetailsPopupTest, ALongNoteIsReadInTheBackgroundWhileTheProgramAnswers)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QString words, run;
    while (words.size() < 1'500'000) words += QStringLiteral("plain words of a long note. ");
    for (int i = 0; i < 1'500'000; ++i) run += QLatin1Char("0123456789abcdefghijklmnopqrstuvwxyz"[(i * 7) % 36]);
    struct Case
    {
        const char* name;
        QByteArray note;
        QString start;                 // the note's text starts so; empty: no text
        QTextOption::WrapMode wrap;
    };
    QByteArray damaged = *WritePlainNoteStream({words});
    damaged.chop(1000);
    const QList<Case> cases = {
        {"words", *WritePlainNoteStream({"The first line", words}), "The first line\nplain words",
         QTextOption::WrapAtWordBoundaryOrAnywhere},
        {"a run without a break", *WritePlainNoteStream({"The key:", run}), "The key:\n0",
         QTextOption::WrapAnywhere},
        {"damaged", damaged, QString(), QTextOption::WrapAtWordBoundaryOrAnywhere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.note.size(), 1 << 20);
        ShowEntryDescriptionPreview(AddEntry(c.note), QPoint(10, 100), 500);
        QPointer<TRecordPreviewFrm> popup = RecordPreviewFrm;
        ASSERT_TRUE(popup);
        EXPECT_TRUE(popup->isVisible());
        EXPECT_TRUE(popup->NoteLoading());
        EXPECT_TRUE(popup->noteEdit->document()->isEmpty());
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(0);
        bool shown = false;
        QObject::connect(popup, &TRecordPreviewFrm::NoteShown, [&shown] { shown = true; });
        QDeadlineTimer deadline(60000);
        while (!shown && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_TRUE(shown);
        EXPECT_GT(ticks, 0) << "the window's thread ran its timer while the note was read";
        EXPECT_FALSE(popup->NoteLoading());
        QTextDocument* doc = popup->noteEdit->document();
        EXPECT_EQ(doc->isEmpty(), c.start.isEmpty());
        EXPECT_TRUE(doc->toPlainText().startsWith(c.start));
        EXPECT_EQ(doc->defaultTextOption().wrapMode(), c.wrap);
        EXPECT_EQ(popup->noteEdit->textCursor().position(), 0);
        if (!c.start.isEmpty()) {
            EXPECT_EQ(popup->y(), 100);
            EXPECT_EQ(popup->geometry().bottom(), screen.bottom()) << "grown to the screen's bottom";
        }
        popup->close();
        flush();
    }
}

// A paragraph of megabytes shows in pieces that each lay out in a moment;
// what the user copies or saves from the popup holds it whole, with the
// note's picture.
TEST_F(DetailsPopupTest, AParagraphOfMegabytesShowsInPiecesAndIsCopiedAndSavedWhole)
{
    QTextDocument note;
    {
        QTextCursor c(&note);
        c.insertText(QStringLiteral("The key:"));
        c.insertBlock();
        QString run;
        for (int i = 0; i < 1'200'000; ++i) run += QLatin1Char("0123456789abcdefghijklmnopqrstuvwxyz"[(i * 7) % 36]);
        c.insertText(run);
        c.insertBlock();
        QImage picture(12, 8, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        InsertNotePicture(c, AddNotePictureImage(note, picture));
        c.insertText(QStringLiteral(" Keep it safe."));
    }
    const QString whole = QTextDocumentFragment(&note).toPlainText();

    ShowEntryDescriptionPreview(AddEntry(WriteNoteStream(note)), QPoint(10, 100), 500);
    QPointer<TRecordPreviewFrm> popup = RecordPreviewFrm;
    ASSERT_TRUE(popup);
    bool shown = false;
    QObject::connect(popup, &TRecordPreviewFrm::NoteShown, [&shown] { shown = true; });
    QDeadlineTimer deadline(60000);
    while (!shown && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(shown);
    QTextDocument* doc = popup->noteEdit->document();
    EXPECT_GT(doc->blockCount(), 30) << "the long paragraph is shown in pieces";
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        EXPECT_LE(block.length(), 64 * 1024);

    auto command = [&](const char* name) {
        QAction* action = popup->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_TRUE(action) << name;
        action->trigger();
    };
    QGuiApplication::clipboard()->clear();
    command("dxBarButtonRTFSelectAll");
    command("dxBarButtonRTFCopy");
    EXPECT_TRUE(QGuiApplication::clipboard()->text() == whole) << "copied whole";
    EXPECT_EQ(popup->noteEdit->document(), doc);
    EXPECT_GT(doc->blockCount(), 30) << "still shown in pieces";

    const QString unicodeText = home.path("note.txt");
    const QString rtf = home.path("note.rtf");
    {
        FileDialogAnswerer files;
        files.AnswerPath(unicodeText, 3);
        command("dxBarButtonRTFSaveToFile");
        files.AnswerPath(rtf, 1);
        command("dxBarButtonRTFSaveToFile");
        EXPECT_EQ(files.PendingAnswers(), 0);
    }
    QFile text(unicodeText);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray bytes = text.readAll().mid(2); // after the byte-order mark
    const QString saved = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    EXPECT_EQ(saved.count(QStringLiteral("\r\n")), 2) << "three paragraphs";
    QFile written(rtf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QTextDocument read;
    ReadRtf(read, written.readAll());
    EXPECT_EQ(read.blockCount(), 3);
    EXPECT_TRUE(read.toPlainText() == note.toPlainText()) << "saved whole";
    bool picture = false;
    for (QTextBlock block = read.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                picture = !NotePictureImage(read, it.fragment().charFormat().toImageFormat().name()).isNull();
    EXPECT_TRUE(picture) << "with its picture";
    popup->close();
    flush();
}

// A popup closed while its note is read, or given another note meanwhile, is
// never handed the first one: the later note stays.
TEST_F(DetailsPopupTest, ALoadOvertakenOrClosedLeavesThePopupAlone)
{
    QString words;
    while (words.size() < 1'500'000) words += QStringLiteral("plain words of a long note. ");
    const QString big = AddEntry(*WritePlainNoteStream({words}));

    ShowEntryDescriptionPreview(big, QPoint(10, 100), 500);
    QPointer<TRecordPreviewFrm> popup = RecordPreviewFrm;
    ASSERT_TRUE(popup);
    ASSERT_TRUE(popup->NoteLoading());
    bool shown = false;
    QObject::connect(popup, &TRecordPreviewFrm::NoteShown, [&shown] { shown = true; });
    ShowEntryDescriptionPreview(AddEntry(Note("a short note")), QPoint(10, 100), 500);
    ASSERT_EQ(RecordPreviewFrm, popup.data());
    EXPECT_FALSE(popup->NoteLoading());
    EXPECT_EQ(popup->noteEdit->toPlainText(), "a short note");
    // Long enough for the worker to end and its end to be handled.
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_FALSE(shown);
    EXPECT_EQ(popup->noteEdit->toPlainText(), "a short note");
    popup->close();
    flush();

    // Closed at once: nothing is shown later, and nothing is left running.
    ShowEntryDescriptionPreview(big, QPoint(10, 100), 500);
    popup = RecordPreviewFrm;
    ASSERT_TRUE(popup);
    popup->close();
    flush();
    EXPECT_FALSE(popup);
    deadline.setRemainingTime(5000);
    while (!deadline.hasExpired()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(RecordPreviewFrm, nullptr);
}

TEST_F(DetailsPopupTest, ClosesOnEscapeAndOnAPressElsewhere)
{
    QWidget other;
    other.resize(200, 200);
    other.show();
    const QString id = AddEntry(Note("text"));

    ShowEntryDescriptionPreview(id, QPoint(10, 10), 300);
    ASSERT_NE(RecordPreviewFrm, nullptr);
    QPointer<TRecordPreviewFrm> popup = RecordPreviewFrm;
    QTest::mouseClick(popup->noteEdit->viewport(), Qt::LeftButton); // inside: stays
    EXPECT_TRUE(popup->isVisible());
    QTest::mouseClick(&other, Qt::LeftButton); // elsewhere: closes
    EXPECT_FALSE(popup && popup->isVisible());
    flush();
    EXPECT_FALSE(popup);

    ShowEntryDescriptionPreview(id, QPoint(10, 10), 300);
    popup = RecordPreviewFrm;
    ASSERT_TRUE(popup);
    QTest::keyClick(popup, Qt::Key_Escape);
    flush();
    EXPECT_FALSE(popup);

    // A row that is gone opens nothing.
    ShowEntryDescriptionPreview("999999", QPoint(10, 10), 300);
    EXPECT_EQ(RecordPreviewFrm, nullptr);
}

TEST_F(DetailsPopupTest, EdgesResizeWithinTheMinimumAndTheHeightIsKept)
{
    const QString id = AddEntry(Note("text"));
    ShowEntryDescriptionPreview(id, QPoint(50, 50), 300);
    ASSERT_NE(RecordPreviewFrm, nullptr);
    TRecordPreviewFrm& popup = *RecordPreviewFrm;
    const int w = popup.width(), h = popup.height();
    EXPECT_EQ(popup.ResizeModeAt(QPoint(w - 2, 40)), "R");
    EXPECT_EQ(popup.ResizeModeAt(QPoint(1, 40)), "L");
    EXPECT_EQ(popup.ResizeModeAt(QPoint(100, h - 2)), "D");
    EXPECT_EQ(popup.ResizeModeAt(QPoint(w - 3, h - 3)), "RD");
    EXPECT_EQ(popup.ResizeModeAt(QPoint(3, h - 3)), "LD");
    EXPECT_EQ(popup.ResizeModeAt(QPoint(100, 40)), "");

    // Dragging the right edge far to the left stops at 200.
    QTest::mousePress(&popup, Qt::LeftButton, {}, QPoint(w - 2, 40));
    QMouseEvent move(QEvent::MouseMove, QPointF(w - 2 - 400, 40), popup.mapToGlobal(QPointF(w - 2 - 400, 40)),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&popup, &move);
    EXPECT_EQ(popup.width(), TRecordPreviewFrm::MinWidth);
    QTest::mouseRelease(&popup, Qt::LeftButton, {}, QPoint(10, 40));

    // The bottom edge down by 60: kept for the next opening.
    QTest::mousePress(&popup, Qt::LeftButton, {}, QPoint(100, h - 2));
    QMouseEvent down(QEvent::MouseMove, QPointF(100, h - 2 + 60), popup.mapToGlobal(QPointF(100, h - 2 + 60)),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&popup, &down);
    QTest::mouseRelease(&popup, Qt::LeftButton, {}, QPoint(100, h + 58));
    EXPECT_EQ(popup.height(), h + 60);
    popup.close();
    flush();
    ShowEntryDescriptionPreview(id, QPoint(50, 50), 300);
    ASSERT_NE(RecordPreviewFrm, nullptr);
    EXPECT_EQ(RecordPreviewFrm->height(), h + 60);
}

// The popup's own file dialog and message box run real (no answerer), so
// that the activation can leave the popup while they are up: it closes only
// after they have returned, and is never deleted under them.
class DetailsPopupHandlersTest : public ::testing::Test
{
protected:
    ~DetailsPopupHandlersTest() override { SetModalActive(false); }
    testsupport::ScopedTestHome home;
    PopupCalendar calendar{home};

    // Opens the popup over a note and gives it the activation.
    QPointer<TRecordPreviewFrm> open(const QByteArray& note)
    {
        ShowEntryDescriptionPreview(calendar.AddEntry(note), QPoint(10, 10), 400);
        QPointer<TRecordPreviewFrm> popup = RecordPreviewFrm;
        if (popup) {
            popup->activateWindow();
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(popup, &activate);
        }
        return popup;
    }
    // What another program taking the activation does to the popup, then
    // everything queued and deferred runs, inside the dialog's own loop.
    static void takeActivationAway(TRecordPreviewFrm* popup, QWidget& other)
    {
        other.activateWindow();
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(popup, &deactivate);
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};

TEST_F(DetailsPopupHandlersTest, SaveToFileWithTheActivationTakenAwayKeepsThePopupUntilTheDialogEnds)
{
    QWidget other;
    other.resize(200, 200);
    other.show();
    QPointer<TRecordPreviewFrm> popup = open(PopupCalendar::Note("a note to save"));
    ASSERT_TRUE(popup);
    QAction* saveToFile = popup->noteMenu->findChild<QAction*>("dxBarButtonRTFSaveToFile");
    ASSERT_NE(saveToFile, nullptr);

    bool dialogSeen = false, aliveUnderTheDialog = false, stillOpenUnderTheDialog = false;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        dialogSeen = true;
        takeActivationAway(popup, other);
        // A press in the dialog itself is no press elsewhere.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        settle();
        aliveUnderTheDialog = !popup.isNull() && QApplication::activeModalWidget() == dialog;
        stillOpenUnderTheDialog = popup && popup->isVisible();
        if (QWidget* still = QApplication::activeModalWidget()) still->close();
    });
    saveToFile->trigger();
    EXPECT_TRUE(dialogSeen);
    EXPECT_TRUE(aliveUnderTheDialog);
    EXPECT_TRUE(stillOpenUnderTheDialog);
    // The deactivation waited for the dialog; once the activation is
    // elsewhere the popup closes.
    settle();
    other.activateWindow();
    settle();
    EXPECT_TRUE(popup.isNull());
    EXPECT_EQ(RecordPreviewFrm, nullptr);
}

// Ctrl+click on a link that asks first (a file path, javascript:, data:),
// answered No through the program's message layer while another window takes
// the activation, as the real question does: nothing is opened, the popup
// lives through its own question and closes after it, the activation being
// elsewhere.
TEST_F(DetailsPopupHandlersTest, ControlClickOnALinkThatAsksFirstAnsweredNo)
{
    QWidget other;
    other.resize(200, 200);
    other.show();
    QList<QUrl> opened;
    const TUrlOpener previousOpener = SetUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    const QString file = home.path("notes.txt");
    struct Case
    {
        const char* name;
        QString href;
    };
    const QList<Case> cases = {
        {"a file path", file},
        {"javascript:", "javascript:void(0)"},
        {"data:", "data:text/plain,hi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageAnswerer boxes;
        boxes.Answer(mrNo);
        QTextDocument doc;
        doc.setHtml("<p><a href=\"" + c.href.toHtmlEscaped() + "\">a link that asks first</a></p>");
        QPointer<TRecordPreviewFrm> popup = open(WriteNoteStream(doc));
        ASSERT_TRUE(popup);
        const QWidget* const shownPopup = popup.data(); // only compared: the popup closes after the answer
        QTextBrowser* viewer = popup->noteEdit;
        const QPoint onLink = viewer->cursorRect(QTextCursor(viewer->document())).center() + QPoint(8, 0);
        ASSERT_FALSE(viewer->anchorAt(onLink).isEmpty());

        bool aliveWhileAsked = false, openWhileAsked = false;
        boxes.WhileNextShown([&](const MessageAnswerer::Record&) {
            takeActivationAway(popup, other);
            aliveWhileAsked = !popup.isNull();
            openWhileAsked = popup && popup->isVisible();
        });
        QTest::mouseClick(viewer->viewport(), Qt::LeftButton, Qt::ControlModifier, onLink);
        settle();
        ASSERT_EQ(boxes.Shown().size(), 1);
        const MessageAnswerer::Record& asked = boxes.Shown().first();
        EXPECT_TRUE(asked.text.startsWith("Do you want to open \"")) << asked.text.toStdString();
        EXPECT_TRUE(asked.text.contains(c.href)) << asked.text.toStdString();
        EXPECT_EQ(asked.buttons, mbYesNo);
        EXPECT_EQ(asked.result, mrNo);
        EXPECT_EQ(asked.owner, shownPopup) << "the question belongs to the popup";
        EXPECT_TRUE(asked.staysOnTop);
        EXPECT_TRUE(aliveWhileAsked);
        EXPECT_TRUE(openWhileAsked);
        EXPECT_TRUE(opened.isEmpty());
        // The close asked for under the question came once it was answered.
        other.activateWindow();
        settle();
        EXPECT_TRUE(popup.isNull());
        EXPECT_EQ(RecordPreviewFrm, nullptr);
        // The Ctrl of the test's click is let go.
        QTest::mouseClick(&other, Qt::LeftButton);
    }
    SetUrlOpener(previousOpener);
}

// The real question over the popup, shown without the activation while
// another window of the program is the active one: it belongs to the popup
// and stays on top with it, so it can never open under the popup. While it is
// up, Ctrl let go and the activation going elsewhere leave both open.
TEST_F(DetailsPopupHandlersTest, TheRealQuestionOfALinkStaysOnTopOfThePopupWithAnotherWindowActive)
{
    QWidget other;
    other.resize(200, 200);
    other.show();
    other.activateWindow();
    QList<QUrl> opened;
    const TUrlOpener previousOpener = SetUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    QTextDocument doc;
    doc.setHtml("<p><a href=\"" + home.path("notes.txt").toHtmlEscaped() + "\">a file</a></p>");
    ShowEntryDescriptionPreview(calendar.AddEntry(WriteNoteStream(doc)), QPoint(10, 10), 400);
    QPointer<TRecordPreviewFrm> popup = RecordPreviewFrm;
    ASSERT_TRUE(popup);
    ASSERT_FALSE(popup->isActiveWindow());
    QTextBrowser* viewer = popup->noteEdit;
    const QPoint onLink = viewer->cursorRect(QTextCursor(viewer->document())).center() + QPoint(8, 0);
    ASSERT_FALSE(viewer->anchorAt(onLink).isEmpty());

    bool seen = false, ownedByPopup = false, onTop = false, bothOpen = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        watch.stop();
        seen = true;
        ownedByPopup = box->parentWidget() && box->parentWidget()->window() == popup.data();
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
        QApplication::sendEvent(popup, &release);
        takeActivationAway(popup, other);
        bothOpen = popup && popup->isVisible() && box->isVisible();
        box->button(QMessageBox::No)->click();
    });
    watch.start();
    QTest::mouseClick(viewer->viewport(), Qt::LeftButton, Qt::ControlModifier, onLink);
    for (int i = 0; i < 200 && !seen; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(10);
    }
    watch.stop();
    settle();
    EXPECT_TRUE(seen) << "the question was asked";
    EXPECT_TRUE(ownedByPopup);
    EXPECT_TRUE(onTop);
    EXPECT_TRUE(bothOpen);
    EXPECT_TRUE(opened.isEmpty()) << "answered No";
    // Answered, with the activation elsewhere, the popup may go as it always does.
    QTest::mouseClick(&other, Qt::LeftButton);
    settle();
    EXPECT_TRUE(popup.isNull());
    SetUrlOpener(previousOpener);
}

} // namespace
