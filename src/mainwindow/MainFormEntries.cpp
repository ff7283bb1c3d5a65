// The main window's entry operations: the entry commands' keys,
// the grid edits that arrive through the application's queue, the day popup
// and the go-to-date dialog. The commands themselves: EntryOperations.cpp.
#include "mainwindow/MainForm.h"

#include "app/language/LocalizationFunctions.h"
#include "entries/GoToDateForm.h"
#include "mainwindow/AppMessages.h"
#include "mainwindow/DayPopup.h"
#include "mainwindow/EntryOperations.h"
#include "mainwindow/GridEdits.h"
#include "platform/ui/MessageBox.h"
#include "store/CalendarRows.h"

#include <QAction>

namespace {

// The captions come from the main window's text table (MainWindowTexts.cpp).
struct TEntryCommandKey
{
    QAction* TMainFrm::*action;
    QKeySequence shortcut;
};

} // namespace

void TMainFrm::CreateEntryOperations()
{
    const TEntryCommandKey commands[] = {
        {&TMainFrm::newAction, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {&TMainFrm::editAction, QKeySequence(Qt::CTRL | Qt::Key_Return)},
        {&TMainFrm::deleteAction, QKeySequence(Qt::CTRL | Qt::Key_D)},
        {&TMainFrm::cutAction, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_X)},
        {&TMainFrm::copyAction, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_C)},
        {&TMainFrm::pasteAction, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_V)},
        {&TMainFrm::markCompletedAction, QKeySequence()},
    };
    for (const TEntryCommandKey& c : commands) {
        QAction* action = this->*c.action;
        if (!c.shortcut.isEmpty()) {
            action->setShortcut(c.shortcut);
            action->setShortcutContext(Qt::WindowShortcut);
            addAction(action); // the keys work wherever the focus is in the window
        }
    }
    // New is disabled only while the calendar is read-only (ApplyCalendarAccess).
    newAction->setEnabled(true);
    m_entryOperations = std::make_unique<TEntryOperations>(*this);
    // In-grid edits arrive through the application's queue.
    if (GridEdits && !GridEdits->Applier)
        GridEdits->Applier = [this](const TEditAppGridValues& edit) {
            if (calendarrows::RefuseChangeWhenReadOnly()) return;
            m_entryOperations->GridEdits().Apply(edit);
        };
}

void TMainFrm::ShowDayEntriesList(int column, int row, TDateTime day)
{
    m_entryOperations->ShowDayEntriesList(column, row, day);
}

void TMainFrm::ShowGoToDateDialog(int target) { ShowGoToDate(target, this, this); }

void TMainFrm::ApplyCalendarAccess()
{
    m_calendarReadOnly = calendarrows::CalendarReadOnly();
    setWindowTitle(m_calendarReadOnly ? ProductName + u' ' + Translate(TText::ReadOnlyTitleMark) : ProductName);
    for (QAction* a : {newAction, importAction})
        if (a) a->setEnabled(!m_calendarReadOnly);
    SetRecordCommandsEnabled(m_recordCommandsWanted);
    SetPasteEnabled(m_pasteWanted);
    if (EntriesListFrm) EntriesListFrm->SetRecordCommandsEnabled(EntriesListFrm->editAction->isEnabled());
}
