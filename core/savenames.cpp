#include "core/savenames.h"

#include <QDir>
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
    qWarning().noquote() << "The" << what << (stored.isEmpty() ? QStringLiteral("(none)") : stored)
                         << "is not an absolute path; saving in" << folder;
    return folder;
}

}  // namespace savenames
