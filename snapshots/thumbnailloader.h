#pragma once

#include <QImage>
#include <QRunnable>
#include <QSize>
#include <QString>

class Media;
class QMutex;
class QWaitCondition;

namespace __internal {

// One thumbnail decode for one entry, run on Media's pool and deleted by it. The entry takes
// back its jobs that have not started and waits for running ones before it goes, so `media`
// is valid for the whole run.
class ThumbnailLoader : public QRunnable
{
public:
    // `side`: the square the thumbnail is fitted into, in device pixels.
    ThumbnailLoader(Media* media, const QString& path, int side);

    void run() override;

    // A scaled decode of the picture or the video's first frame, letter-boxed into a square of
    // `side`; null for other files and for files that cannot be decoded. Any thread.
    static QImage decode(const QString& path, int side);

    // Guards every entry's list of queued jobs and count of running ones.
    static QMutex& jobLock();
    // Signalled under jobLock() whenever a job starts or ends.
    static QWaitCondition& jobsChanged();

private:
    Media* _media;
    QString _path;
    int _side;
};

}  // namespace __internal
