#include "BenchProgram.h"

#include "program/Startup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cstdio>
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

namespace benchprogram {

X11Session::X11Session()
{
    // Xvfb names its display on its output once it accepts connections.
    for (int display = 600 + int(QCoreApplication::applicationPid() % 300), tries = 0; tries < 30; ++display, ++tries) {
        auto* server = new QProcess;
        server->setProcessChannelMode(QProcess::MergedChannels);
        server->start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(display), QStringLiteral("-displayfd"),
                                                QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                                                QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                                                QStringLiteral("tcp"), QStringLiteral("-noreset")});
        server->waitForStarted(10000);
        // It may warn first; the number comes on a line of its own.
        QByteArray said;
        const auto named = [&] { return said.split('\n').contains(QByteArray::number(display)); };
        while (server->state() == QProcess::Running && !named() && server->waitForReadyRead(10000))
            said += server->readAll();
        if (named()) {
            m_server = server;
            m_display = QStringLiteral(":%1").arg(display);
            qputenv("DISPLAY", m_display.toLocal8Bit());
            m_manager = new QProcess;
            m_manager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            m_manager->setStandardOutputFile(QProcess::nullDevice());
            m_manager->start(QStringLiteral("openbox"), {});
            m_ok = m_manager->waitForStarted(10000);
            QThread::msleep(500); // the manager takes the display
            return;
        }
        server->kill();
        server->waitForFinished(3000);
        delete server;
    }
}

X11Session::~X11Session()
{
    for (QProcess* process : {m_manager, m_server}) {
        if (!process) continue;
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
        delete process;
    }
}

double TimeProgramUntil(const QString& binary, const QProcessEnvironment& added, const QByteArray& mark)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(added);
    program.setProcessEnvironment(environment);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    program.start(binary, {});
    QByteArray said;
    double seconds = -1;
    while (seconds < 0 && program.waitForReadyRead(120000)) {
        said += program.readAllStandardError();
        if (said.split('\n').contains(mark)) seconds = clock.nsecsElapsed() / 1e9;
    }
    // Ended as the desktop session ends it: the exit command runs.
    program.terminate();
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished(5000);
        seconds = -1;
    }
    said += program.readAllStandardError();
    // What the program said besides the mark goes on to ours.
    for (const QByteArray& line : said.split('\n'))
        if (!line.isEmpty() && line != mark) std::fprintf(stderr, "%s\n", line.constData());
    return seconds;
}

} // namespace benchprogram
