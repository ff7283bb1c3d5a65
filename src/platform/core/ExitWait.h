#pragma once
// Qt's D-Bus thread and the threads of its global thread pool (which scales
// and converts large pictures) release their per-thread data in the thread's
// own exit, after Qt's exit steps have already stopped waiting for them. A
// leak check at the end of the process (the sanitizer builds) can run in
// between and count that data as lost, now and then, on a busy machine.

// Registers, with atexit, a wait for those threads to be gone (two seconds at
// most). Called before any of Qt's global objects exists, it runs after
// their clean-up and before the leak check. Does nothing where the program
// is built without the leak checker, unless `always` is set (the tests: the
// wait costs nothing once the thread is gone).
void WaitForQtThreadsAtExit(bool always = false);

// Whether a thread of this process still carries the name Qt gives its D-Bus
// thread, or the one it gives the threads of a thread pool.
bool QtDbusThreadRunning();
bool QtPooledThreadRunning();
