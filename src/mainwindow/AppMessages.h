#pragma once
// The program-wide requests that reach the main window from outside the
// window that caused them: an in-grid edit applied after the grid's own
// change handler has returned, and the exit requests from outside (another
// process, SIGTERM, the end of the session), which never lose an entry
// editor's unsaved changes silently. Main thread only.
#include "platform/core/TDateTime.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class TOpenEditors;

// One in-grid edit, as the grid posts it. The entry travels by its ids (the
// grid may have reloaded its events by the time the edit is applied), never
// as a pointer.
struct TEditAppGridValues
{
    bool EditInNewRow = false; // made in the grid's new-item row
    bool CloseEditor = false;  // take over the in-place editor's value when closing it
    bool SaveChange = false;   // write the change to the entry
    // The entry: its database row as text and, for an occurrence, the index
    // in its series (-1 for a plain entry or a series).
    QString DatabaseID;
    int RecurrenceIndex = -1;
    bool TitleChanged = false;
    QString Title;
    bool DatesChanged = false;
    TDateTime Start, End;
    bool CompletionChanged = false;
    int Completion = 0;
    bool ReminderChanged = false;
    bool Reminder = false;
    bool PriorityChanged = false;
    int Priority = 0;
    bool CategoriesChanged = false;
    QStringList Categories;
};
Q_DECLARE_METATYPE(TEditAppGridValues)

// The message number the edit travels under, and the one parameter value
// that carries a record; any other value is swallowed.
constexpr int ApplyGridEditMessage = 1124;
constexpr int ApplyGridEditParam = 1;

// Queues an in-grid edit: it is applied once control is back in the event
// loop, after whatever posted it has returned. Without a receiver (no main
// window) the edit is dropped.
void PostGridEdit(int wParam, const TEditAppGridValues& values);

// Where queued edits arrive. The records grid fills the applier with what an
// edit does (close the in-place editor, post the pending row change, write
// the entry); until it does, an edit is only counted.
class TGridEditQueue : public QObject
{
    Q_OBJECT
public:
    explicit TGridEditQueue(QObject* parent = nullptr);
    ~TGridEditQueue() override;

    std::function<void(const TEditAppGridValues&)> Applier;
    int Received() const { return m_received; }

    Q_INVOKABLE void ApplyGridEdit(int wParam, const TEditAppGridValues& values);

private:
    int m_received = 0;
};
// The receiver of PostGridEdit; null when none exists.
TGridEditQueue* GridEditQueue();

// Tells the application to end: its event loop returns and the orderly
// shutdown runs. Tests replace it to see the request; an empty function goes
// back to the application's.
void EndProgram();
void SetProgramEnderForTesting(std::function<void()> ender);
// True once the application's own end has been asked for. An end asked for
// inside a modal window at start only leaves that window's loop, so the start
// checks this before the main loop begins. ResetProgramEndRequest is for a
// new start in the same process.
bool ProgramEndRequested();
void ResetProgramEndRequest();

// Who asks the program to end from outside.
enum class TExitRequest {
    Message,    // ExitProgramMessage from another process: editors with changes are asked
    Terminate,  // SIGTERM: nobody is there to answer; changes are saved as at log-off
    SessionEnd, // the desktop session ends: changes are saved per the Apply state
};

// Deals with the open editors that have unsaved changes before an exit from
// outside: asked (Message) or saved (Terminate, SessionEnd). Returns false
// when the user kept an editor open (Cancel): the program does not end.
bool SettleOpenEditorsBeforeExit(TOpenEditors& editors, TExitRequest request);
