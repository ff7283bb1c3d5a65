#pragma once
// The whole program in a benchmark, started as a user starts it: its own
// program folder, settings and runtime folder under one work folder, the
// start-up sequence run in this process (main window, database module,
// desktop calendar), and every message box answered and recorded, so a
// window's closing message ends the wait instead of blocking it.
#include "platform/ui/MessageBox.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QProcess;
class QProcessEnvironment;
struct _XDisplay; // Xlib's display; its header clashes with Qt's

namespace benchprogram {

// Points MORVANTA_HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR at folders under
// `root` (created); the program folder is root/home. A fresh process given
// the same root finds the same program.
void UseFolders(const QString& root);
QString HomePath(); // the program folder, after UseFolders

// Runs the start-up sequence once and ends it again, so the program folder is
// seeded and the first run's windows (the options, the tip of the day) are
// used up before anything is timed. False when the start failed.
bool FirstRun();

// Starts the program in this process; false when the start failed.
bool Start();
// Ends it (the database is closed and the file released). Harmless when it
// does not run.
void Stop();

// The boxes shown since the program last started.
MessageAnswerer& Messages();
// Whether the last box shown says the operation completed.
bool LastMessageSaysCompleted();

// Lets the events that are waiting run (paints, timers due), as the event
// loop would once the user's click has been handled.
void SettleEvents();

} // namespace benchprogram

namespace benchprogram {

// An X display of the benchmark's own (Xvfb, 1920x1080) with a window
// manager on it (openbox), DISPLAY pointing at it; both end with the object.
class X11Session
{
public:
    X11Session();
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;
    bool Ok() const { return m_ok; }
    QString Display() const { return m_display; }
    // Whether a window of process `pid` whose title starts with `title` is
    // shown: one of the window manager's client windows, mapped and viewable.
    bool Shown(qint64 pid, const QByteArray& title) const { return Find(pid, title) != 0; }
    // That window's X id, or 0 while none is shown.
    unsigned long Find(qint64 pid, const QByteArray& title) const;
    // How many windows of process `pid` are shown so, whatever their titles.
    int ShownCount(qint64 pid) const;
    // The X ids of those windows.
    QList<unsigned long> ShownWindows(qint64 pid) const;
    // Window `w`'s title as the window manager shows it.
    QByteArray Title(unsigned long w) const;
    // Whether window `w` has been painted: its pixels on the screen are not
    // all of one or two colours (a window just mapped shows its background
    // alone; a message box painted shows text, an icon and a button frame).
    bool Painted(unsigned long w) const;

private:
    bool m_ok = false;
    QString m_display;
    _XDisplay* m_x = nullptr; // our own connection, to ask the server
    QProcess* m_server = nullptr;
    QProcess* m_manager = nullptr;
};

// Starts the program itself (`binary`, as a user starts it) as a process of
// its own, with this process's environment (display, folders) and `added`,
// and times it from its start until it writes `mark` on a line of its own on
// stderr; it is then ended as the desktop session ends it (SIGTERM, which
// runs the exit command), untimed. Seconds, or -1 when it ended or failed
// before.
double TimeProgramUntil(const QString& binary, const QProcessEnvironment& added, const QByteArray& mark);
// The same, timed until a window of the program whose title starts with
// `title` is shown on the session's display.
double TimeProgramUntilShown(const QString& binary, const QProcessEnvironment& added, const X11Session& session,
                             const QByteArray& title);

// The program itself (`binary`) started on the session's display as a user
// starts it, with this process's environment and `added`, and then driven as
// a user drives it: keys and clicks sent to its windows from outside
// (xdotool). It is ended as the desktop session ends it (SIGTERM) with the
// object; what it said on stderr then goes on to ours.
class ProgramOnDisplay
{
public:
    ProgramOnDisplay(const X11Session& session, const QString& binary, const QProcessEnvironment& added);
    ~ProgramOnDisplay();
    ProgramOnDisplay(const ProgramOnDisplay&) = delete;
    ProgramOnDisplay& operator=(const ProgramOnDisplay&) = delete;
    // Waits until a window of the program whose title starts with `title` is
    // shown; its X id, or 0 when none came in time or the program ended.
    unsigned long WaitShown(const QByteArray& title, int milliseconds = 60000);
    // Runs xdotool with `arguments` on the session's display; whether it succeeded.
    static bool Xdotool(const QStringList& arguments);
    // Seconds from just before `act` (the user's key or click) until `done`
    // holds, asked every millisecond at first and less often as the wait grows
    // (every hundredth of it, at most 10 ms); -1 when the program ended first or it
    // took longer than `milliseconds`.
    double TimeUntil(const std::function<void()>& act, const std::function<bool()>& done,
                     int milliseconds = 300000);
    // The same wait with nothing done first.
    double WaitUntil(const std::function<bool()>& done, int milliseconds)
    {
        return TimeUntil([] {}, done, milliseconds);
    }
    qint64 Pid() const; // 0 when it is not running
    // How many times the program has written `line` (a line of its own) on
    // stderr so far: the marks it writes when MORVANTA_TEST_MARKS lists them.
    // Those lines do not go on to ours.
    int SaidCount(const QByteArray& line);
    // Whether it has written `line` at least once.
    bool HasSaid(const QByteArray& line) { return SaidCount(line) > 0; }
    // Waits until the program waits for the user: its main thread asleep
    // (waiting for events, not runnable) and taking no processor time for
    // `quietMs` on end, as the system tells (/proc). A busy machine that
    // keeps the program from running does not count as quiet. The seconds
    // waited, or -1 when it ended or did not come to rest in `milliseconds`.
    double WaitAtRest(int quietMs, int milliseconds);
    // Keys as a user types them (xdotool key, 30 ms apart); whether they went.
    static bool Keys(const QStringList& names);
    // The user waits for the main window, brings it to the front (the desktop
    // calendar may have taken the focus as it came up) and picks the File
    // menu's command `downs` places down, until one more window of the
    // program is shown. How many were shown before it, or -1 when the command
    // did not open its window.
    int OpenFromFileMenu(int downs);

private:
    void drain(); // keeps its stderr pipe from filling up
    const X11Session& m_session;
    QProcess* m_program = nullptr;
    QByteArray m_said;
    QList<QByteArray> m_marks; // the marks asked for
};

// The Find window opened with its command's key (Ctrl+F) over the main
// window, and `word` typed over what its box holds when `typeWord` (the box
// opens holding the last word looked for, selected; typing a word of its
// history that is not the last one opens the completion list, which takes
// the Enter), untimed; then Enter, timed until the program writes
// `paintedMark` (the hits painted; see MORVANTA_TEST_MARKS); the window
// closed again (Esc), untimed. Seconds, or -1 when a step failed.
double TimeFindWindow(ProgramOnDisplay& program, const X11Session& session, const QString& word, bool typeWord,
                      const QByteArray& paintedMark);

} // namespace benchprogram
