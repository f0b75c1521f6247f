// The media browser on a full save folder: 2,000 camera-sized JPEG snapshots (1920x1080) and
// 20 short recordings. Measures the time to list the folder and paint the first screen of the
// thumbnail view, the time until every thumbnail is made, the GUI thread's longest stall
// meanwhile (seen by a 1 ms timer), the memory the thumbnails take, and a refresh of the whole
// folder while thumbnails are still loading.
//
// Goals: first screen under 300 ms, no stall over 50 ms, thumbnails under 100 MB.
//
//   medialibrary [--quick]     --quick: 200 snapshots and 4 recordings

#include "snapshots/media.h"
#include "snapshots/medialibrary.h"
#include "ui/mediabrowserwidget.h"
#include "ui/medialistwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr double FirstScreenGoalMs = 300;
constexpr double StallGoalMs = 50;
constexpr double MemoryGoalMb = 100;

QImage cameraLikePicture(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(230, 225, 210));
    gradient.setColorAt(1, QColor(120, 130, 150));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QColor(30, 30, 40));
    QFont font = painter.font();
    font.setPixelSize(size.height() / 30);
    painter.setFont(font);
    for (int row = 0; row < 25; ++row)
        painter.drawText(QPointF(size.width() * 0.1, size.height() * (0.1 + row * 0.032)),
            QStringLiteral("Line %1: the quick brown fox jumps over the lazy dog").arg(row));
    painter.setBrush(QColor(200, 40, 40));
    painter.drawEllipse(QRectF(size.width() * 0.6, size.height() * 0.5, size.width() * 0.25, size.height() * 0.3));
    return image;
}

bool makeFolder(const QString& folder, int snapshots, int recordings)
{
    const QString first = folder + QStringLiteral("/snapshot_0000.jpg");
    if (!cameraLikePicture(QSize(1920, 1080)).save(first, "JPEG", 80))
        return false;
    for (int i = 1; i < snapshots; ++i) {
        if (!QFile::copy(first, folder + QStringLiteral("/snapshot_%1.jpg").arg(i, 4, 10, QLatin1Char('0'))))
            return false;
    }
    const QString video = folder + QStringLiteral("/recording_00.mp4");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=25",
                                               "-t", "3", "-pix_fmt", "yuv420p", video});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAllStandardError().constData());
        return false;
    }
    for (int i = 1; i < recordings; ++i) {
        if (!QFile::copy(video, folder + QStringLiteral("/recording_%1.mp4").arg(i, 2, 10, QLatin1Char('0'))))
            return false;
    }
    return true;
}

double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0);
}

// Watches the GUI thread with a 1 ms timer and keeps the longest gap between two ticks.
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        _timer.setTimerType(Qt::PreciseTimer);
        connect(&_timer, &QTimer::timeout, this, [this] {
            _longest = std::max(_longest, _sinceTick.nsecsElapsed() / 1e6);
            _sinceTick.restart();
        });
    }
    void start()
    {
        _longest = 0;
        _sinceTick.start();
        _timer.start(1);
    }
    double stop()
    {
        _timer.stop();
        return _longest;
    }

private:
    QTimer _timer;
    QElapsedTimer _sinceTick;
    double _longest = 0;
};

bool allThumbnailsMade(MediaLibrary* library)
{
    const QList<Media*> medias = library->medias();
    return std::all_of(medias.begin(), medias.end(), [](Media* media) { return media->hasThumbnail(); });
}

double thumbnailMb(MediaLibrary* library)
{
    double bytes = 0;
    for (Media* media : library->medias()) {
        const QPixmap thumbnail = media->thumbnail();
        bytes += double(thumbnail.width()) * thumbnail.height() * thumbnail.depth() / 8;
    }
    return bytes / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    const int snapshots = quick ? 200 : 2000;
    const int recordings = quick ? 4 : 20;

    QTemporaryDir dir;
    if (!dir.isValid() || !makeFolder(dir.path(), snapshots, recordings)) {
        std::fprintf(stderr, "could not make the test folder\n");
        return 1;
    }
    std::printf("%d snapshots (1920x1080 JPEG) and %d recordings (3 s, 1920x1080)\n", snapshots, recordings);

    MediaLibrary library(nullptr);
    library.setDirectories({dir.path()});
    MediaBrowserWidget panel;
    panel.setObjectName(QStringLiteral("snapshots"));
    panel.resize(360, 1000);
    StallMeter meter;
    const double residentBefore = residentMb();

    QElapsedTimer clock;
    clock.start();
    library.refreshNow();
    panel.setMediaLibrary(&library);
    panel.show();
    panel.repaint();
    const double firstScreenMs = clock.nsecsElapsed() / 1e6;

    meter.start();
    // Checked now and then: walking every entry on each pass would be a stall of its own.
    bool allMade = false;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] { allMade = allThumbnailsMade(&library); });
    check.start(50);
    while (!allMade)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    check.stop();
    // Let the queued notifications reach the items and the folded repaint run.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double allMadeMs = clock.nsecsElapsed() / 1e6 - 100;
    const double stallMs = meter.stop();
    const double memoryMb = thumbnailMb(&library);
    const double residentGrowthMb = residentMb() - residentBefore;

    // A refresh while the pool still has most of its jobs queued.
    panel.setMediaLibrary(nullptr);
    library.clearItems();
    library.refreshNow();
    panel.setMediaLibrary(&library);
    QCoreApplication::processEvents();
    clock.restart();
    library.refreshNow();
    const double refreshMs = clock.nsecsElapsed() / 1e6;
    panel.setMediaLibrary(nullptr);
    library.clearItems();
    Media::thumbnailLoaderPool()->waitForDone();

    std::printf("first screen of the thumbnail view: %8.1f ms   (goal < %.0f ms)\n", firstScreenMs, FirstScreenGoalMs);
    std::printf("every thumbnail made:               %8.1f ms\n", allMadeMs);
    std::printf("longest GUI stall meanwhile:        %8.1f ms   (goal < %.0f ms)\n", stallMs, StallGoalMs);
    std::printf("thumbnail memory:                   %8.1f MB   (goal < %.0f MB)\n", memoryMb, MemoryGoalMb);
    std::printf("process memory growth:              %8.1f MB\n", residentGrowthMb);
    std::printf("refresh while thumbnails load:      %8.1f ms\n", refreshMs);

    const bool met = firstScreenMs < FirstScreenGoalMs && stallMs < StallGoalMs && memoryMb < MemoryGoalMb;
    if (!met)
        std::printf("goal missed\n");
    return met ? 0 : 1;
}
