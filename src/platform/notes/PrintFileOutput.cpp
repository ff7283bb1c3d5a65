#include "platform/notes/PrintFileOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryFile>

#include <cstdio>
#include <sys/stat.h>

namespace {

// The process's umask, read where the kernel shows it: setting it to read it
// back would change it for files other threads make meanwhile.
mode_t CurrentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) return mode_t(mask);
            }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The permissions a file made anew gets: what the umask leaves of 0666.
QFileDevice::Permissions NewFilePermissions()
{
    const mode_t mode = 0666 & ~CurrentUmask();
    QFileDevice::Permissions p;
    if (mode & S_IRUSR) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP) p |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP) p |= QFileDevice::WriteGroup;
    if (mode & S_IROTH) p |= QFileDevice::ReadOther;
    if (mode & S_IWOTH) p |= QFileDevice::WriteOther;
    return p;
}

// Qt's PDF writer ends every finished file with this marker; a write that
// failed on the way (a full disk) leaves it out.
bool EndsAsPdf(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16) return false;
    file.seek(file.size() - 16);
    return file.read(16).contains("%%EOF");
}

} // namespace

TPrintFileOutput::TPrintFileOutput(QPrinter& printer) : m_printer(printer), m_target(printer.outputFileName())
{
    if (m_target.isEmpty()) return;
    // Through a symbolic link the file it points to is replaced, not the link.
    QFileInfo info(m_target);
    m_written = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    info = QFileInfo(m_written);
    // A file the user may not change is not replaced either.
    if (info.exists() && (!info.isFile() || !info.isWritable())) return;
    // Neither ".pdf" at its end nor empty: setting it leaves the printer's
    // output format as it is.
    auto temporary = std::make_unique<QTemporaryFile>(info.absoluteDir().filePath(
        QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
    if (!temporary->open()) return;
    temporary->setPermissions(info.exists() ? info.permissions() : NewFilePermissions());
    temporary->close(); // the print engine opens it by name
    m_temporary = std::move(temporary);
    m_printer.setOutputFileName(m_temporary->fileName());
}

TPrintFileOutput::~TPrintFileOutput()
{
    if (!ToFile()) return;
    if (m_temporary) m_printer.setOutputFileName(m_target);
    // Not committed: the temporary goes with the object (auto-remove).
}

bool TPrintFileOutput::Commit(QString* error)
{
    if (!ToFile()) return true;
    const auto fail = [&](const QString& text) {
        if (error) *error = text.arg(QDir::toNativeSeparators(m_target));
        return false;
    };
    if (!m_temporary) return fail(QStringLiteral("Cannot print to \"%1\"."));
    if (!EndsAsPdf(m_temporary->fileName())) {
        if (error) *error = StoppedText();
        return false;
    }
    // rename() replaces the old file in one step, as QFile::rename does not.
    if (std::rename(QFile::encodeName(m_temporary->fileName()).constData(), QFile::encodeName(m_written).constData()) != 0)
        return fail(QStringLiteral("Cannot print to \"%1\"."));
    m_temporary->setAutoRemove(false);
    return true;
}

QString TPrintFileOutput::StoppedText() const
{
    if (!ToFile()) return QStringLiteral("The printer stopped.");
    return QStringLiteral("The file \"%1\" could not be written to its end.").arg(QDir::toNativeSeparators(m_target));
}
