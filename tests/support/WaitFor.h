#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace testsupport {

// Handles events until done() holds or a generous deadline passes (it tells a
// hang from a slow start; it times nothing). done() is not asked again once it
// has held: some of them act (press a key, send a request) before they check.
template <typename Done>
bool WaitFor(Done&& done, int milliseconds = 30000, int pauseMilliseconds = 10)
{
    const QDeadlineTimer deadline(milliseconds);
    for (;;) {
        if (done()) return true;
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(pauseMilliseconds);
    }
}

} // namespace testsupport
