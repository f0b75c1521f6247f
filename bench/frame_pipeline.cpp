// Milliseconds per camera picture through the frame processing, against the floor of one copy
// of the picture plus one smooth drawImage of it scaled into a 1280 x 720 view.

#include "camera/transformmanager.h"
#include "camera/videoframeprocessing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>

#include <cstdio>
#include <functional>

namespace {

// The view size both the floor and the pipeline cases draw into; 1920 x 1080 and 3840 x 2160
// pictures both scale to exactly 1280 x 720 in it.
const QSize View(1280, 720);

// Writes whole QRgb values per pixel, so it relies on a 32-bit format such as RGB32 or ARGB32;
// qRgb sets alpha to 0xFF, so both formats hold the same opaque gradient (red 127 at x = width /
// 2).
QImage cameraPicture(const QSize& size, QImage::Format format)
{
    QImage picture(size, format);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb(x * 255 / size.width(), y * 255 / size.height(), (x + y) & 0xFF);
    }
    return picture;
}

// Best of several rounds, so that another process on the machine does not decide the figure.
double millisecondsPerFrame(int frames, const std::function<void()>& oneFrame)
{
    // Three untimed calls first, so first-use costs stay out of the timed rounds.
    for (int i = 0; i < 3; ++i)
        oneFrame();
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < frames; ++i)
            oneFrame();
        // Each round's total is divided by the frame count and only the smallest round survives;
        // 60 frames in 120 ms gives 2.0 ms.
        best = std::min(best, timer.nsecsElapsed() / 1e6 / frames);
    }
    return best;
}

double floorMilliseconds(const QImage& picture, int frames)
{
    QImage view(View, QImage::Format_ARGB32_Premultiplied);
    // The target keeps the picture's aspect ratio and sits at the top left corner of the view.
    const QRect target = QRect(QPoint(0, 0), picture.size().scaled(View, Qt::KeepAspectRatio));
    return millisecondsPerFrame(frames, [&] {
        // Copying inside the timed call makes every frame pay one full copy, the floor's share of
        // the pipeline's buffer copy.
        const QImage copy = picture.copy();
        QPainter painter(&view);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, copy);
    });
}

struct Case {
    const char* name;
    bool effects;
    bool zoomAndTurn;
};

double pipelineMilliseconds(const QImage& picture, const Case& setup, int frames)
{
    // The manager gets world, camera and view sizes before the buffer sizes are updated; zoom and
    // rotation come only after that, and only for the zoom-and-turn case.
    QSharedPointer<TransformManager> manager(new TransformManager);
    manager->setAnnotationWorldSize(QSize(4000, 3000));
    manager->setCameraResolution(picture.size());
    manager->setViewSize(View);
    VideoFrameProcessing processor;
    processor.setTransformManager(manager);
    manager->requestUpdateBuffersSize();
    if (setup.zoomAndTurn) {
        manager->setRotation(OrthogonalRotation(1));
        manager->setZoom(2.0);
    }
    processor.negativeEffect(setup.effects);
    processor.blackAndWhiteEffect(setup.effects);
    // Counts newFrame signals; when none arrive, the timing is still returned and only a warning
    // goes to stderr.
    int announced = 0;
    QObject::connect(&processor, &VideoFrameProcessing::newFrame, [&announced] { ++announced; });
    const double ms = millisecondsPerFrame(frames, [&] {
        processor.newVideoFrame(&picture);  // the capture thread's share: copy into the buffer
        QCoreApplication::processEvents();  // the main thread's share: the queued redraw
    });
    if (announced == 0)
        std::fprintf(stderr, "no frame was announced for %s\n", setup.name);
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    // Falls back to the offscreen platform unless one is already set, so the benchmark runs
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const Case cases[] = {
        {"plain", false, false},
        {"negative + black-and-white", true, false},
        {"plain, zoom 2 + rotation 90", false, true},
    };
    std::printf("%-11s %-7s %-30s %9s %7s\n", "picture", "format", "case", "ms/frame", "floor x");
    for (const QSize size : {QSize(1920, 1080), QSize(3840, 2160)}) {
        // Wider than 2000 pixels means the 2160p picture, timed over 20 frames a round instead of
        // 60.
        const int frames = size.width() > 2000 ? 20 : 60;
        for (const auto& [format, formatName] : {std::pair{QImage::Format_RGB32, "RGB32"},
                                                 std::pair{QImage::Format_ARGB32, "ARGB32"}}) {
            const QImage picture = cameraPicture(size, format);
            const QString label = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            const double floor = floorMilliseconds(picture, frames);
            std::printf("%-11s %-7s %-30s %9.2f %7s\n", qPrintable(label), formatName, "floor (copy + drawImage)", floor,
                        "1.00");
            for (const Case& setup : cases) {
                const double ms = pipelineMilliseconds(picture, setup, frames);
                // The last column is this case's time over the floor of the same picture and
                // format.
                std::printf("%-11s %-7s %-30s %9.2f %7.2f\n", qPrintable(label), formatName, setup.name, ms, ms / floor);
            }
        }
    }
    std::printf("goal: plain within 2x of the floor, effects within 3x\n");
    return 0;
}
