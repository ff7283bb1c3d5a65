#pragma once
// The main thread's side of the mouse hook: the object that receives the
// hook thread's DesktopClickEvent, keeps the last accepted click, owns the
// current hook thread (MouseHookThread) and runs the watchdog that replaces
// a hook that stopped reporting. One per program (DesktopClickReceiver),
// owned by the main window; destroying it ends the hook.
#include "app/frame/GlobalPointer.h"
#include "desktop/DesktopClicks.h"
#include "platform/desktop/HookThread.h"

#include <QObject>
#include <QTimer>

// The running hook thread, or null. Replaced only by its receiver.
extern TMyThread* MouseHookThread;

class TDesktopClickReceiver : public QObject
{
    Q_OBJECT
    TGlobalPointer<TDesktopClickReceiver> m_global; // first: set before anything else runs

public:
    // hookConfig: which display the hook threads watch (default: DISPLAY).
    explicit TDesktopClickReceiver(QObject* parent = nullptr, MouseRecordConfig hookConfig = {});
    ~TDesktopClickReceiver() override; // stops and deletes the hook thread it started

    // Creates and starts MouseHookThread unless one exists.
    void StartMouseHook();
    // Stops and deletes MouseHookThread (if this receiver started it).
    void StopMouseHook();
    // The old thread stopped and deleted, a new one started.
    void RestartMouseHook();

    // Starts the watchdog's one-second timer.
    void SwitchOnHookWatchdog();
    // One watchdog step (what the timer runs).
    void checkMouseHook();

    // One release reported by the hook: kept only over the desktop, then
    // handled as a single click and, when it completes a pair, as a double
    // click too.
    void HandleDesktopClickMessage(const DesktopClickEvent& click);

    TDesktopClickTracker LastClick;
    bool HookFailed = false;       // a hook thread reported a failure
    bool HookWatchdogArmed = true; // cleared once that failure was shown
    QTimer HookWatchdogTimer;

protected:
    bool event(QEvent* event) override;

private:
    MouseRecordConfig m_hookConfig;
    TMyThread* m_thread = nullptr; // what this receiver put into MouseHookThread
};

// Null until the receiver is created and again after it is destroyed.
extern TDesktopClickReceiver* DesktopClickReceiver;

// The program's receiver; created on first use, owned by owner (the
// application when owner is null).
TDesktopClickReceiver* EnsureDesktopClickReceiver(QObject* owner);
