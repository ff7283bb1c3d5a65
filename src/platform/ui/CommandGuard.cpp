#include "platform/ui/CommandGuard.h"

#include "platform/registry/RegistryError.h"

#include <QActionGroup>
#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace {

// Remembers whether a command's checked state changed during the activation
// now running: QAction::trigger switches a checkable command (and the group
// switches its partner off) before any handler runs, so a refused activation
// has to switch back what it changed, and only that.
class TCheckedMemory : public QObject
{
public:
    explicit TCheckedMemory(QAction* command) : QObject(command)
    {
        connect(command, &QAction::toggled, this, [this] {
            switched = true;
            // A change made by the program outside an activation is forgotten
            // once control is back in the event loop. (One made in the same
            // pass just before an activation cannot be told from the
            // activation's own; activations come in events of their own.)
            QTimer::singleShot(0, this, [this] { switched = false; });
        });
    }
    bool switched = false;
    QMetaObject::Connection end;
};

TCheckedMemory* MemoryOf(QAction* command)
{
    return command ? command->findChild<TCheckedMemory*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool Switched(QAction* command)
{
    const TCheckedMemory* memory = MemoryOf(command);
    return memory && memory->switched;
}

void Forget(QAction* command)
{
    if (TCheckedMemory* memory = MemoryOf(command)) memory->switched = false;
}

void SwitchBack(QAction* command, bool checked)
{
    if (!command->isCheckable() || command->isChecked() != checked || !Switched(command)) return;
    // In an exclusive group the member the activation switched off comes back
    // on; the group then switches this one off.
    QAction* previous = nullptr;
    QActionGroup* group = command->actionGroup();
    if (checked && group && group->exclusionPolicy() != QActionGroup::ExclusionPolicy::None) {
        for (QAction* member : group->actions())
            if (member != command && !member->isChecked() && Switched(member)) previous = member;
    }
    if (previous) previous->setChecked(true);
    else command->setChecked(!checked);
    Forget(command);
    if (previous) Forget(previous);
}

bool PartOf(const QWidget* window, const QWidget* modal)
{
    for (const QWidget* w = window; w; w = w->parentWidget())
        if (w == modal) return true;
    return false;
}

} // namespace

QWidget* BlockingModalWindow(const QWidget* window)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !window) return modal;
    window = window->window();
    // A popup menu belongs to the window that opened it.
    while (window->windowType() == Qt::Popup && window->parentWidget()) window = window->parentWidget()->window();
    if (modal->windowModality() == Qt::WindowModal) {
        // A window-modal window blocks only the windows it stands over.
        for (const QWidget* owner = modal->parentWidget(); owner; owner = owner->parentWidget())
            if (owner->window() == window) return modal;
        return nullptr;
    }
    return PartOf(window, modal) ? nullptr : modal;
}

QWidget* ModalWindowInside(const QWidget* window)
{
    QWidget* modal = QApplication::activeModalWidget();
    return modal && window && modal != window && PartOf(modal, window) ? modal : nullptr;
}

bool RaiseIfShown(QWidget* window)
{
    if (!window || !window->isVisible()) return false;
    if (window->isMinimized()) window->showNormal();
    window->raise();
    window->activateWindow();
    return true;
}

bool RefuseBlockedCommand(const QWidget* window, QAction* command, bool checked)
{
    QWidget* modal = BlockingModalWindow(window);
    if (!modal) return false;
    if (command) SwitchBack(command, checked);
    RaiseIfShown(modal);
    return true;
}

namespace commandguard {

void Track(QAction* command)
{
    if (command && !MemoryOf(command)) new TCheckedMemory(command);
}

QMetaObject::Connection EndOfActivation(QAction* command)
{
    TCheckedMemory* memory = MemoryOf(command);
    if (!memory) return {};
    // Kept the last handler of the command, so that it runs after every
    // guarded one of the same activation.
    QObject::disconnect(memory->end);
    memory->end = QObject::connect(command, &QAction::triggered, memory, [memory] { memory->switched = false; });
    return memory->end;
}

namespace {
int g_runningCommands = 0;
} // namespace

TRunningCommand::TRunningCommand()
{
    if (g_runningCommands++ == 0) BeginRegistryReportRound();
}

TRunningCommand::~TRunningCommand() { --g_runningCommands; }

} // namespace commandguard
