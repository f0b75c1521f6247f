#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPixmap>
#include <QSize>

class MediaLibrary;
class QDir;
class QThreadPool;

namespace __internal {
class ThumbnailLoader;
}

// One captured file of the media library: its name, time, kind and thumbnail. Created and
// destroyed by its library (its Qt parent) in the GUI thread; thumbnails are decoded on a
// process-wide pool of two threads.
class Media : public QObject
{
    Q_OBJECT

public:
    // Persisted nowhere, but compared by callers: keep the numbers.
    enum Kind { Unknown = 0, Image = 1, Video = 2, Pdf = 3 };
    Q_ENUM(Kind)

    // The longest side of a thumbnail in device-independent pixels; the browser shows them as
    // 96-pixel icons, and 2,000 of them must stay within a few tens of megabytes.
    static constexpr int ThumbnailSide = 96;

    Media(const QString& path, QObject* parent);
    ~Media() override;

    void setPath(const QString& path);

    QFileInfo fileInfo() const;
    Kind kind() const;
    QString fileName() const;
    QDateTime lastModified() const;
    QString absoluteFilePath() const;

    // The name without its last suffix.
    QString titleName() const;
    // Gives the file the title `name` with its old suffix; true when the file has that name
    // afterwards. Names with a path separator, control characters, "..", only blanks or
    // nothing are refused, so the file never leaves its folder.
    bool setTitleName(const QString& name);

    // Re-reads name, time and kind, and loads the thumbnail again.
    void reload();
    void loadThumbnail();
    // The thumbnail, or the placeholder of the kind while there is none (the first call
    // queues the load). GUI thread only.
    QPixmap thumbnail() const;
    bool hasThumbnail() const;

    // Opens the file in the program the desktop associates with it (through the library).
    void run() const;
    // Removes the file for good; on success the library destroys this entry before the call
    // returns.
    bool deleteFile();
    void moveToDir(const QDir& dir);
    static bool moveToDir(MediaLibrary* library, const QString& from, const QString& to);

    // Takes this entry's thumbnail jobs that have not started back from the pool. Called for
    // every entry of a batch before any is destroyed, so that the pool does not go on
    // starting jobs the next destructions would have to wait for.
    void dropQueuedThumbnailJobs();

    static Kind kindOfPath(const QString& path);
    // The side of the square a thumbnail is fitted into, in device pixels.
    static int thumbnailDeviceSide();
    static QThreadPool* thumbnailLoaderPool();
    static QPixmap placeholder(Kind kind);

signals:
    // Emitted on a pool thread after each thumbnail job of this entry (also one whose picture
    // was thrown away); connect with a queued connection to touch widgets.
    void thumbnailChanged();

private:
    friend class __internal::ThumbnailLoader;

    MediaLibrary* library() const;
    // Called by a job on a pool thread.
    void deliverThumbnail(const QString& jobPath, const QImage& image);
    // Takes back this entry's jobs that have not started and waits for the running ones.
    void cancelThumbnailJobs();

    QFileInfo _fileInfo;
    Kind _kind = Unknown;
    QString _fileName;
    QDateTime _lastModified;
    // Guards the members above and the thumbnail state below against the pool threads.
    mutable QMutex _lock{QMutex::Recursive};
    mutable QImage _thumbnailImage;  // made by a pool thread
    mutable QPixmap _thumbnail;  // made from _thumbnailImage in the GUI thread
    mutable bool _requested = false;
    // This entry's jobs that have not reported as started; guarded by the pool's job lock.
    QList<__internal::ThumbnailLoader*> _queuedJobs;
    int _runningJobs = 0;  // guarded by the pool's job lock
};
