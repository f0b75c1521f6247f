#pragma once

#include <QString>

#include <functional>

#include <sys/stat.h>
#include <sys/types.h>

// Putting files and folders under names that another program may take at the same moment,
// without ever replacing or sharing what it put there.
namespace filemoves {

// The system calls behind the moves; a test replaces them to play a file system without hard
// links, or another program taking a name between the check and the call. Each returns 0, or
// -1 with errno set, as the system calls do.
struct FileCalls {
    std::function<int(const char* from, const char* to)> link;
    std::function<int(const char* from, const char* to)> renameNoReplace;
    std::function<int(const char* path, mode_t mode)> mkdir;
    // What a name holds, not following a symbolic link.
    std::function<int(const char* path, struct stat* status)> lstat;
    static FileCalls system();
};

// Whether anything has the name `path` in its folder: a file, a folder, a socket or FIFO, or a
// symbolic link, even one whose target is missing (QFileInfo::exists follows the link and would
// call such a name free, though no move or create could take it). A name that cannot be looked
// at (a folder we may not search, a name too long) is not taken: no other name in its folder is
// any better, and a create or move under it says why it fails.
bool isTaken(const QString& path);

// Moves `from` to `to` unless something exists at `to`, which is never replaced: a hard link
// and the removal of `from`; where the file system has no hard links (FAT, exFAT) a rename
// that refuses to replace; where it has neither, an exclusively created empty `to` that a
// rename replaces. False with errno set when the move failed; EEXIST: `to` is taken. On
// failure `from` stays where it was.
bool moveWithoutReplacing(const QString& from, const QString& to, const FileCalls& calls = FileCalls::system());

// Moves `from`, without replacing anything, to the name `freeName` gives, asking again while
// each name it gave is taken by the time of the move. `to` is the name tried last; false, with
// `error` set to the errno value, when the move failed.
bool moveToFreeName(const QString& from, const std::function<QString()>& freeName, QString* to, int* error,
    const FileCalls& calls = FileCalls::system());

// Creates a new folder under the name `freeName` gives (its parent must exist), asking again
// while each name it gave is taken by then; a folder that existed is never taken for the new
// one. `path` is the name tried last; false, with `error` set to the errno value, on failure.
bool createFreeFolder(const std::function<QString()>& freeName, QString* path, int* error,
    const FileCalls& calls = FileCalls::system());

}  // namespace filemoves
