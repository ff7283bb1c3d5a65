/*
 * Turns mouse clicks recorded by a hook thread into desktop click calls, and keeps that thread
 * working. The thread is given this receiver and posts click events to it; event() hands them on,
 * clicks off the desktop are dropped, and the rest go out as single or double clicks. Meanwhile a
 * timer compares what the thread last reported with the real cursor and restarts the hook or
 * reports failure as the watchdog rule decides. The thread must end before the receiver does.
 */
#include "desktop/DesktopClickReceiver.h"

#include "app/language/LocalizationFunctions.h"
#include "app/frame/ModalActive.h"
#include "platform/ui/MessageBox.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QStyleHints>

#include <utility>

TMyThread* MouseHookThread = nullptr;
TDesktopClickReceiver* DesktopClickReceiver = nullptr;

TDesktopClickReceiver::TDesktopClickReceiver(QObject* parent, MouseRecordConfig hookConfig)
    : QObject(parent), m_global(DesktopClickReceiver, this), m_hookConfig(std::move(hookConfig))
{
    HookWatchdogTimer.setInterval(HookWatchdogIntervalMs);
    connect(&HookWatchdogTimer, &QTimer::timeout, this, &TDesktopClickReceiver::checkMouseHook);
}

TDesktopClickReceiver::~TDesktopClickReceiver()
{
    HookWatchdogTimer.stop();
    // The thread posts to this object: it must end first.
    StopMouseHook();
}

void TDesktopClickReceiver::StartMouseHook()
{
    // The test is on the shared pointer, not on m_thread, so a hook thread started by another
    // receiver also makes this a no-op.
    if (MouseHookThread) return;
    m_thread = new TMyThread(this, m_hookConfig);
    MouseHookThread = m_thread;
    m_thread->start(QThread::NormalPriority);
}

void TDesktopClickReceiver::StopMouseHook()
{
    if (!m_thread) return;
    // Stopping waits for the thread, so nothing of it outlives this call and
    // a newer thread's pointer is never touched.
    if (MouseHookThread == m_thread) MouseHookThread = nullptr;
    delete std::exchange(m_thread, nullptr);
}

void TDesktopClickReceiver::RestartMouseHook()
{
    StopMouseHook();
    StartMouseHook();
}

void TDesktopClickReceiver::SwitchOnHookWatchdog()
{
    // Once a failure has been reported the watchdog is disarmed, and this call no longer starts
    // the timer.
    if (HookWatchdogArmed) HookWatchdogTimer.start();
}

void TDesktopClickReceiver::checkMouseHook()
{
    if (!HookWatchdogArmed) return;
    THookWatchdogInput in;
    if (MouseHookThread) {
        // Copied into the receiver's own field because a restart deletes the thread; the failure
        // stays known afterwards.
        if (MouseHookThread->HookFailed()) HookFailed = true;
        in.HasReported = MouseHookThread->HasReported();
        in.LastMoveX = MouseHookThread->LastMoveX();
        in.LastMoveY = MouseHookThread->LastMoveY();
        in.LastMoveTime = MouseHookThread->LastMoveTime();
        in.Cursor = QCursor::pos();
        in.Now = Now();
    }
    in.HookFailed = HookFailed;
    const THookWatchdogAction action = HookWatchdogRule(in);
    if (action.RestartHook) RestartMouseHook();
    if (action.ReportFailure) {
        // Disarm and stop before the message box: its event loop keeps timers running, so a later
        // tick could open a second box.
        HookWatchdogArmed = false;
        HookWatchdogTimer.stop();
        GuardedModal modal;
        ShowMessage(MessageText(TText::CannotMonitorMouse));
    }
}

void TDesktopClickReceiver::HandleDesktopClickMessage(const DesktopClickEvent& click)
{
    // Releases over other windows are not recorded, so they do not break a
    // pair made on the desktop around them.
    if (!IsDesktopClickAt(click.X(), click.Y())) return;
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const bool isDouble = LastClick.Record(click.X(), click.Y(), click.Time(), interval);
    // The single click goes out at once, without waiting for a possible second: two quick clicks
    // give false, false, true.
    DesktopClick(false, click.X(), click.Y());
    if (isDouble) DesktopClick(true, click.X(), click.Y());
}

bool TDesktopClickReceiver::event(QEvent* event)
{
    if (event->type() == DesktopClickEvent::EventType()) {
        HandleDesktopClickMessage(*static_cast<DesktopClickEvent*>(event));
        return true;
    }
    return QObject::event(event);
}

TDesktopClickReceiver* EnsureDesktopClickReceiver(QObject* owner)
{
    // An existing receiver keeps its parent; owner counts only on creation.
    if (DesktopClickReceiver) return DesktopClickReceiver;
    return new TDesktopClickReceiver(owner ? owner : QCoreApplication::instance());
}
