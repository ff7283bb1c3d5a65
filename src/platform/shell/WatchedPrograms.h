#pragma once
// Programs started for the user that the program keeps an eye on until it
// ends: the desktop's opener (xdg-open) handing a help page, a link or a mail
// address to the browser or mail program. The opener may run as long as the
// program it started (a browser it runs in the foreground), and it must
// outlive this program: the user's help page stays open when the calendar
// ends. So each one runs behind a small shell that is this process's child
// and waits for it; only that shell is ever ended here. Once the program's
// end has begun (LetWatchedProgramsGo), the programs live on by themselves
// and none of them is reported any more: nothing runs after the
// application is gone.
//
//   StartWatchedProgram(opener, {url}, [url] { tell the user url did not open });
//   ... at the start of the exit:
//   LetWatchedProgramsGo();
#include <QString>
#include <QStringList>

#include <functional>

// Starts `program` (a full path) with `arguments`, neither ever read as a
// command line. `failed` runs once, on the main thread, when the program
// cannot be started or ends with an error (an exit code other than 0, or a
// signal), unless LetWatchedProgramsGo ran first. Needs an application object.
void StartWatchedProgram(const QString& program, const QStringList& arguments, std::function<void()> failed);

// The program is ending: the watched programs are left to run on by
// themselves (their shells end, they do not), and no `failed` of theirs runs
// any more. Programs started afterwards are watched again. Runs by itself
// when the application object is destroyed.
void LetWatchedProgramsGo();

// The programs still watched, for tests.
int WatchedProgramCount();
