/*
 * Keeps one library file's name, time and kind behind a recursive mutex, and loads its thumbnail
 * asynchronously. thumbnail() turns a decoded image into a pixmap in the GUI thread. Before there
 * is one, it queues a ThumbnailLoader job on a shared pool of two threads on the first call and
 * returns a placeholder for the kind. The job reports back through deliverThumbnail, which emits
 * thumbnailChanged. Jobs are listed under the loader's job lock, so destruction can take back
 * unstarted ones and wait on jobsChanged for the rest. Renames, moves and deletions change the
 * disk first, then tell the parent library.
 */
#include "snapshots/media.h"

#include "snapshots/imageformat.h"
#include "snapshots/medialibrary.h"
#include "snapshots/mediatraits.h"
#include "snapshots/snapshotslog.h"
#include "snapshots/thumbnailloader.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QMutexLocker>
#include <QPainter>
#include <QThreadPool>
#include <QWaitCondition>

using __internal::ThumbnailLoader;

namespace {

const QString PlaceholderFolder = QStringLiteral(":/themeMetro/icons/thumbnails/");

}  // namespace

Media::Media(const QString& path, QObject* parent)
    : QObject(parent)
{
    setPath(path);
}

Media::~Media()
{
    cancelThumbnailJobs();
}

void Media::setPath(const QString& path)
{
    QMutexLocker locker(&_lock);
    // An empty path clears every field instead of building a QFileInfo for it.
    if (path.isEmpty()) {
        _fileInfo = QFileInfo();
        _fileName.clear();
        _lastModified = QDateTime();
        _kind = Unknown;
        return;
    }
    _fileInfo = QFileInfo(path);
    _fileName = _fileInfo.fileName();
    _lastModified = _fileInfo.lastModified();
    _kind = kindOfPath(path);
}

QFileInfo Media::fileInfo() const
{
    QMutexLocker locker(&_lock);
    return _fileInfo;
}

Media::Kind Media::kind() const
{
    QMutexLocker locker(&_lock);
    return _kind;
}

QString Media::fileName() const
{
    QMutexLocker locker(&_lock);
    return _fileName;
}

QDateTime Media::lastModified() const
{
    QMutexLocker locker(&_lock);
    return _lastModified;
}

QString Media::absoluteFilePath() const
{
    QMutexLocker locker(&_lock);
    return _fileInfo.absoluteFilePath();
}

QString Media::titleName() const
{
    QMutexLocker locker(&_lock);
    return QFileInfo(_fileName).completeBaseName();
}

bool Media::setTitleName(const QString& name)
{
    QMutexLocker locker(&_lock);
    // The lock is recursive because titleName and setPath below lock it again on this thread.
    if (titleName() == name)
        return true;
    if (!MediaLibrary::isValidTitleName(name)) {
        qCWarning(lcSnapshots) << "Refused to rename" << _fileInfo.absoluteFilePath() << "to" << name;
        return false;
    }
    const QString suffix = _fileInfo.suffix();
    // Example: renaming shot.png to beach gives beach.png in the same folder; a file without a
    // suffix gets the bare name.
    const QString newFileName = suffix.isEmpty() ? name : name + QLatin1Char('.') + suffix;
    const QString oldPath = _fileInfo.absoluteFilePath();
    const QString newPath = _fileInfo.absolutePath() + QLatin1Char('/') + newFileName;
    // An existing file of the new name is refused rather than overwritten.
    if (QFileInfo::exists(newPath) || !QFile::rename(oldPath, newPath))
        return false;
    setPath(newPath);
    // The library moves its entry from the old key to the new path.
    if (MediaLibrary* owner = library())
        owner->fileRenamed(oldPath, newPath);
    return true;
}

void Media::reload()
{
    setPath(absoluteFilePath());
    loadThumbnail();
}

void Media::loadThumbnail()
{
    QMutexLocker locker(&_lock);
    // The job takes the path and side now, so deliverThumbnail can drop its result when the
    // entry's path has changed by then.
    auto* job = new ThumbnailLoader(this, _fileInfo.absoluteFilePath(), thumbnailDeviceSide());
    {
        QMutexLocker jobs(&ThumbnailLoader::jobLock());
        // Listed before start, so cancelThumbnailJobs can find the job even before the pool picks
        // it up.
        _queuedJobs.append(job);
    }
    thumbnailLoaderPool()->start(job, 0);
}

QPixmap Media::thumbnail() const
{
    QMutexLocker locker(&_lock);
    if (!_thumbnailImage.isNull()) {
        // Pixmaps belong to the GUI thread, so the pool's image is converted here on first use and
        // then released.
        _thumbnail = QPixmap::fromImage(_thumbnailImage);
        _thumbnailImage = QImage();
    }
    if (!_thumbnail.isNull())
        return _thumbnail;
    // _requested stops each call from queueing another job while one is pending; deliverThumbnail
    // clears it on a non-null result.
    if (!_requested) {
        _requested = true;
        const_cast<Media*>(this)->loadThumbnail();
    }
    return placeholder(_kind);
}

bool Media::hasThumbnail() const
{
    QMutexLocker locker(&_lock);
    return !_thumbnail.isNull() || !_thumbnailImage.isNull();
}

void Media::run() const
{
    if (MediaLibrary* owner = library())
        owner->openFile(absoluteFilePath());
}

bool Media::deleteFile()
{
    QString path;
    {
        QMutexLocker locker(&_lock);
        path = _fileInfo.absoluteFilePath();
        QFile file(path);
        if (!file.remove()) {
            qCWarning(lcSnapshots).noquote() << "Can not delete media: " << path << file.errorString();
            return false;
        }
    }
    if (MediaLibrary* owner = library())
        owner->filesRemoved({path});
    return true;
}

void Media::moveToDir(const QDir& dir)
{
    const QString current = absoluteFilePath();
    const QString target = dir.filePath(fileName());
    // Moving a file into the folder it already lies in does nothing.
    if (target == current)
        return;
    moveToDir(library(), current, target);
}

bool Media::moveToDir(MediaLibrary* library, const QString& from, const QString& to)
{
    // An existing target is refused. On success the library drops the old entry, and grabFiles
    // lists the new path only if its folder is watched.
    if (QFileInfo::exists(to) || !QFile::rename(from, to)) {
        qCWarning(lcSnapshots) << "Can not move media" << from << "to" << to;
        return false;
    }
    if (library) {
        library->filesRemoved({from});
        library->grabFiles({to}, Qt::IgnoreAction);
    }
    return true;
}

Media::Kind Media::kindOfPath(const QString& path)
{
    if (path.isEmpty())
        return Unknown;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // Example: clip.MP4 gives mp4. Video is checked first, then PDF, then images; a name without a
    // dot or ending in one is Unknown.
    const QString suffix = dot < 0 ? QString() : path.mid(dot + 1).toLower();
    if (suffix.isEmpty())
        return Unknown;
    for (const QString& video : MediaTraits::videoSuffixes()) {
        if (suffix.compare(video, Qt::CaseInsensitive) == 0)
            return Video;
    }
    if (ImageFormat::Pdf.suffixes().contains(suffix))
        return Pdf;
    if (MediaTraits::imageSuffixes().contains(suffix))
        return Image;
    return Unknown;
}

int Media::thumbnailDeviceSide()
{
    // Example: at a device pixel ratio of 2 the side is 192; at 1.5 it is 144.
    return static_cast<int>(ThumbnailSide * qApp->devicePixelRatio());
}

QThreadPool* Media::thumbnailLoaderPool()
{
    // Never destroyed: entries may still be waiting for it while static objects go.
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setObjectName(QStringLiteral("Thumbnails"));
        created->setMaxThreadCount(2);
        return created;
    }();
    return pool;
}

QPixmap Media::placeholder(Kind kind)
{
    static QHash<int, QPixmap> pictures;
    // Unknown shares the image placeholder, so at most three pixmaps are ever cached.
    const int key = kind == Unknown ? Image : kind;
    auto found = pictures.constFind(key);
    if (found != pictures.constEnd())
        return *found;
    QString file = QStringLiteral("image.svg");
    if (key == Video)
        file = QStringLiteral("video.svg");
    else if (key == Pdf)
        file = QStringLiteral("pdf.svg");
    QPixmap picture(PlaceholderFolder + file);
    if (picture.isNull()) {
        qCWarning(lcSnapshots) << "Missing thumbnail placeholder" << PlaceholderFolder + file;
        // A missing resource still yields a visible dark gray square of ThumbnailSide pixels, and
        // that fallback is cached too.
        picture = QPixmap(ThumbnailSide, ThumbnailSide);
        picture.fill(Qt::darkGray);
    }
    pictures.insert(key, picture);
    return picture;
}

MediaLibrary* Media::library() const
{
    return qobject_cast<MediaLibrary*>(parent());
}

void Media::deliverThumbnail(const QString& jobPath, const QImage& image)
{
    if (image.isNull())
        return;
    {
        QMutexLocker locker(&_lock);
        // A result for a path the entry no longer has, after a rename or reload, is thrown away,
        // but the signal still fires.
        if (_fileInfo.absoluteFilePath() == jobPath)
            _thumbnailImage = image;
        _requested = false;
    }
    emit thumbnailChanged();
}

void Media::dropQueuedThumbnailJobs()
{
    QThreadPool* pool = thumbnailLoaderPool();
    QMutexLocker jobs(&ThumbnailLoader::jobLock());
    for (auto it = _queuedJobs.begin(); it != _queuedJobs.end();) {
        // tryTake succeeds only for a job the pool has not started; ownership then returns here,
        // hence the delete.
        if (pool->tryTake(*it)) {
            delete *it;
            it = _queuedJobs.erase(it);
        } else {
            ++it;
        }
    }
}

void Media::cancelThumbnailJobs()
{
    dropQueuedThumbnailJobs();
    QMutexLocker jobs(&ThumbnailLoader::jobLock());
    // What is left has started: a single decode of one small thumbnail.
    while (!_queuedJobs.isEmpty() || _runningJobs > 0)
        ThumbnailLoader::jobsChanged().wait(&ThumbnailLoader::jobLock());
}
