#include "core/fileflock.h"
#include "core/corelog.h"

#include "core/systemerror.h"

#include <QDebug>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>


FileFlock::FileFlock(const QString& path)
{
    // Close-on-exec: a program started from here must not keep the lock after this one ends.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m_error = errno;
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_error = errno;
        ::close(fd);
        return;
    }
    m_fd = fd;
}

FileFlock::~FileFlock()
{
    release();
}

FileFlock::FileFlock(FileFlock&& other) noexcept
    : m_fd(other.m_fd)
    , m_error(other.m_error)
{
    other.m_fd = -1;
    other.m_error = 0;
}

FileFlock& FileFlock::operator=(FileFlock&& other) noexcept
{
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        m_error = other.m_error;
        other.m_fd = -1;
        other.m_error = 0;
    }
    return *this;
}

bool FileFlock::heldElsewhere() const
{
    return m_error == EWOULDBLOCK;
}

void FileFlock::release()
{
    if (m_fd < 0)
        return;
    // Closing the only descriptor of the open file drops its lock, even when close() reports an error.
    if (::close(m_fd) != 0)
        qCWarning(lcCore).noquote() << "Could not close a locked file:" << systemErrorText(errno);
    m_fd = -1;
}
