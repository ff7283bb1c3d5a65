#include "BenchProgram.h"

#include "program/Startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <memory>

namespace benchprogram {

namespace {
QString home;
std::unique_ptr<MessageAnswerer> answerer;
bool running = false;
} // namespace

void UseFolders(const QString& root)
{
    home = root + "/home";
    const QString config = root + "/config", runtime = root + "/run";
    QDir().mkpath(config);
    QDir().mkpath(runtime);
    // A runtime folder is private to its user; the program checks that.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("MORVANTA_HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
}

QString HomePath() { return home; }

bool Start()
{
    Stop();
    answerer.reset(); // only one may exist at a time
    answerer = std::make_unique<MessageAnswerer>();
    running = StartProgram({QStringLiteral("morvanta")}).outcome == StartupOutcome::Run;
    if (running) SettleEvents();
    return running;
}

void Stop()
{
    if (running) ShutDownProgram();
    running = false;
    // Windows the program left to be deleted later go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool FirstRun()
{
    const bool started = Start();
    Stop();
    return started;
}

MessageAnswerer& Messages()
{
    if (!answerer) answerer = std::make_unique<MessageAnswerer>();
    return *answerer;
}

bool LastMessageSaysCompleted()
{
    const QList<MessageAnswerer::Record>& shown = Messages().Shown();
    return !shown.isEmpty() && shown.back().text.contains(QLatin1String("completed"), Qt::CaseInsensitive);
}

void SettleEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace benchprogram
