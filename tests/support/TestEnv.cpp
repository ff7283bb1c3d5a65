#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <unistd.h>

namespace testsupport {

ScopedTestHome::ScopedTestHome()
{
    m_hadHome = qEnvironmentVariableIsSet("MORVANTA_HOME");
    m_oldHome = qgetenv("MORVANTA_HOME");
    m_hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    QDir(m_root.path()).mkpath("home");
    QDir(m_root.path()).mkpath("config");
    qputenv("MORVANTA_HOME", home().toUtf8());
    qputenv("XDG_CONFIG_HOME", configDir().toUtf8());
}

ScopedTestHome::~ScopedTestHome()
{
    if (m_hadHome) qputenv("MORVANTA_HOME", m_oldHome); else qunsetenv("MORVANTA_HOME");
    if (m_hadConfig) qputenv("XDG_CONFIG_HOME", m_oldConfig); else qunsetenv("XDG_CONFIG_HOME");
}

QString ScopedTestHome::home() const { return m_root.path() + "/home"; }
QString ScopedTestHome::configDir() const { return m_root.path() + "/config"; }
QString ScopedTestHome::path(const QString& relative) const { return home() + "/" + relative; }

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QString shareDir() { return qEnvironmentVariable("MORVANTA_SHARE"); }

QString displayLockPath(const QString& purpose)
{
    QString display = qEnvironmentVariable("DISPLAY");
    display.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
    return QStringLiteral("%1/morvanta-%2-%3%4.lock").arg(QDir::tempPath()).arg(::getuid()).arg(purpose, display);
}

} // namespace testsupport
