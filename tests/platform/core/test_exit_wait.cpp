// The wait at the end of every test program and of the sanitizer builds of
// the program finds Qt's threads by their names: a Qt that named them
// otherwise would turn that wait into nothing. (The D-Bus thread's name is
// checked where a session bus runs, in test_wallpaper_sessions.)
#include "platform/core/ExitWait.h"

#include <QSemaphore>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

TEST(QtPooledThread, IsFoundByTheNameTheExitWaitLooksFor)
{
    QThreadPool pool;
    QSemaphore started, release;
    pool.start([&] {
        started.release();
        release.acquire();
    });
    ASSERT_TRUE(started.tryAcquire(1, 30000));
    EXPECT_TRUE(QtPooledThreadRunning());
    release.release();
    pool.waitForDone();
}

} // namespace
