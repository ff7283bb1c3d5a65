#pragma once
// Every message box of the program goes through ShowMessage, so tests can see
// and answer it: while a MessageAnswerer is installed no real box appears.
// Tests that run the program as its own process set MORVANTA_TEST_MESSAGE_LOG
// to a file instead: each box's text is appended there and the box is answered
// with its default button as soon as it is up.
#include <QList>
#include <functional>
#include <QString>

class QWidget;

inline const QString ProductName = QStringLiteral("Morvanta");

enum class TMsgIcon { None, Information, Warning, Error, Question };

// The button sets, with the classic numbering.
enum TMsgButtons : int {
    mbOK = 0,
    mbOKCancel = 1,
    mbAbortRetryIgnore = 2,
    mbYesNoCancel = 3,
    mbYesNo = 4,
    mbRetryCancel = 5,
};

// Results, with the classic numbering; mrNone also means "no default button given".
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

// True while a MessageAnswerer is installed or MORVANTA_TEST_MESSAGE_LOG is
// set: a window that the program opens
// by itself and that waits for the user (the options dialog of the first
// start) is then cancelled as soon as it is up, as the boxes are answered.
bool WindowsAnsweredAtOnceForTests();

// The results of a button set, in the order the buttons stand (OK Cancel,
// Abort Retry Ignore, Yes No Cancel, Yes No, Retry Cancel).
QList<int> ButtonResults(TMsgButtons buttons);

// The texts of the boxes' OK and Cancel buttons in the interface language
// (Qt's own translation of "OK" stays in Latin letters); empty: Qt's own. The
// language layer sets them when a language is loaded.
struct TMessageBoxTexts
{
    QString Ok, Cancel;
};
TMessageBoxTexts& MessageBoxTexts();

// Shows a box and returns the result of the button chosen. An empty caption
// means the product name. The box is application-modal and owned by parent, or
// by the active window when parent is null; over a window that stays on top it
// stays on top too. defaultButton (a result value of
// one of the box's buttons) is the button that Enter presses; otherwise the
// first button. Closing the box (Escape or the close button) gives Cancel when
// the box has it, else No, else OK; Abort/Retry/Ignore gives Abort.
int ShowMessage(const QString& text, const QString& caption = QString(), TMsgIcon icon = TMsgIcon::Warning,
                TMsgButtons buttons = mbOK, QWidget* parent = nullptr, int defaultButton = mrNone);

// Test hook. While one exists, ShowMessage records each box and returns the
// next queued answer; a box with no queued answer gets its default button and
// is counted as unanswered. Only one answerer may exist at a time: creating a
// second throws std::logic_error.
class MessageAnswerer
{
public:
    struct Record
    {
        QString text;
        QString caption; // as shown, so the product name when none was given
        TMsgIcon icon = TMsgIcon::None;
        TMsgButtons buttons = mbOK;
        int defaultButton = mrNone; // as given by the caller
        int result = mrNone;        // what ShowMessage returned
        bool answered = false;      // false when no queued answer was left
        const QWidget* owner = nullptr; // the window the box belongs to; null: none
        bool staysOnTop = false;    // the box stays above other windows
    };

    MessageAnswerer();
    ~MessageAnswerer();
    MessageAnswerer(const MessageAnswerer&) = delete;
    MessageAnswerer& operator=(const MessageAnswerer&) = delete;

    void Answer(int result);                  // queue one answer
    // Runs once, for the next box, before it is answered: what the user does
    // elsewhere while a real box would be up (another window taking the
    // activation, the events that follow).
    void WhileNextShown(std::function<void(const Record&)> action) { m_whileShown = std::move(action); }
    const QList<Record>& Shown() const { return m_shown; }
    int UnansweredCount() const;              // boxes that got their default
    qsizetype PendingAnswers() const { return m_answers.size(); } // queued, not yet used

    // The active answerer, or null. Used by ShowMessage.
    static MessageAnswerer* Active();
    int Take(const Record& box); // records the box and returns its answer

private:
    QList<int> m_answers;
    QList<Record> m_shown;
    std::function<void(const Record&)> m_whileShown;
};
