#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QSettings;

// The files of single-file snap sets that a crash left behind. A set's file grows under a hidden
// partial name in its own folder (".<name>.XXXXXX" followed by PartialTag), locked while it is
// written and recorded in the settings (group "snapSetFile", key "partialFiles") until the set
// ends. At the next start each recorded file no process holds is cut back to its last complete
// page, moved to a free name made from <name>, and announced like any new file. Files the
// settings do not name are never touched, whatever their names.
class SnapSetRecovery
{
public:
    // The end of a partial file's name.
    static const QString PartialTag;

    // The system calls that give a recovered file its name; a test replaces them to play a file
    // system without hard links. Each returns 0 or -1 with errno set, as the system calls do.
    struct FileCalls {
        std::function<int(const char* from, const char* to)> link;
        std::function<int(const char* from, const char* to)> renameNoReplace;
        static FileCalls system();
    };

    // Records `partial` as a file this program is writing, or no longer writing; written to disk
    // at once, since only what is there survives a crash.
    static void addPartialFile(QSettings* settings, const QString& partial);
    static void removePartialFile(QSettings* settings, const QString& partial);

    // Recovers the partial files recorded in `settings`; the absolute paths of the files made
    // from them. A file without a complete page is removed; one that is held by a running
    // program, or that cannot be repaired or moved, stays with its record, for a later start.
    static QStringList recover(QSettings* settings, const FileCalls& calls = FileCalls::system());

    // Moves `from` to `to` unless something exists at `to`, which is never replaced: a hard link
    // and the removal of `from`; where the file system has no hard links (FAT, exFAT) a rename
    // that refuses to replace; where it has neither, an exclusively created empty `to` that a
    // rename replaces. False with errno set when the move failed; EEXIST: `to` is taken.
    static bool moveWithoutReplacing(const QString& from, const QString& to, const FileCalls& calls);
};
