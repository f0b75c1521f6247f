/*
 * Keeps the single error text that a snap-set writer reports to its manager, and works out which
 * folder a set is written to from a settings group.
 */
#include "snapshots/snapsetwriter.h"
#include "snapshots/snapshotslog.h"

#include "core/savenames.h"
#include "core/settingskeys.h"
#include "snapshots/snapshotmanager.h"

#include <QSettings>
#include <QStandardPaths>
#include <QtDebug>

SnapSetWriter::SnapSetWriter(SnapshotManager* manager, QSettings* settings)
    : QObject(manager)
    , m_manager(manager)
{
    Q_UNUSED(settings)
}

QString SnapSetWriter::targetDir(const QSettings* settings, const QString& group)
{
    // The key is the group, a slash and SKey::SaveToDir. A null settings pointer gives an empty
    // stored value, and savenames::absoluteFolderOr then picks between that value and the Pictures
    // location.
    const QString stored = settings ? settings->value(group + QLatin1Char('/') + SKey::SaveToDir).toString() : QString();
    return savenames::absoluteFolderOr(stored, QStandardPaths::PicturesLocation, QStringLiteral("snap-set folder"));
}

void SnapSetWriter::setError(const QString& text)
{
    // Only the first failure is kept, and later setError calls change nothing.
    if (!m_errorString.isEmpty())
        return;
    m_errorString = text;
    // A debug line: the snapshot manager tells the user and logs the warning.
    qCDebug(lcSnapshots).noquote() << "Snap set:" << text;
}

void SnapSetWriter::addError(const QString& text)
{
    if (m_errorString.isEmpty()) {
        setError(text);
        return;
    }
    // Appended after a space, so "A." followed by "B." reads "A. B.".
    m_errorString += QLatin1Char(' ') + text;
    qCDebug(lcSnapshots).noquote() << "Snap set:" << text;
}

void SnapSetWriter::replaceError(const QString& text)
{
    // Overwrites the text in every case. An empty text clears it, and hasFailed() then turns false
    // again.
    m_errorString = text;
    qCDebug(lcSnapshots).noquote() << "Snap set:" << text;
}
