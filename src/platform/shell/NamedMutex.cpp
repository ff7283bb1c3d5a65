#include "platform/shell/NamedMutex.h"

#include "platform/shell/SingleInstance.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TNamedMutex::TNamedMutex(const QString& name)
{
    const QString dir = SingleInstance::RuntimeDir();
    if (dir.isEmpty()) return;
    m_path = dir + "/" + name;
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd >= 0) ::flock(m_fd, LOCK_SH | LOCK_NB); // not owned: any number of holders
}

TNamedMutex::~TNamedMutex()
{
    if (m_fd >= 0) ::close(m_fd);
}
