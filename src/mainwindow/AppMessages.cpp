#include "mainwindow/AppMessages.h"

#include "platform/shell/WatchedPrograms.h"
#include "store/OpenEntryEditors.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

namespace {
TGridEditQueue* g_queue = nullptr;
std::function<void()> g_ender;
bool g_endRequested = false;
} // namespace

void EndProgram()
{
    // The browser, mail program or help page the user opened stays open; its
    // opener no longer reports to a program that is ending.
    LetWatchedProgramsGo();
    if (g_ender) {
        g_ender();
        return;
    }
    // Leaves the event loop directly; quit() would first close every window,
    // running the close handler again.
    g_endRequested = true;
    QCoreApplication::exit(0);
}

bool ProgramEndRequested() { return g_endRequested; }
void ResetProgramEndRequest() { g_endRequested = false; }

void SetProgramEnderForTesting(std::function<void()> ender) { g_ender = std::move(ender); }

TGridEditQueue::TGridEditQueue(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<TEditAppGridValues>();
    if (!g_queue) g_queue = this;
}

TGridEditQueue::~TGridEditQueue()
{
    if (g_queue == this) g_queue = nullptr;
}

TGridEditQueue* GridEditQueue() { return g_queue; }

void TGridEditQueue::ApplyGridEdit(int wParam, const TEditAppGridValues& values)
{
    ++m_received;
    // The message is taken whatever its parameter; only 1 carries an edit.
    if (wParam != ApplyGridEditParam) return;
    if (Applier) Applier(values);
}

void PostGridEdit(int wParam, const TEditAppGridValues& values)
{
    TGridEditQueue* queue = GridEditQueue();
    if (!queue) return;
    // A copy travels with the call; the poster keeps nothing.
    QMetaObject::invokeMethod(
        queue, [queue = QPointer<TGridEditQueue>(queue), wParam, values] {
            if (queue) queue->ApplyGridEdit(wParam, values);
        },
        Qt::QueuedConnection);
}

bool SettleOpenEditorsBeforeExit(TOpenEditors& editors, TExitRequest request)
{
    // A copy of the list: saving or closing an editor may change it.
    for (IOpenEntryEditor* editor : editors.Editors()) {
        if (!editors.Contains(editor) || !editor->HasUnsavedChanges()) continue;
        if (request == TExitRequest::Message) {
            editor->BringToFront();
            if (!editor->AskToSaveChanges()) return false;
        } else {
            editor->SaveChanges();
        }
    }
    return true;
}
