/*
 * Moves a file or creates a folder under a name without replacing anything another program put
 * there. A move tries a hard link first, then a rename that refuses to replace, then an
 * exclusively created placeholder that a plain rename replaces. The looping helpers ask for a new
 * name only while the last try failed with EEXIST, for at most MaxAttempts names. Every call a
 * test needs to change goes through FileCalls.
 */
#include "core/filemoves.h"
#include "core/corelog.h"

#include "core/systemerror.h"

#include <QFile>
#include <QtDebug>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filemoves {

namespace {

// Names tried while other programs take each one first; more means something is wrong.
constexpr int MaxAttempts = 100;

}  // namespace

FileCalls FileCalls::system()
{
    FileCalls calls;
    calls.link = [](const char* from, const char* to) { return ::link(from, to); };
    calls.renameNoReplace = [](const char* from, const char* to) {
        return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    };
    calls.mkdir = [](const char* path, mode_t mode) { return ::mkdir(path, mode); };
    calls.lstat = [](const char* path, struct stat* status) { return ::lstat(path, status); };
    return calls;
}

bool isTaken(const QString& path)
{
    struct stat entry;
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0;
}

bool moveWithoutReplacing(const QString& from, const QString& to, const FileCalls& calls)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // A hard link fails with EEXIST when `to` is taken, so nothing is replaced. Once linked, the
    // file has both names, and unlinking `from` finishes the move; a failed unlink still returns
    // true, since the file is already at `to`.
    if (calls.link(source.constData(), target.constData()) == 0) {
        if (::unlink(source.constData()) != 0)
            qCWarning(lcCore).noquote() << "Could not remove" << from << ":" << systemErrorText(errno);
        return true;
    }
    // FAT and exFAT have no hard links (EPERM); some file systems say so otherwise.
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK)
        return false;
    if (calls.renameNoReplace(source.constData(), target.constData()) == 0)
        return true;
    // EINVAL or ENOSYS here means the flag or the call itself is not supported, so the placeholder
    // path is tried; any other error, EEXIST among them, ends the move.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    // Nor a rename that refuses to replace: the name is taken by a new empty file of our own,
    // which the rename then replaces.
    const int placeholder = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (placeholder < 0)
        return false;
    if (::close(placeholder) != 0)
        qCWarning(lcCore).noquote() << "Could not close" << to << ":" << systemErrorText(errno);
    if (::rename(source.constData(), target.constData()) == 0)
        return true;
    // errno is saved before the unlink can overwrite it, so the caller sees why the rename failed,
    // and the placeholder is removed so that the name is free again.
    const int error = errno;
    if (::unlink(target.constData()) != 0)
        qCWarning(lcCore).noquote() << "Could not remove" << to << ":" << systemErrorText(errno);
    errno = error;
    return false;
}

bool moveToFreeName(const QString& from, const std::function<QString()>& freeName, QString* to, int* error,
    const FileCalls& calls)
{
    *error = EEXIST;
    // The loop stops at the first result other than EEXIST, success or another error; after
    // MaxAttempts taken names, error stays EEXIST.
    for (int attempt = 0; attempt < MaxAttempts && *error == EEXIST; ++attempt) {
        *to = freeName();
        *error = moveWithoutReplacing(from, *to, calls) ? 0 : errno;
    }
    return *error == 0;
}

bool createFreeFolder(const std::function<QString()>& freeName, QString* path, int* error, const FileCalls& calls)
{
    *error = EEXIST;
    for (int attempt = 0; attempt < MaxAttempts && *error == EEXIST; ++attempt) {
        *path = freeName();
        *error = calls.mkdir(QFile::encodeName(*path).constData(), 0777) == 0 ? 0 : errno;
    }
    return *error == 0;
}

}  // namespace filemoves
