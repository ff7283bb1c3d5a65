#pragma once
// Commands of a window that an open modal window blocks. The mouse and the
// keyboard cannot reach them, but a screen reader's "activate" through the
// accessibility tree can: running one would re-enter a window whose nested
// event loop is still running (a second exec of the same dialog, a window
// closed under its own dialog). Every command is connected through OnCommand,
// which refuses such a command and brings the modal window forward instead.
#include <QAction>
#include <QObject>
#include <QWidget>

#include <functional>
#include <type_traits>
#include <utility>

// The open modal window that blocks `window`, or null: an application-modal
// window that `window` is not part of, or a window-modal one over it. A null
// window belongs to no window and is blocked by any modal window.
QWidget* BlockingModalWindow(const QWidget* window);

// True when a command of `window` must not run now. The blocking window is
// then raised and activated, and a checkable `command` that the activation
// switched (with its exclusive group) is switched back.
bool RefuseBlockedCommand(const QWidget* window, QAction* command, bool checked);

// The open modal window that runs inside `window` (a dialog it owns, in its
// nested event loop), or null. Closing `window` now would destroy it under its
// own event loop.
QWidget* ModalWindowInside(const QWidget* window);

// A window already shown (its nested event loop still running when a second
// request for it arrives) is brought forward; true then, and the caller must
// not run it again.
bool RaiseIfShown(QWidget* window);

namespace commandguard {
// Makes the command's checked state restorable after a refusal (once per command).
void Track(QAction* command);
// Called after the handlers of one activation have run.
QMetaObject::Connection EndOfActivation(QAction* command);

// Held while a command's handler runs. The outermost one is one command of
// the user (a command that runs another from inside stays one command): a
// settings file that cannot be saved is told again, once, in each.
class TRunningCommand
{
public:
    TRunningCommand();
    ~TRunningCommand();
    TRunningCommand(const TRunningCommand&) = delete;
    TRunningCommand& operator=(const TRunningCommand&) = delete;
};
} // namespace commandguard

// Connects `handler` (callable with no argument or with the checked state) to
// the command's triggered signal; it runs only while `window()` is not blocked
// by a modal window. `context` ends the connection like connect's receiver.
template <typename Handler>
QMetaObject::Connection OnCommand(QAction* command, const QObject* context, std::function<QWidget*()> window,
                                  Handler handler, Qt::ConnectionType type = Qt::AutoConnection)
{
    commandguard::Track(command);
    auto connection = QObject::connect(
        command, &QAction::triggered, context,
        [command, window = std::move(window), handler = std::move(handler)](bool checked) mutable {
            if (RefuseBlockedCommand(window ? window() : nullptr, command, checked)) return;
            const commandguard::TRunningCommand running;
            if constexpr (std::is_invocable_v<Handler&, bool>) handler(checked);
            else handler();
        },
        type);
    commandguard::EndOfActivation(command);
    return connection;
}

// The usual case: the command belongs to the window of `owner`.
template <typename Handler>
QMetaObject::Connection OnCommand(QAction* command, QWidget* owner, Handler handler,
                                  Qt::ConnectionType type = Qt::AutoConnection)
{
    return OnCommand(command, owner, [owner] { return owner->window(); }, std::move(handler), type);
}
