#pragma once

#include <QString>
#include <QStringList>

// The files of single-file snap sets that a crash left behind. A set's file grows under a hidden
// partial name in its own folder (".<name>.XXXXXX" followed by PartialTag), locked while it is
// written; at the next start each one no process holds is cut back to its last complete page,
// moved to a free name made from <name>, and announced like any new file.
class SnapSetRecovery
{
public:
    // The end of a partial file's name.
    static const QString PartialTag;

    // Recovers the partial files in `dir`; the absolute paths of the files made from them. A
    // partial file without a complete page is removed; one that cannot be repaired stays.
    static QStringList recover(const QString& dir);
};
