#include "snapshots/thumbnailloader.h"

#include "core/picturelimits.h"

#include "snapshots/ffmpegvideothumbnail.h"
#include "snapshots/imagefit.h"
#include "snapshots/media.h"
#include "snapshots/snapshotslog.h"

#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

namespace __internal {

ThumbnailLoader::ThumbnailLoader(Media* media, const QString& path, int side)
    : _media(media)
    , _path(path)
    , _side(side)
{
}

QMutex& ThumbnailLoader::jobLock()
{
    static QMutex lock;
    return lock;
}

QWaitCondition& ThumbnailLoader::jobsChanged()
{
    static QWaitCondition condition;
    return condition;
}

void ThumbnailLoader::run()
{
    {
        QMutexLocker locker(&jobLock());
        _media->_queuedJobs.removeOne(this);
        ++_media->_runningJobs;
        jobsChanged().wakeAll();
    }
    _media->deliverThumbnail(_path, decode(_path, _side));
    QMutexLocker locker(&jobLock());
    --_media->_runningJobs;
    jobsChanged().wakeAll();
}

QImage ThumbnailLoader::decode(const QString& path, int side)
{
    if (side <= 0)
        return {};
    const QSize square(side, side);
    QImage image;
    switch (Media::kindOfPath(path)) {
    case Media::Image: {
        QImageReader reader(path);
        const QSize size = reader.size();
        // Some readers (PNG among them) decode the whole picture before they scale it: one
        // whose size is unknown or above the cap keeps its placeholder, undecoded.
        if (!size.isValid() || pixelCount(size) > MaxPicturePixels) {
            qCDebug(lcSnapshots) << "No thumbnail for" << path << "of" << size << "pixels";
            return {};
        }
        // Decoding a large picture at full size would cost tens of megabytes per job; the
        // readers of JPEG and others scale while they decode.
        if (size.width() > side || size.height() > side)
            reader.setScaledSize(size.scaled(square, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        image = reader.read();
        break;
    }
    case Media::Video:
        image = decodeVideoThumbnail(path, square);
        break;
    case Media::Pdf:
    case Media::Unknown:
        break;
    }
    if (image.isNull())
        return {};
    if (image.size() == square)
        return image;
    return Imaging::scaleAndFitIn(image, square);
}

}  // namespace __internal
