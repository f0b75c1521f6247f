/*
 * Naming helpers for saved files. cleanPrefix rewrites the prefix one character at a time.
 * absoluteFolderOr picks the stored folder or a standard one and logs the switch.
 * existingDialogFolder creates the program's own default folder when that is the one missing;
 * otherwise it climbs to the nearest existing folder.
 */
#include "core/savenames.h"
#include "core/corelog.h"

#include <QDir>
#include <QFileInfo>
#include <QtDebug>

namespace savenames {

QString cleanPrefix(const QString& prefix)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString clean = prefix;
    bool onlyDotsAndBlanks = true;
    for (QChar& c : clean) {
        if (forbidden.contains(c) || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
        // Checked after the replacement, so a "_" that replaced a character counts as content:
        // "..." gives empty, but ".:" gives "._".
        if (c != QLatin1Char('.') && !c.isSpace())
            onlyDotsAndBlanks = false;
    }
    return onlyDotsAndBlanks ? QString() : clean;
}

QString absoluteFolderOr(const QString& stored, QStandardPaths::StandardLocation fallback, const QString& what)
{
    if (!stored.isEmpty() && QDir::isAbsolutePath(stored))
        return QDir::cleanPath(stored);
    QString folder = QStandardPaths::writableLocation(fallback);
    if (folder.isEmpty())
        folder = QDir::homePath();
    qCWarning(lcCore).noquote() << "The" << what << (stored.isEmpty() ? QStringLiteral("(none)") : stored)
                         << "is not an absolute path; saving in" << folder;
    return folder;
}

QString existingDialogFolder(const QString& folder)
{
    if (folder.isEmpty())
        return folder;
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    // The caller's text is returned as given, not the cleaned absolute form.
    if (QFileInfo(clean).isDir())
        return folder;
    for (const auto location : {QStandardPaths::PicturesLocation, QStandardPaths::MoviesLocation}) {
        const QString own = QStandardPaths::writableLocation(location);
        if (own.isEmpty() || QDir::cleanPath(own) != clean)
            continue;
        if (QDir().mkpath(clean))
            return clean;
        qCWarning(lcCore).noquote() << "Could not create the folder" << clean;
    }
    QString nearest = clean;
    while (!QFileInfo(nearest).isDir()) {
        const QString up = QFileInfo(nearest).absolutePath();
        // At the root, absolutePath gives back the same path; a root that is no folder ends the
        // climb in the home folder.
        if (up == nearest)
            return QDir::homePath();
        nearest = up;
    }
    return nearest;
}

}  // namespace savenames
