#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// A descriptor on a name that anyone may have put anything under, opened only when the name is a
// regular file (links followed, unless the flags hold O_NOFOLLOW: then a symbolic link counts as no
// regular file). A FIFO, socket, device or folder is never opened, so nothing waits for a FIFO's
// writer or wakes a device; the descriptor is checked again, for a name that changed in between.
// Closed with this object.
class RegularFile
{
public:
    RegularFile() = default;
    // Opens `path` with `flags` (O_RDONLY, O_RDWR, O_CREAT, O_NOFOLLOW...); with O_CREAT a missing
    // name becomes a new empty file of `mode`.
    RegularFile(const QString& path, int flags, mode_t mode = 0666);
    ~RegularFile();
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    // Hands the descriptor to the caller, who closes it; this object is closed afterwards.
    int release();
    // The name holds something other than a regular file, which was left unopened or closed again.
    bool notRegular() const { return m_notRegular; }
    // The errno of the failed open or read; 0 when none failed or the name is no regular file.
    int error() const { return m_error; }
    // Why the open or read failed, as messages show it.
    QString errorString() const;

    // The file from where it is read to its end, when that is at most `limit` bytes (less than
    // 2 GiB). False when it could not be read, or when it is longer, with error() EFBIG; never
    // more than `limit` + 1 bytes are read.
    bool readAll(qint64 limit, QByteArray* bytes);

private:
    void close();

    QString m_path;
    int m_fd = -1;
    int m_error = 0;
    bool m_notRegular = false;
};
