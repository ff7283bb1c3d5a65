#pragma once
// Runs the real program (MORVANTA_BINARY) as separate processes on a private
// folder tree: its program folder, settings, runtime folder (where the instance
// socket lives) and the logs its test hooks write, on Qt's offscreen platform
// unless told otherwise.
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace programtest {

// The key of the program's options in its settings.
inline const QString OptionsKey = QStringLiteral("\\Software\\Velmora\\Morvanta\\Options");

// Processes events until done() holds or the wait runs out; returns done().
// The waits are generous: they tell a hang from a start, they time nothing.
bool waitFor(const std::function<bool()>& done, int milliseconds = 60000);

class ProgramSandbox
{
public:
    ProgramSandbox();
    ~ProgramSandbox(); // kills what still runs and makes every folder removable again
    ProgramSandbox(const ProgramSandbox&) = delete;
    ProgramSandbox& operator=(const ProgramSandbox&) = delete;

    bool isValid() const { return m_root.isValid(); }
    QString rootPath() const { return m_root.path(); }
    QString homePath() const;     // MORVANTA_HOME; the first start creates it
    QString configPath() const;   // XDG_CONFIG_HOME
    QString settingsPath() const; // the settings file under it
    QString socketPath() const;   // the instance socket in the private runtime folder
    QString eventLogPath() const;
    QByteArray eventLog() const; // the instance messages acted on, one number a line
    QString messageLogPath() const;
    QStringList shownMessages() const; // the texts of the boxes shown so far, in order

    // The Qt platform the program starts on: "offscreen" unless told
    // otherwise ("xcb": the X display of the environment).
    void setPlatform(const QString& platform) { m_platform = platform; }

    // Fills the program folder from the shipped data, as a first start does.
    bool seedProgramFolder();

    // Sets an environment variable of the programs started from now on, over
    // the sandbox's own (QT_QPA_PLATFORM, for one).
    void setVariable(const QString& name, const QString& value) { m_variables.insert(name, value); }

    // Starts the program; its stdout is passed through, its stderr kept (see
    // errorOutput). beforeExec, when given, runs in the child just before exec.
    QProcess* start(const QStringList& arguments = {}, const std::function<void()>& beforeExec = {});
    // Runs a start to its end and returns its exit code (-1: it did not end normally).
    int run(const QStringList& arguments = {});
    // Everything the process wrote to stderr so far.
    QByteArray errorOutput(QProcess* process) const;

    // Whether something accepts connections on the instance socket.
    bool instanceAnswers() const;
    // What a crashed instance leaves: a socket file that nobody answers.
    bool leaveStaleSocket() const;
    // Waits until the program runs its event loop: it has acted on a show
    // request sent through the instance socket. False when it ended first or
    // did not get there within the wait.
    bool reachesEventLoop(QProcess* process);
    // Sends the exit request through the instance socket and waits for the
    // process to end. False when nothing took the request or it did not end.
    bool requestExit(QProcess* process);

private:
    QTemporaryDir m_root;
    QList<QProcess*> m_processes;
    QProcessEnvironment m_variables;
    QString m_platform = QStringLiteral("offscreen");
};

// Sanitizer reports (AddressSanitizer, LeakSanitizer, UndefinedBehaviorSanitizer)
// and crash notes in a process's stderr; empty when there are none.
QStringList sanitizerReports(const QByteArray& errorOutput);

} // namespace programtest
