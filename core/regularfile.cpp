/*
 * Opens a path only after stat or lstat shows a regular file, then checks the opened descriptor
 * again with fstat, in case the name was replaced in between. Any failure leaves the object
 * closed, with either m_error or m_notRegular set. readAll reads the open descriptor in 64 KiB
 * chunks up to a byte limit. close() serves the destructor, move assignment and the failed checks,
 * and logs a close that fails.
 */
#include "core/regularfile.h"

#include "core/corelog.h"
#include "core/systemerror.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

RegularFile::RegularFile(const QString& path, int flags, mode_t mode)
    : m_path(path)
{
    const QByteArray name = QFile::encodeName(path);
    // The first look follows links exactly when open will, so lstat is used under O_NOFOLLOW.
    const bool followLinks = !(flags & O_NOFOLLOW);
    struct stat entry {};
    if ((followLinks ? ::stat(name.constData(), &entry) : ::lstat(name.constData(), &entry)) == 0) {
        if (!S_ISREG(entry.st_mode)) {
            m_notRegular = true;
            return;
        }
    } else if (errno != ENOENT || !(flags & O_CREAT)) {
        m_error = errno;
        return;
    }
    // Not blocking: a name that became a FIFO since the look above must not keep the open waiting.
    const int fd = ::open(name.constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) {
        // ELOOP: the name became a symbolic link since the look above.
        if (errno == ELOOP && !followLinks)
            m_notRegular = true;
        else
            m_error = errno;
        return;
    }
    m_fd = fd;
    // This checks the object actually opened, not the name looked at before.
    if (::fstat(fd, &entry) != 0) {
        m_error = errno;
        close();
    } else if (!S_ISREG(entry.st_mode)) {
        m_notRegular = true;
        close();
    }
}

RegularFile::~RegularFile()
{
    close();
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_fd(std::exchange(other.m_fd, -1))
    , m_error(other.m_error)
    , m_notRegular(other.m_notRegular)
{
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept
{
    if (this != &other) {
        // The descriptor held so far is closed first; otherwise it would be lost when the other
        // object's descriptor is taken.
        close();
        m_path = std::move(other.m_path);
        m_fd = std::exchange(other.m_fd, -1);
        m_error = other.m_error;
        m_notRegular = other.m_notRegular;
    }
    return *this;
}

int RegularFile::release()
{
    return std::exchange(m_fd, -1);
}

QString RegularFile::errorString() const
{
    return m_notRegular ? QStringLiteral("not a regular file") : systemErrorText(m_error);
}

bool RegularFile::readAll(qint64 limit, QByteArray* bytes)
{
    bytes->clear();
    struct stat status {};
    if (::fstat(m_fd, &status) != 0) {
        m_error = errno;
        return false;
    }
    if (status.st_size > limit) {
        m_error = EFBIG;
        return false;
    }
    // Room for what the file holds now; it may still grow while it is read.
    bytes->reserve(int(status.st_size));
    char buffer[64 * 1024];
    for (;;) {
        // Asking for at most limit + 1 - size bytes lets a file that grew past the limit show
        // itself by one extra byte. With limit 10 and 10 bytes already read, wanted is 1.
        const qint64 wanted = std::min<qint64>(qint64(sizeof buffer), limit + 1 - bytes->size());
        const ssize_t count = ::read(m_fd, buffer, size_t(wanted));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            m_error = errno;
            return false;
        }
        if (count == 0)
            return true;
        bytes->append(buffer, int(count));
        if (bytes->size() > limit) {
            m_error = EFBIG;
            return false;
        }
    }
}

void RegularFile::close()
{
    if (m_fd < 0)
        return;
    // A failed close is only logged; the descriptor counts as gone either way.
    if (::close(m_fd) != 0)
        qCWarning(lcCore).noquote() << "Could not close" << m_path << ":" << systemErrorText(errno);
    m_fd = -1;
}
