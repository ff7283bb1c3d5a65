// Modal windows of a first start, opened through the accessibility bus as a
// screen reader does and closed every way a user or a driving tool closes
// them: afterwards no modal window is counted and a command opens its window.
// The program runs in this process on an X server of its own with openbox
// (tests/support/on-openbox-screen), so that a key held down there reaches no
// other test, and with the AT-SPI bus (tests/support/with-accessibility-bus).
#include "app/frame/ModalActive.h"
#include "entries/AppointmentsForm.h"
#include "entries/EntryEditorService.h"
#include "mainwindow/MainForm.h"
#include "options/OptionsForm.h"
#include "options/TipOfTheDayForm.h"
#include "platform/ui/MessageBox.h"
#include "program/InProcessProgram.h"
#include "program/Startup.h"
#include "program/x11/KeyboardDriver.h"
#include "support/AtSpiClient.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

namespace {

using programtest::ScopedRuntimeDir;
using testsupport::AtSpiClient;

// Every Escape press that reaches a window of the program from the X server
// (made after the program's own filters, it sees each press before them).
class EscapeCounter : public QObject
{
public:
    EscapeCounter() { qApp->installEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWindowType() &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            ++presses;
        return false;
    }
};

bool shownOnScreen(const QWidget* window)
{
    return window && window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed();
}

// The ways a modal window goes.
enum class TClosing { Escape, EscapeReleaseLost, CloseRequest, Cancel, ClosedByAnother };

const char* nameOf(TClosing way)
{
    switch (way) {
    case TClosing::Escape: return "Escape";
    case TClosing::EscapeReleaseLost: return "Escape whose release is lost";
    case TClosing::CloseRequest: return "close request";
    case TClosing::Cancel: return "Cancel";
    case TClosing::ClosedByAnother: return "closed by another window";
    }
    return "";
}

class ModalSequence : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set here, whatever the server had: a held key repeats soon and often.
        x11driver::ReleaseEscape();
        x11driver::SetKeyRepeat(150, 30);
        // A fresh program folder: the start is a first start.
        qputenv("MORVANTA_HOME", home.path(QStringLiteral("Morvanta")).toUtf8());

        // The first-run options and the tip of the day are closed by their
        // windows' close requests as soon as they are on the screen.
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [this] {
            if (shownOnScreen(OptionsFrm) && !optionsAsked) {
                optionsAsked = true;
                x11driver::SendCloseRequest(OptionsFrm->winId());
            }
            if (shownOnScreen(TipOfTheDayFrm) && !tipAsked) {
                tipAsked = true;
                x11driver::SendCloseRequest(TipOfTheDayFrm->winId());
            }
        });
        closer.start();
        ASSERT_EQ(StartProgram({QStringLiteral("morvanta")}).outcome, StartupOutcome::Run);
        started = true;
        escapes = std::make_unique<EscapeCounter>();
        ASSERT_TRUE(QTest::qWaitFor([this] { return tipAsked && !TipOfTheDayFrm; }, 30000));
        closer.stop();
        ASSERT_TRUE(optionsAsked) << "the first-run options came";
        ASSERT_FALSE(OptionsFrm->isVisible());
        // From here on a box would wait for nobody: it is answered and told.
        answers = std::make_unique<MessageAnswerer>();
        ASSERT_TRUE(QTest::qWaitForWindowActive(MainFrm));
        ASSERT_TRUE(atspi.Ready()) << atspi.Error().toStdString();
        const QString bar = AtSpiClient::PathOf(MainFrm->menuBar());
        for (const QStringList& item : {QStringList{"File", "Backup..."}, QStringList{"File", "Restore..."},
                                        QStringList{"File", "Export..."}, QStringList{"Go", "Go To Date..."},
                                        QStringList{"Records", "New"}}) {
            const QString path = atspi.Find(bar, item);
            ASSERT_FALSE(path.isEmpty()) << item.join('/').toStdString();
            items.insert(item.last(), path);
        }
    }

    void TearDown() override
    {
        x11driver::ReleaseEscape();
        if (started) ShutDownProgram();
        SetModalActive(false);
        if (answers) EXPECT_EQ(programtest::shownTexts(*answers), QStringList());
        answers.reset();
        escapes.reset();
    }

    // No modal window is counted, by the program's rule or by Qt.
    static void ExpectNoModalWindow()
    {
        EXPECT_FALSE(ModalActive());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    // Waits until `count` more Escape repeats of the held key have reached the program.
    bool WaitForRepeats(int count)
    {
        const int until = escapes->presses + count;
        return QTest::qWaitFor([&] { return escapes->presses >= until; }, 20000);
    }

    // Activates the menu item through the bus; the modal window it opens
    // (its loop runs inside the activation) is handed to `close` once it is
    // on the screen. The window that came, or null.
    QPointer<QWidget> RunModal(const QString& item, const std::function<void(QWidget*)>& close)
    {
        QPointer<QWidget> came;
        bool busy = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (busy || came || !shownOnScreen(modal)) return;
            busy = true;
            came = modal;
            close(modal);
            busy = false;
        });
        poll.start();
        EXPECT_TRUE(atspi.DoAction(items.value(item), QStringLiteral("Press"), 60000)) << item.toStdString();
        poll.stop();
        EXPECT_FALSE(came.isNull() && came) << item.toStdString() << ": no modal window came";
        return came;
    }

    // Closes the modal window the way given and waits until it is gone.
    void Close(QWidget* window, TClosing way)
    {
        const QPointer<QWidget> guard = window;
        const quintptr id = window->winId();
        const auto gone = [&] { return !guard || !guard->isVisible(); };
        switch (way) {
        case TClosing::Escape:
        case TClosing::EscapeReleaseLost:
            // As xdotool sends a key to a window: through XTEST while the
            // window has the focus; the release the same way while it still
            // has it, else to that window alone.
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 10000));
            x11driver::PressEscape();
            if (way == TClosing::Escape) {
                x11driver::ReleaseEscape();
            } else {
                ASSERT_TRUE(QTest::qWaitFor(gone, 10000));
                x11driver::SendEscapeReleaseTo(id);
            }
            break;
        case TClosing::CloseRequest: x11driver::SendCloseRequest(id); break;
        case TClosing::Cancel: {
            QPushButton* cancel = nullptr;
            for (QPushButton* button : window->findChildren<QPushButton*>())
                if (button->isVisible() && button->text().remove('&') == QLatin1String("Cancel")) cancel = button;
            ASSERT_NE(cancel, nullptr);
            QTest::mouseClick(cancel, Qt::LeftButton);
            break;
        }
        case TClosing::ClosedByAnother: window->close(); break;
        }
        if (QTest::qWaitFor(gone, 10000)) return;
        ADD_FAILURE() << nameOf(way) << " did not close the window";
        // Closed all the same, so that the activation ends and the run goes on.
        if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
    }

    // Records > New through the bus opens an entry window, which stays up
    // (while Escape is held, through `repeats` more of its repeats); closed again.
    void ExpectNewOpensItsWindow(int repeats = 0)
    {
        const QPointer<TAppointmentsFrm> before = EntryEditors().LastShown();
        ASSERT_TRUE(atspi.DoAction(items.value(QStringLiteral("New")), QStringLiteral("Press")));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return EntryEditors().LastShown() && EntryEditors().LastShown() != before; }, 10000))
            << "no entry window opened";
        const QPointer<TAppointmentsFrm> editor = EntryEditors().LastShown();
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownOnScreen(editor); }, 10000));
        if (repeats > 0) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(editor));
            EXPECT_TRUE(WaitForRepeats(repeats));
        }
        ASSERT_FALSE(editor.isNull());
        EXPECT_TRUE(editor->isVisible()) << "the entry window stays open";
        editor->close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !editor || !editor->isVisible(); }, 10000));
    }

    testsupport::ScopedTestHome home;
    ScopedRuntimeDir runtime;
    std::unique_ptr<MessageAnswerer> answers;
    AtSpiClient atspi;
    std::unique_ptr<EscapeCounter> escapes;
    QHash<QString, QString> items; // the menu items' paths on the bus, by label
    bool started = false, optionsAsked = false, tipAsked = false;
};

// As it was reported: after the first start's windows are closed by their
// close requests, File > Backup... is opened through the bus and closed by
// Escape sent to its window, twice; the second time the key's release goes
// to the closed window only, so the X server keeps Escape down and repeats
// it into every window that takes the focus. Records > New opens its window
// all the same, and so do Restore, Go To Date and Export.
TEST_F(ModalSequence, TheReportedSequenceLeavesEveryCommandOpeningItsWindow)
{
    ExpectNoModalWindow();
    for (TClosing way : {TClosing::Escape, TClosing::EscapeReleaseLost}) {
        SCOPED_TRACE(nameOf(way));
        const QPointer<QWidget> backup = RunModal(QStringLiteral("Backup..."), [&](QWidget* w) { Close(w, way); });
        EXPECT_TRUE(!backup || !backup->isVisible());
        ExpectNoModalWindow();
    }
    ASSERT_TRUE(x11driver::EscapeDown()) << "the X server holds Escape, as in the report";
    ExpectNoModalWindow();
    // The repeats reach the entry window once it has the focus.
    ExpectNewOpensItsWindow(3);

    // The other commands of the report, while the key is still held: each
    // window stays up through the repeats and closes by its Cancel.
    for (const char* item : {"Restore...", "Go To Date...", "Export..."}) {
        SCOPED_TRACE(item);
        RunModal(QString::fromLatin1(item), [&](QWidget* w) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
            EXPECT_TRUE(WaitForRepeats(3));
            EXPECT_TRUE(w->isVisible()) << "a repeat of a key pressed in another window closed it";
            Close(w, TClosing::Cancel);
        });
        ExpectNoModalWindow();
        ExpectNewOpensItsWindow(3);
    }
    x11driver::ReleaseEscape();
}

// Every way of closing each modal window of the report, with no key held.
TEST_F(ModalSequence, EveryWayOfClosingLeavesNoModalWindowBehind)
{
    for (const char* item : {"Backup...", "Restore...", "Go To Date...", "Export..."})
        for (TClosing way : {TClosing::Escape, TClosing::CloseRequest, TClosing::Cancel, TClosing::ClosedByAnother}) {
            SCOPED_TRACE(std::string(item) + ", " + nameOf(way));
            const QPointer<QWidget> window = RunModal(QString::fromLatin1(item), [&](QWidget* w) {
                EXPECT_TRUE(ModalActive()) << "counted while it is up";
                Close(w, way);
            });
            EXPECT_TRUE(!window || !window->isVisible());
            ExpectNoModalWindow();
            ExpectNewOpensItsWindow();
            if (HasFatalFailure()) return;
        }
}

} // namespace
