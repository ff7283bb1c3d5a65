#pragma once
// The mouse-hook thread: watches the pointer of the whole X display (through
// RECORD, see MouseRecordSource), keeps where and when it last moved for the
// main window's watchdog, and posts one DesktopClickEvent to the receiver for
// each release of the left button. Whether that click landed on the desktop
// is for the receiver to decide.
//
// Created idle, started with start(); Stop (or the destructor) ends it from
// the owning thread. A thread that stopped is not started again: the owner
// replaces it with a new one. The receiver must outlive the thread.
#include "platform/core/TDateTime.h"
#include "platform/desktop/MouseRecordSource.h"

#include <QEvent>
#include <QString>
#include <QThread>

#include <atomic>

// One left-button release: root-window position and the X server's time
// stamp of the release. Posted to the receiver, which Qt deletes after
// delivery (also when the receiver goes away first).
class DesktopClickEvent : public QEvent
{
public:
    DesktopClickEvent(int x, int y, quint32 time) : QEvent(EventType()), m_x(x), m_y(y), m_time(time) {}
    static QEvent::Type EventType(); // registered once per process

    int X() const { return m_x; }
    int Y() const { return m_y; }
    quint32 Time() const { return m_time; }

private:
    int m_x;
    int m_y;
    quint32 m_time;
};

class TMyThread : public QThread
{
    Q_OBJECT
public:
    explicit TMyThread(QObject* receiver, MouseRecordConfig config = {}, QObject* parent = nullptr);
    ~TMyThread() override; // stops the thread

    // Ends recording and waits for the thread. Call from the owning thread;
    // safe before start() and more than once.
    void Stop();

    // Read from any thread while the hook runs: a hint, each value on its own.
    int LastMoveX() const { return m_lastMoveX.load(std::memory_order_relaxed); } // -1 until the first event
    int LastMoveY() const { return m_lastMoveY.load(std::memory_order_relaxed); }
    // Local wall-clock time (the program's clock) of the last event; 0 until the first.
    TDateTime LastMoveTime() const { return TDateTime::FromMs(m_lastMoveTime.load(std::memory_order_relaxed)); }
    // The X server's time stamp of the last event; compare with ServerTimeDiff.
    quint32 LastMoveServerTime() const { return m_lastMoveServerTime.load(std::memory_order_relaxed); }
    bool HasReported() const { return m_hasReported.load(std::memory_order_acquire); }

    // True while the server streams pointer events to this thread.
    bool IsRecording() const { return m_source.IsRecording(); }
    // Set when the hook could not be set up (no display, no RECORD extension);
    // the thread has ended then. FailureReason says why.
    bool HookFailed() const { return m_failed.load(std::memory_order_acquire); }
    QString FailureReason() const; // empty unless HookFailed

    // Threads of this class alive in the process.
    static int AliveCount();

Q_SIGNALS:
    // Emitted on the hook thread once, when setting up or recording failed.
    void Failed(const QString& reason);

protected:
    void run() override;

private:
    void record(const PointerRecord& event);
    void fail(const QString& reason);

    QObject* m_receiver;
    MouseRecordSource m_source;
    std::atomic<int> m_lastMoveX{-1};
    std::atomic<int> m_lastMoveY{-1};
    std::atomic<qint64> m_lastMoveTime{0};
    std::atomic<quint32> m_lastMoveServerTime{0};
    std::atomic<bool> m_hasReported{false};
    std::atomic<bool> m_failed{false};
    QString m_failureReason; // written once before m_failed is set
};
