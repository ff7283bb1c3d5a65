#include "platform/registry/RegistryError.h"

#include <QSet>

#include <cstdio>
#include <mutex>

namespace {

struct ReporterState
{
    std::mutex mutex;
    RegistryErrorReporter reporter;
    QSet<QString> reported; // "<problem>:<file>" told in this run
};

ReporterState& state()
{
    static ReporterState instance;
    return instance;
}

} // namespace

void SetRegistryErrorReporter(RegistryErrorReporter reporter)
{
    ReporterState& s = state();
    std::lock_guard lock(s.mutex);
    s.reporter = std::move(reporter);
    s.reported.clear();
}

void ReportRegistryError(const TPlatformMessage& message)
{
    RegistryErrorReporter reporter;
    {
        ReporterState& s = state();
        std::lock_guard lock(s.mutex);
        reporter = s.reporter;
    }
    // Called without the lock: a reporter may show a box, whose event loop can
    // run code that reports again.
    if (reporter) {
        reporter(message);
        return;
    }
    std::fprintf(stderr, "%s\n", message.Text().toLocal8Bit().constData());
    std::fflush(stderr);
}

void BeginRegistryReportRound()
{
    ReporterState& s = state();
    std::lock_guard lock(s.mutex);
    // A save that fails is told again in the next command, whose change is
    // lost too. A file that cannot be read stays told once a run: its message
    // already says that nothing will be changed.
    s.reported.removeIf([](const QString& key) {
        return key.section(u':', 0, 0).toInt() == int(RegistryProblem::NotSaved);
    });
}

bool ReportRegistryProblem(const QString& file, RegistryProblem problem, const TPlatformMessage& message)
{
    if (problem != RegistryProblem::None) {
        ReporterState& s = state();
        std::lock_guard lock(s.mutex);
        const QString key = QString::number(int(problem)) + u':' + file;
        if (s.reported.contains(key)) return false;
        s.reported.insert(key); // before the reporter runs, which may meet it again
    }
    ReportRegistryError(message);
    return true;
}
