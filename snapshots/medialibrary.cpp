/*
 * Holds one Media per file lying directly in the watched folders, keyed by path, and reports every
 * change to observers through signals. refresh() schedules a debounced rescan, and refreshNow
 * rebuilds the whole table from the folder listings. Files the program writes, or that are
 * dropped, arrive through grabFiles. Renames and removals, which the entries themselves report, go
 * through fileRenamed and filesRemoved. Every removal ends in destroyEntries, which takes back all
 * unstarted thumbnail jobs of the batch first, so each destructor waits only for jobs already
 * running.
 */
#include "snapshots/medialibrary.h"

#include "core/debounce.h"
#include "snapshots/media.h"
#include "snapshots/mediatraits.h"
#include "snapshots/snapshotslog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

namespace {

constexpr int RefreshDelayMs = 10;

}  // namespace

// Rejects any of <>:"/\|?*, control characters 0x00 to 0x1F, any "..", and the empty string.
const QRegExp MediaLibrary::InvalidNamePattern(
    QStringLiteral("[<>:\\\\/\"|?*]|[\\x00-\\x1F]|(\\.\\.)|(^$)"), Qt::CaseSensitive, QRegExp::RegExp);

// One bracket class built from the escaped characters, so it matches any single one of them.
const QRegExp MediaLibrary::InvalidPrefix(
    QStringLiteral("[") + QRegExp::escape(QStringLiteral("\\/:*?\"<>|")) + QStringLiteral("]"), Qt::CaseSensitive,
    QRegExp::RegExp);

bool MediaLibrary::isValidTitleName(const QString& name)
{
    // A leading dot hides the file, and the library lists no hidden files.
    return !name.contains(InvalidNamePattern) && !name.isEmpty() && !name.startsWith(QLatin1Char('.'))
        && !name.trimmed().isEmpty();
}

MediaLibrary::MediaLibrary(QObject* parent)
    : QObject(parent)
    , _filters(MediaTraits::mediaFilesFilters())
    , _refreshDebounce(new Debounce(RefreshDelayMs, this))
{
    connect(_refreshDebounce, &Debounce::timeout, this, &MediaLibrary::refreshNow);
    // The first scan goes through the debounce instead of running here.
    _refreshDebounce->startIfIdle();
}

MediaLibrary::~MediaLibrary()
{
    clearItems();
}

void MediaLibrary::setDirectories(const QStringList& directories)
{
    QStringList distinct = directories;
    // Order is kept and duplicates are dropped, so setting the same list again starts no rescan.
    distinct.removeDuplicates();
    if (distinct == _directories)
        return;
    _directories = distinct;
    refresh();
}

void MediaLibrary::setDefaultDirectory(const QString& directory)
{
    _defaultDirectory = directory;
}

QList<Media*> MediaLibrary::medias() const
{
    return _entries.values();
}

Media* MediaLibrary::findMedia(const QString& path) const
{
    return _entries.value(keyOf(path), nullptr);
}

void MediaLibrary::clearItems()
{
    const QList<Media*> old = _entries.values();
    // The table is emptied before the signal, so observers that re-read medias() see none of the
    // old pointers.
    _entries.clear();
    emit allMediasChanged();
    destroyEntries(old);
}

void MediaLibrary::openFile(const QString& path)
{
    emit openFileRequested(path);
}

void MediaLibrary::refresh()
{
    _refreshDebounce->startIfIdle();
}

void MediaLibrary::refreshNow()
{
    // This scan answers every request made so far.
    _refreshDebounce->cancel();
    const QList<Media*> old = _entries.values();
    _entries.clear();
    // With no folders, observers hear of the empty library before the old entries go. With
    // folders, the old entries go first and one allMediasChanged follows the rebuild.
    if (_directories.isEmpty()) {
        emit allMediasChanged();
        destroyEntries(old);
        return;
    }
    destroyEntries(old);
    for (const QString& folder : qAsConst(_directories)) {
        if (folder.isEmpty())
            continue;
        const QDir dir(folder);
        // Only files: a folder named like a picture is not one.
        const QFileInfoList infos = dir.entryInfoList(_filters, QDir::Files, QDir::NoSort);
        for (const QFileInfo& info : infos) {
            // The key joins the folder as stored with the file name and need not be absolute;
            // keyOf falls back to comparing absolute paths.
            const QString path = dir.filePath(info.fileName());
            Media* previous = _entries.value(path);
            _entries.insert(path, new Media(path, this));
            delete previous;
        }
    }
    emit allMediasChanged();
}

void MediaLibrary::filesAdded(const QStringList& files)
{
    grabFiles(files, Qt::IgnoreAction);
}

void MediaLibrary::grabFiles(const QStringList& files, Qt::DropAction action)
{
    QStringList errors;
    QList<Media*> added;
    const bool copyOrMove = (action & (Qt::CopyAction | Qt::MoveAction)) != 0;
    for (const QString& given : files) {
        QString path = given;
        const QFileInfo info(path);
        // Keys are compared as strings, so only absolute, normalised paths are taken;
        // "shots/a.png" is skipped.
        if (path != info.absoluteFilePath()) {
            qCCritical(lcSnapshots).noquote() << "Media '" + path + "' does not match its absolute path";
            continue;
        }
        if (!QDir::match(_filters, info.fileName())) {
            qCWarning(lcSnapshots) << "MediaLibrary::filesAdded file" << path << "is not in filters";
            continue;
        }
        if (copyOrMove) {
            if (_defaultDirectory.isEmpty()) {
                qCWarning(lcSnapshots) << "MediaLibrary::filesAdded file" << path << "is not in any directories";
                continue;
            }
            // Example: /in/a.png with default folder /snaps targets /snaps/a.png.
            const QString target = QDir(QDir(_defaultDirectory).absolutePath()).filePath(info.fileName());
            // An existing file of that name, the source itself included, is never replaced.
            bool done = false;
            if (info.isFile() && !QFileInfo::exists(target)) {
                done = (action & Qt::MoveAction) ? QFile::rename(path, target) : QFile::copy(path, target);
            }
            if (!done) {
                errors.append(given);
                qCWarning(lcSnapshots) << "MediaLibrary::filesAdded file" << path
                                       << "can not be copied/moved to watched directory";
                continue;
            }
            path = target;
        }
        const QFileInfo file(path);
        // A file gets no entry when its folder does not equal a watched folder string exactly, or
        // when it is not a regular file.
        if (!_directories.contains(file.absolutePath()) || !file.isFile())
            continue;
        const QString key = file.absoluteFilePath();
        Media* previous = _entries.value(key);
        // A file already listed is replaced. Observers drop the old entry before it is destroyed,
        // and the new one goes out in mediasAdded.
        if (previous) {
            QList<Media*> removed{previous};
            emit mediasRemoved(removed);
        }
        auto* media = new Media(key, this);
        _entries.insert(key, media);
        if (previous)
            destroyEntries({previous});
        added.append(media);
    }
    // The entries go out before the error: an observer's message box runs events, and a refresh
    // among them destroys every entry in `added`.
    emit mediasAdded(added);
    if (!errors.isEmpty())
        emit mediasError(errors, action);
}

void MediaLibrary::filesRemoved(const QStringList& files)
{
    QList<Media*> removed;
    for (const QString& path : files) {
        const QString key = keyOf(path);
        if (key.isEmpty())
            continue;
        removed.append(_entries.take(key));
    }
    emit mediasRemoved(removed);
    destroyEntries(removed);
}

void MediaLibrary::fileRenamed(const QString& oldFilePath, const QString& newFilePath)
{
    const QString oldKey = keyOf(oldFilePath);
    if (oldKey.isEmpty())
        return;
    Media* media = _entries.take(oldKey);
    // An entry already under the new path is removed, so the renamed entry takes that key; the new
    // path is used as given, without keyOf.
    Media* stale = _entries.take(newFilePath);
    if (stale) {
        QList<Media*> removed{stale};
        emit mediasRemoved(removed);
        destroyEntries(removed);
    }
    _entries.insert(newFilePath, media);
    emit mediaRenamed(media);
}

QString MediaLibrary::keyOf(const QString& path) const
{
    // Looks the path up as a key first, then scans every entry comparing absolute paths.
    if (_entries.contains(path))
        return path;
    for (auto it = _entries.constBegin(); it != _entries.constEnd(); ++it) {
        if (it.value()->absoluteFilePath() == path)
            return it.key();
    }
    return {};
}

void MediaLibrary::destroyEntries(const QList<Media*>& entries)
{
    for (Media* media : entries)
        media->dropQueuedThumbnailJobs();
    // Each destruction now waits at most for a job already running.
    qDeleteAll(entries);
}
