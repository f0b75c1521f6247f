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

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

const QString SnapSetRecovery::PartialTag = QStringLiteral(".partial");

namespace {

// Names tried when another program takes the free name between the check and the move.
constexpr int MaxMoveAttempts = 100;

QString partialFilesKey()
{
    return settingsKey(SGroup::SnapSetFile, SKey::PartialFiles);
}

void changePartialFiles(QSettings* settings, const QString& partial, bool add)
{
    SharedSettingsList files(settings, partialFilesKey());
    const bool written = add ? files.add(partial) : files.remove(partial);
    if (settings && !written)
        qCWarning(lcSnapshots).noquote() << "Could not record the snap-set file" << partial << "in" << settings->fileName();
}

}  // namespace

SnapSetRecovery::FileCalls SnapSetRecovery::FileCalls::system()
{
    FileCalls calls;
    calls.link = [](const char* from, const char* to) { return ::link(from, to); };
    calls.renameNoReplace = [](const char* from, const char* to) {
        return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    };
    return calls;
}

void SnapSetRecovery::addPartialFile(QSettings* settings, const QString& partial)
{
    changePartialFiles(settings, partial, true);
}

void SnapSetRecovery::removePartialFile(QSettings* settings, const QString& partial)
{
    changePartialFiles(settings, partial, false);
}

bool SnapSetRecovery::moveWithoutReplacing(const QString& from, const QString& to, const FileCalls& calls)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (calls.link(source.constData(), target.constData()) == 0) {
        if (::unlink(source.constData()) != 0)
            qCWarning(lcSnapshots).noquote() << "Could not remove" << from << ":" << systemErrorText(errno);
        return true;
    }
    // FAT and exFAT have no hard links (EPERM); some file systems say so otherwise.
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK)
        return false;
    if (calls.renameNoReplace(source.constData(), target.constData()) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    // Nor a rename that refuses to replace: the name is taken by a new empty file of our own,
    // which the rename then replaces.
    const int placeholder = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (placeholder < 0)
        return false;
    if (::close(placeholder) != 0)
        qCWarning(lcSnapshots).noquote() << "Could not close" << to << ":" << systemErrorText(errno);
    if (::rename(source.constData(), target.constData()) == 0)
        return true;
    const int error = errno;
    if (::unlink(target.constData()) != 0)
        qCWarning(lcSnapshots).noquote() << "Could not remove" << to << ":" << systemErrorText(errno);
    errno = error;
    return false;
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
    const QStringList recorded = settings->value(partialFilesKey()).toStringList();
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
        int moveError = EEXIST;
        for (int attempt = 0; attempt < MaxMoveAttempts && moveError == EEXIST; ++attempt) {
            target = SnapshotManager::freeNameBeside(wanted);
            moveError = moveWithoutReplacing(partial, target, calls) ? 0 : errno;
        }
        if (moveError != 0) {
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
