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
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const QString SnapSetRecovery::PartialTag = QStringLiteral(".partial");

namespace {

QString partialFilesKey()
{
    return settingsKey(SGroup::SnapSetFile, SKey::PartialFiles);
}

// The names other than `partial` under which its folder holds the very file `partial` names,
// those the user sees first. A crash between the two steps of a move into place (a hard link,
// then the removal of the old name) leaves the finished file under both names.
QStringList otherNamesOf(const QString& partial, const struct stat& file)
{
    QStringList visible;
    QStringList hidden;
    const QFileInfo info(partial);
    const QDir folder = info.absoluteDir();
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (name == info.fileName())
            continue;
        struct stat entry {};
        const QString path = folder.filePath(name);
        if (::lstat(QFile::encodeName(path).constData(), &entry) != 0 || entry.st_dev != file.st_dev
            || entry.st_ino != file.st_ino)
            continue;
        (name.startsWith(QLatin1Char('.')) ? hidden : visible).append(path);
    }
    return visible + hidden;
}

// Puts a set whose move into place a crash interrupted where the user sees it, leaving its bytes
// as they are: under `other`, the name it was moved to, or, when that is the hidden name of a set
// to be named at its end, under a free name made from `wanted`. Then only the partial name goes.
// The name the set has; empty when that failed.
QString placeFinishedSet(const QString& partial, const QString& other, const QString& wanted,
    const filemoves::FileCalls& calls)
{
    QString placed = other;
    if (QFileInfo(other).fileName().startsWith(QLatin1Char('.'))) {
        int moveError = 0;
        if (!filemoves::moveToFreeName(other, [&wanted] { return SnapshotManager::freeNameBeside(wanted); }, &placed,
                &moveError, calls)) {
            qCWarning(lcSnapshots).noquote() << "Could not move the finished snap set" << other << "to" << placed << ":"
                                             << systemErrorText(moveError);
            return QString();
        }
    }
    if (::unlink(QFile::encodeName(partial).constData()) != 0) {
        qCWarning(lcSnapshots).noquote() << "Could not remove" << partial << ":" << systemErrorText(errno);
        return QString();
    }
    qCWarning(lcSnapshots).noquote() << "The interrupted snap set" << partial << "was finished as" << placed
                                     << "; its partial name is removed";
    return placed;
}

// Whether `partial` still names the file open on `descriptor`: what is moved or removed by name
// must be what was checked and repaired, not what someone put under the name since.
bool stillNames(const QString& partial, int descriptor, const filemoves::FileCalls& calls)
{
    struct stat named {};
    struct stat open {};
    return calls.lstat(QFile::encodeName(partial).constData(), &named) == 0 && ::fstat(descriptor, &open) == 0
        && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// The hidden names that the move into place of the set listed as `partial` may give it: for a set
// begun under a hidden name (one to be named at its end), that name, or the free name beside it
// that the move takes once that is taken (SnapshotManager::freeNameBeside). Sets begun under a
// visible name, and finished sets listed under their hidden name, are moved to visible names only.
bool isOwnHiddenName(const QString& name, const QString& partial)
{
    // ".<begun>.XXXXXX.partial"
    const QString listed = QFileInfo(partial).fileName();
    constexpr int UniqueLength = 7;  // ".XXXXXX"
    if (!listed.endsWith(SnapSetRecovery::PartialTag) || listed.size() <= 1 + UniqueLength + SnapSetRecovery::PartialTag.size())
        return false;
    const QString begun = listed.mid(1, listed.size() - 1 - UniqueLength - SnapSetRecovery::PartialTag.size());
    if (!begun.startsWith(QLatin1Char('.')))
        return false;
    return name == begun || SnapshotManager::isFreeNameBeside(name, QFileInfo(partial).absoluteDir().filePath(begun));
}

// The name of the file listed as `partial` that no move of this program gives a snap set's file,
// as warnings show it: a name outside its folder (its folder holds `others` besides `partial`,
// and the file has `links` names), or a hidden one there that is no name of the set's own. Empty
// when every name is one of the program's.
QString foreignName(const QString& partial, const QStringList& others, nlink_t links)
{
    if (links > nlink_t(1 + others.size()))
        return QStringLiteral("a name outside its folder");
    for (const QString& other : others) {
        const QString name = QFileInfo(other).fileName();
        if (name.startsWith(QLatin1Char('.')) && !isOwnHiddenName(name, partial))
            return QStringLiteral("the name ") + other;
    }
    return QString();
}

// What becomes of a listed name once it is dealt with.
enum class Record { Keep, Forget };

// Recovers the set listed as `partial`, appending the name it gets to `recovered`.
Record recoverListed(const QString& partial, const filemoves::FileCalls& calls, QStringList* recovered)
{
    const QString wanted = SnapSetRecovery::recoveredName(partial);
    if (wanted.isEmpty()) {
        qCWarning(lcSnapshots).noquote() << "The snap-set record" << partial << "names no partial file; forgetting it";
        return Record::Forget;
    }
    struct stat entry {};
    if (::lstat(QFile::encodeName(partial).constData(), &entry) != 0 && errno == ENOENT) {
        // The set ended, or the file was removed, before its record went.
        return Record::Forget;
    }
    // Read-write and not through a link: the repair changes the very file checked and locked.
    const FileFlock lock(partial, O_RDWR | O_NOFOLLOW);
    if (lock.notRegularFile()) {
        // A set is only ever written into a regular file of its own; a link, even to a file,
        // leads to someone else's.
        qCWarning(lcSnapshots).noquote() << "The snap-set record" << partial
                                         << "names no regular file (a link, FIFO or device); forgetting it and "
                                            "leaving what is there";
        return Record::Forget;
    }
    if (!lock.held()) {
        if (lock.heldElsewhere())
            qCDebug(lcSnapshots).noquote() << "The snap set" << partial << "is still being written";
        else
            qCWarning(lcSnapshots).noquote() << "Could not lock" << partial << ":" << lock.errorString();
        return Record::Keep;
    }
    const auto replaced = [&] {
        if (stillNames(partial, lock.descriptor(), calls))
            return false;
        qCWarning(lcSnapshots).noquote() << "The snap-set file" << partial
                                         << "was replaced while it was recovered; forgetting it and leaving what is there";
        return true;
    };
    if (replaced())
        return Record::Forget;
    struct stat file {};
    if (::fstat(lock.descriptor(), &file) != 0) {
        qCWarning(lcSnapshots).noquote() << "Could not look at" << partial << ":" << systemErrorText(errno);
        return Record::Keep;
    }
    if (file.st_nlink > 1) {
        const QStringList others = otherNamesOf(partial, file);
        // A name that none of this program's moves gives is someone else's: a repair or a move
        // would change their file.
        const QString foreign = foreignName(partial, others, file.st_nlink);
        if (!foreign.isEmpty()) {
            qCWarning(lcSnapshots).noquote()
                << QStringLiteral("The snap-set record %1 names a file that also has %2, so it is someone else's; "
                                  "forgetting the record and leaving the file under all its names")
                       .arg(partial, foreign);
            return Record::Forget;
        }
        const QString placed = placeFinishedSet(partial, others.first(), wanted, calls);
        if (placed.isEmpty())
            return Record::Keep;
        recovered->append(placed);
        return Record::Forget;
    }
    QString error;
    const bool tiff = wanted.endsWith(QLatin1String(".tif"));
    const int pages = tiff ? TiffPageWriter::repairFile(lock.descriptor(), &error)
                           : PdfImageIO::repairFile(lock.descriptor(), &error);
    if (pages < 0) {
        qCWarning(lcSnapshots).noquote() << "Could not recover the snap set" << partial << ":" << error;
        return Record::Keep;
    }
    if (replaced())
        return Record::Forget;
    if (pages == 0) {
        qCWarning(lcSnapshots).noquote() << "The interrupted snap set" << partial << "holds no complete page; removing it";
        if (::unlink(QFile::encodeName(partial).constData()) == 0)
            return Record::Forget;
        qCWarning(lcSnapshots).noquote() << "Could not remove" << partial << ":" << systemErrorText(errno);
        return Record::Keep;
    }
    QString target;
    int moveError = 0;
    if (!filemoves::moveToFreeName(partial, [&wanted] { return SnapshotManager::freeNameBeside(wanted); }, &target,
            &moveError, calls)) {
        qCWarning(lcSnapshots).noquote() << "Could not move the recovered snap set" << partial << "to" << target << ":"
                                         << systemErrorText(moveError);
        return Record::Keep;
    }
    qCWarning(lcSnapshots).noquote() << "Recovered" << pages << "pages of an interrupted snap set as" << target;
    recovered->append(target);
    return Record::Forget;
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

QString SnapSetRecovery::recoveredName(const QString& partial)
{
    // ".<name>.XXXXXX.partial": the name the set was to have, a hidden one when it was still to
    // be named by the user; or ".<name>" alone: a finished set that could not be moved to the
    // name the user chose.
    static const QRegularExpression partialName(
        QStringLiteral("^\\.+(.+\\.(pdf|tif))(\\.[A-Za-z0-9]{6}%1)?$").arg(QRegularExpression::escape(PartialTag)));
    const QFileInfo info(partial);
    const QRegularExpressionMatch match = partialName.match(info.fileName());
    if (!info.isAbsolute() || !match.hasMatch())
        return QString();
    return info.absoluteDir().filePath(match.captured(1));
}

QStringList SnapSetRecovery::recover(QSettings* settings, const FileCalls& calls, const std::function<bool()>& stopRequested)
{
    QStringList recovered;
    if (!settings)
        return recovered;
    settings->sync();
    SharedSettingsList list(settings, partialFilesKey());
    const QStringList recorded = list.entries();
    QStringList forgotten;
    for (const QString& partial : recorded) {
        if (stopRequested && stopRequested())
            break;
        if (recoverListed(partial, calls, &recovered) == Record::Forget)
            forgotten.append(partial);
    }
    // One change for them all, since each change rewrites the whole settings file. A crash before
    // it leaves records of files that are gone or in place, which the next start forgets.
    if (!forgotten.isEmpty())
        list.removeEntries(forgotten);
    return recovered;
}
