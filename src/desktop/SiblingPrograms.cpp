#include "desktop/SiblingPrograms.h"

#include "desktop/MissingProgramWindow.h"
#include "platform/registry/Registry.h"

#include <QFileInfo>
#include <QProcess>

namespace {

bool LaunchFromKey(const QString& key)
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(key)) return false;
    QString file;
    try {
        if (reg.ValueExists("File")) file = reg.ReadString("File");
    } catch (const ERegistryException&) {
        return false; // a value of another type names no program
    }
    if (file.isEmpty()) return false;
    const QFileInfo info(file);
    // isFile follows links: a link to an executable file is that file.
    if (!info.isFile() || !info.isExecutable()) return false;
    // The absolute path, so that a bare name is never looked up on the
    // search path; started as it is, its name never read by a shell.
    if (!QProcess::startDetached(info.absoluteFilePath(), {}))
        qWarning("Cannot start %s", qPrintable(info.absoluteFilePath()));
    return true;
}

} // namespace

bool LaunchPellmarch()
{
    return LaunchFromKey(QStringLiteral("\\Software\\Velmora\\PellmarchPro")) ||
           LaunchFromKey(QStringLiteral("\\Software\\Velmora\\PellmarchLite"));
}

bool LaunchDunmarrow() { return LaunchFromKey(QStringLiteral("\\Software\\Velmora\\Dunmarrow")); }

QString SiblingProgramName(TSiblingProgram sibling)
{
    return sibling == TSiblingProgram::Pellmarch ? QStringLiteral("Pellmarch") : QStringLiteral("Dunmarrow");
}

void OpenSiblingProgram(TSiblingProgram sibling)
{
    const bool started = sibling == TSiblingProgram::Pellmarch ? LaunchPellmarch() : LaunchDunmarrow();
    if (!started) ShowMissingProgramWindow(SiblingProgramName(sibling));
}
