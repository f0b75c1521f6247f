#include "snapshots/snapsetrecovery.h"

#include "core/fileflock.h"
#include "core/settingskeys.h"
#include "core/sharedsettingslist.h"
#include "core/systemerror.h"
#include "snapshots/pdfimageio.h"
#include "snapshots/snapshotmanager.h"
#include "snapshots/snapshotslog.h"
#include "snapshots/tiffpagewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QtDebug>

const QString SnapSetRecovery::PartialTag = QStringLiteral(".partial");

namespace {

QString partialFilesKey()
{
    return settingsKey(SGroup::SnapSetFile, SKey::PartialFiles);
}

void changePartialFiles(QSettings* settings, const QString& partial, bool add)
{
    SharedSettingsList files(settings, partialFilesKey());
    const bool written = add ? files.add(partial) : files.remove(partial);
    if (settings && !written)
        qCDebug(lcSnapshots).noquote() << "Could not record the snap-set file" << partial << "in" << settings->fileName();
}

}  // namespace

void SnapSetRecovery::addPartialFile(QSettings* settings, const QString& partial)
{
    changePartialFiles(settings, partial, true);
}

void SnapSetRecovery::removePartialFile(QSettings* settings, const QString& partial)
{
    changePartialFiles(settings, partial, false);
}

QStringList SnapSetRecovery::recover(QSettings* settings, const FileCalls& calls)
{
    QStringList recovered;
    if (!settings)
        return recovered;
    settings->sync();
    // ".<name>.XXXXXX.partial": the name the set was to have, a hidden one when it was still to
    // be named by the user.
    static const QRegularExpression partialName(
        QStringLiteral("^\\.+(.+\\.(pdf|tif))\\.[A-Za-z0-9]{6}%1$").arg(QRegularExpression::escape(PartialTag)));
    const QStringList recorded = SharedSettingsList(settings, partialFilesKey()).entries();
    for (const QString& partial : recorded) {
        const QFileInfo info(partial);
        const QRegularExpressionMatch match = partialName.match(info.fileName());
        if (!info.isAbsolute() || !match.hasMatch()) {
            qCWarning(lcSnapshots).noquote() << "The snap-set record" << partial << "names no partial file; forgetting it";
            removePartialFile(settings, partial);
            continue;
        }
        if (!info.exists()) {
            // The set ended, or the file was removed, before its record went.
            removePartialFile(settings, partial);
            continue;
        }
        const FileFlock lock(partial);
        if (!lock.held()) {
            if (lock.heldElsewhere())
                qCDebug(lcSnapshots).noquote() << "The snap set" << partial << "is still being written";
            else
                qCWarning(lcSnapshots).noquote() << "Could not lock" << partial << ":" << systemErrorText(lock.error());
            continue;
        }
        QString error;
        const bool tiff = match.captured(2) == QLatin1String("tif");
        const int pages = tiff ? TiffPageWriter::repairFile(partial, &error) : PdfImageIO::repairFile(partial, &error);
        if (pages < 0) {
            qCWarning(lcSnapshots).noquote() << "Could not recover the snap set" << partial << ":" << error;
            continue;
        }
        if (pages == 0) {
            qCWarning(lcSnapshots).noquote() << "The interrupted snap set" << partial << "holds no complete page; removing it";
            if (QFile::remove(partial))
                removePartialFile(settings, partial);
            else
                qCWarning(lcSnapshots).noquote() << "Could not remove" << partial;
            continue;
        }
        const QString wanted = info.absoluteDir().filePath(match.captured(1));
        QString target;
        int moveError = 0;
        if (!filemoves::moveToFreeName(partial, [&wanted] { return SnapshotManager::freeNameBeside(wanted); }, &target,
                &moveError, calls)) {
            qCWarning(lcSnapshots).noquote() << "Could not move the recovered snap set" << partial << "to" << target << ":"
                                 << systemErrorText(moveError);
            continue;
        }
        removePartialFile(settings, partial);
        qCWarning(lcSnapshots).noquote() << "Recovered" << pages << "pages of an interrupted snap set as" << target;
        recovered.append(target);
    }
    return recovered;
}
