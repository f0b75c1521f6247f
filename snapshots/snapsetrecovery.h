#pragma once

#include "core/filemoves.h"

#include <QString>
#include <QStringList>

#include <functional>

class QSettings;

// The files of single-file snap sets that a crash left behind. A set's file grows under a hidden
// partial name in its own folder (".<name>.XXXXXX" followed by PartialTag), locked while it is
// written and recorded in the settings (group "snapSetFile", key "partialFiles") until the set
// ends. At the next start each recorded file no process holds is cut back to its last complete
// page, moved to a free name made from <name>, and announced like any new file. A recorded file
// that is already in place under another name in its folder (a crash came between the hard link
// and the removal of the partial name) is left as it is, only its partial name removed, and
// announced. A finished set that could not be moved to the name the user chose is recorded under
// its hidden name (".<name>") and recovered the same way. Files the settings do not name are
// never touched, whatever their names; a recorded name that holds no regular file (a symbolic
// link, even to a file; a FIFO, a device), or a file that also has a name none of the program's
// moves gives (one outside its folder, a hidden one not of the set's own), is forgotten, and what
// it holds is left as it is, under all its names. The file checked and locked is the one
// repaired, and moved or removed only while its name still holds it.
class SnapSetRecovery
{
public:
    // The end of a partial file's name.
    static const QString PartialTag;

    // The system calls that give a recovered file its name; a test replaces them to play a file
    // system without hard links.
    using FileCalls = filemoves::FileCalls;

    // Records `partial` as a file this program is writing, or no longer writing; written to disk
    // at once, since only what is there survives a crash.
    static void addPartialFile(QSettings* settings, const QString& partial);
    static void removePartialFile(QSettings* settings, const QString& partial);
    // The name recovery gives the recorded file `partial` (an absolute path), before a taken
    // name moves it aside; empty when `partial` is no name a set is written under.
    static QString recoveredName(const QString& partial);

    // Recovers the partial files recorded in `settings`; the absolute paths of the files made
    // from them. A file without a complete page is removed; one that is held by a running
    // program, or that cannot be repaired or moved, stays with its record, for a later start.
    // `stopRequested` is asked before each record is looked at; once it says so, the records not
    // yet looked at stay for a later start. The records dealt with go in one change of the list.
    static QStringList recover(QSettings* settings, const FileCalls& calls = FileCalls::system(),
        const std::function<bool()>& stopRequested = {});
};
