// The main window's entry operations: the entry commands' captions and keys,
// the grid edits that arrive through the application's queue, the day popup
// and the go-to-date dialog. The commands themselves: EntryOperations.cpp.
#include "mainwindow/MainForm.h"

#include "app/language/Localization_functions.h"
#include "entries/GoToDateForm.h"
#include "mainwindow/AppMessages.h"
#include "mainwindow/EntryOperations.h"
#include "mainwindow/GridEdits.h"

#include <QAction>

namespace {

struct TEntryCommandText
{
    QAction* TMainFrm::*action;
    const char* key;     // section "Toolbars"
    const char* caption; // English, with its accelerator
    QKeySequence shortcut;
};

} // namespace

void TMainFrm::CreateEntryOperations()
{
    const TEntryCommandText commands[] = {
        {&TMainFrm::dxBarButtonNew, "New", "&New", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {&TMainFrm::dxBarButtonEdit, "Edit", "&Edit", QKeySequence(Qt::CTRL | Qt::Key_Return)},
        {&TMainFrm::dxBarButtonDelete, "Delete", "&Delete", QKeySequence(Qt::CTRL | Qt::Key_D)},
        {&TMainFrm::dxBarButtonRCut, "Cut", "&Cut", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_X)},
        {&TMainFrm::dxBarButtonRCopy, "Copy", "C&opy", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_C)},
        {&TMainFrm::dxBarButtonRPaste, "Paste", "&Paste", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_V)},
        {&TMainFrm::dxBarButtonMarkCompleted, "Mark as Completed", "&Mark as Completed", QKeySequence()},
    };
    for (const TEntryCommandText& c : commands) {
        QAction* action = this->*c.action;
        if (action->text().isEmpty())
            action->setText(Translate(QStringLiteral("Toolbars"), QString::fromLatin1(c.key),
                                      QString::fromLatin1(c.caption)));
        if (!c.shortcut.isEmpty()) {
            action->setShortcut(c.shortcut);
            action->setShortcutContext(Qt::WindowShortcut);
            addAction(action); // the keys work wherever the focus is in the window
        }
    }
    // New is never disabled.
    dxBarButtonNew->setEnabled(true);
    m_entryOperations = std::make_unique<TEntryOperations>(*this);
    // In-grid edits arrive through the application's queue.
    if (GridEdits && !GridEdits->Applier)
        GridEdits->Applier = [this](const TEditAppGridValues& edit) { m_entryOperations->GridEdits().Apply(edit); };
}

void TMainFrm::ShowDayEntriesList(int column, int row, TDateTime day)
{
    m_entryOperations->ShowDayEntriesList(column, row, day);
}

void TMainFrm::ShowGoToDateDialog(int target) { ShowGoToDate(target, this, this); }
