/*
 * Connects a pointer source to Qt: run opens it and hands it a handler, and each record updates
 * atomics that other threads poll. Left-button releases also go to the receiver's event queue. An
 * error from opening or running ends in fail.
 */
#include "platform/desktop/HookThread.h"

#include <QCoreApplication>

namespace {
std::atomic<int> g_alive{0};
}

QEvent::Type DesktopClickEvent::EventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

TMyThread::TMyThread(QObject* receiver, MouseRecordConfig config, QObject* parent)
    : QThread(parent), m_receiver(receiver), m_source(std::move(config))
{
    ++g_alive;
}

TMyThread::~TMyThread()
{
    // Must precede member destruction, since run uses m_source and the atomics.
    Stop();
    --g_alive;
}

int TMyThread::AliveCount() { return g_alive.load(); }

void TMyThread::Stop()
{
    m_source.Stop();
    wait();
    // Closed only after wait, when run can no longer be using the source.
    m_source.Close();
}

QString TMyThread::FailureReason() const
{
    // The acquire load pairs with fail's release store, so the string is complete before it is
    // read.
    return HookFailed() ? m_failureReason : QString();
}

void TMyThread::run()
{
    QString error;
    if (!m_source.Open(&error)) {
        fail(error);
        return;
    }
    const MouseRecordSource::Handler handler = [this](const PointerRecord& event) { record(event); };
    if (!m_source.Run(handler, &error)) fail(error);
}

void TMyThread::record(const PointerRecord& event)
{
    m_lastMoveX.store(event.rootX, std::memory_order_relaxed);
    m_lastMoveY.store(event.rootY, std::memory_order_relaxed);
    m_lastMoveServerTime.store(event.time, std::memory_order_relaxed);
    m_lastMoveTime.store(Now().ms(), std::memory_order_relaxed);
    // Stored last with release: a reader that sees true also sees the first event's values.
    m_hasReported.store(true, std::memory_order_release);
    if (event.kind == PointerRecord::Kind::Release && event.button == 1 && m_receiver)
        QCoreApplication::postEvent(m_receiver, new DesktopClickEvent(event.rootX, event.rootY, event.time));
}

void TMyThread::fail(const QString& reason)
{
    m_failureReason = reason;
    m_failed.store(true, std::memory_order_release);
    Q_EMIT Failed(reason);
}
