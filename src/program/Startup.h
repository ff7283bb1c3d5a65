#pragma once
// The program's start-up before the event loop and its orderly end.
//
//   if (HandOverToRunningInstance()) return 0;   // before the application object
//   QApplication app(argc, argv);
//   StartupResult start = StartProgram(app.arguments());
//   if (start.outcome != StartupOutcome::Run) return start.exitCode;
//   const int code = app.exec();
//   ShutDownProgram();
#include <QString>
#include <QStringList>

// The socket, in the user's runtime folder, that stands for the hidden window
// captioned "PopupMenuControlsFrm (Morvanta)": while it answers, an instance runs.
inline const QString InstanceSocketName = QStringLiteral("morvanta-instance");

// Message numbers a running instance answers when another process sends them.
constexpr quint32 ShowMainWindowMessage = 8033; // a second start: show the main window
constexpr quint32 ExitProgramMessage = 8035;    // from an outside program: run the exit command

// When an instance of the program runs already, hands it ShowMainWindowMessage
// and returns true: this process then ends with 0 and does nothing else (not
// even "/uninstall"). Needs no application object.
bool HandOverToRunningInstance();

enum class StartupOutcome {
    Run,         // everything is up: enter the event loop
    Uninstalled, // started with "/uninstall": done, no window was created
    Failed,      // the user has been told why; everything created is gone again
    Ended,       // an exit request came while a window of the start was open: ended in order
};

struct StartupResult
{
    StartupOutcome outcome = StartupOutcome::Failed;
    int exitCode = 1; // the process's exit code when outcome is not Run
};

// Brings the program up in its fixed order: splash, options window, database
// module, main window, rich-text action module, popup-panel window (which
// makes this instance reachable for later starts), then frees the splash,
// sets up the desktop and shows the main window when the option Open is on.
// arguments as QCoreApplication::arguments(): only the first argument after
// the program is read, and only "/uninstall" (exact) means anything. Needs a
// QApplication; never enters the event loop.
StartupResult StartProgram(const QStringList& arguments);

// Destroys what start-up created, the reverse of its order: the popup-panel
// window (no later start can reach this instance any more) and the rich-text
// module, then the main window, the database module (its connection closes
// and the file is released) and the options window last. Safe after a failed
// start-up and when nothing is left.
void ShutDownProgram();

// Runs a message another process sent: ShowMainWindowMessage runs the main
// window's show command, ExitProgramMessage its exit command once the open
// entry editors with unsaved changes have been asked; any other number is
// ignored. SIGTERM and the end of the desktop session end the program the
// same way, saving those changes without asking.
void HandleInstanceMessage(quint32 message);

// For tests: the names of the long-lived objects in the order they were
// created ("SplashScreenFrm", "OptionsFrm", "DatabasesDM", "MainFrm",
// "RichTextActionsDM", "PopupMenuControlsFrm") and destroyed, since the last
// StartProgram.
const QStringList& CreationLog();
const QStringList& DestructionLog();
