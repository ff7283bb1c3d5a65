#pragma once
// Test helpers shared by every test program.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// Points MORVANTA_HOME and XDG_CONFIG_HOME at fresh temporary folders for the
// lifetime of the object and restores the previous values afterwards, so a test
// never touches the user's own program folder or settings.
class ScopedTestHome
{
public:
    ScopedTestHome();
    ~ScopedTestHome();
    ScopedTestHome(const ScopedTestHome&) = delete;
    ScopedTestHome& operator=(const ScopedTestHome&) = delete;

    QString home() const;      // the program folder (MORVANTA_HOME), created
    QString configDir() const; // XDG_CONFIG_HOME, created
    QString path(const QString& relative) const; // inside home()

private:
    QTemporaryDir m_root;
    QByteArray m_oldHome, m_oldConfig;
    bool m_hadHome = false, m_hadConfig = false;
};

// Writes bytes to a file, creating parent folders; returns false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// The folder with the shipped data of the build tree (share/morvanta).
QString shareDir();

// The lock file through which the test programs sharing this X display take
// turns at `purpose` ("root-window", "keyboard"). It lives in the shared
// temporary folder (separate programs must find it) and its name carries the
// user id and the display, so another user's run or a file it left behind
// never stands in the way.
QString displayLockPath(const QString& purpose);

} // namespace testsupport
