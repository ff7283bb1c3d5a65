#include "platform/shell/WatchedPrograms.h"

#include <QCoreApplication>
#include <QList>
#include <QProcess>

namespace {

// The program with its arguments exactly as given ("$0" "$@"), started in the
// background and waited for: the shell's exit status is the program's, and
// ending the shell leaves the program running.
const QString WaitingScript = QStringLiteral("\"$0\" \"$@\" </dev/null >/dev/null 2>&1 & wait $!");

class TWatch;

QList<TWatch*>& watches()
{
    static QList<TWatch*> list;
    return list;
}

class TWatch : public QObject
{
public:
    TWatch(const QString& program, const QStringList& arguments, std::function<void()> failed)
        // Owned by the application: a watch that has ended and waits for its
        // deletion still goes with it.
        : QObject(QCoreApplication::instance()), m_failed(std::move(failed)), m_shell(new QProcess(this))
    {
        watches().append(this);
        m_shell->setProgram(QStringLiteral("/bin/sh"));
        m_shell->setArguments(QStringList{QStringLiteral("-c"), WaitingScript, program} + arguments);
        m_shell->setStandardInputFile(QProcess::nullDevice());
        m_shell->setStandardOutputFile(QProcess::nullDevice());
        m_shell->setStandardErrorFile(QProcess::nullDevice());
        connect(m_shell, &QProcess::finished, this,
                [this](int code, QProcess::ExitStatus status) { end(status == QProcess::NormalExit && code == 0); });
        connect(m_shell, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) end(false);
        });
        m_shell->start();
    }

    ~TWatch() override
    {
        watches().removeOne(this);
        // Nothing of this watch answers any more, not even the end of the
        // shell that follows.
        disconnect(m_shell, nullptr, this, nullptr);
        if (m_shell->state() != QProcess::NotRunning) {
            m_shell->kill(); // the shell only; the program it waits for runs on
            m_shell->waitForFinished(5000);
        }
    }

private:
    void end(bool succeeded)
    {
        watches().removeOne(this);
        disconnect(m_shell, nullptr, this, nullptr);
        const std::function<void()> failed = std::move(m_failed);
        deleteLater();
        if (!succeeded && failed) failed();
    }

    std::function<void()> m_failed;
    QProcess* m_shell;
};

void letGoAtTeardown()
{
    LetWatchedProgramsGo();
}

} // namespace

void StartWatchedProgram(const QString& program, const QStringList& arguments, std::function<void()> failed)
{
    static const bool registered = [] {
        // An exit that did not let them go (a test, an unusual way out) still
        // must not have them report while the application is torn down.
        qAddPostRoutine(letGoAtTeardown);
        return true;
    }();
    Q_UNUSED(registered);
    new TWatch(program, arguments, std::move(failed));
}

void LetWatchedProgramsGo()
{
    // Each watch takes itself off the list as it goes.
    while (!watches().isEmpty()) delete watches().constLast();
}

int WatchedProgramCount() { return int(watches().size()); }
