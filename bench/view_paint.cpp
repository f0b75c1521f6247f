// The view's paint of the composed picture into a 1280 x 720 widget, against a bare
// QPainter::drawImage of the same picture with the same transform and render hints.
// Pictures: the composed frame of a 1920 x 1080 and a 3840 x 2160 recording (fitted through the
// view transform) and the view-size frame outside a recording (one image pixel per device
// pixel). Goal: the view within 1.2x of the bare draw. Runs itself again at device pixel
// ratio 2 (QT_SCALE_FACTOR) unless a ratio is given.

#include "bench/benchsupport.h"
#include "camera/transformmanager.h"
#include "engine/drawenginescene.h"
#include "engine/scenecamerapainter.h"
#include "view/viewout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QSize kWidget(1280, 720);

class GradientCamera : public SceneCameraPainter
{
public:
    void drawMainCamera(QPainter& painter, const QPoint& offset) override
    {
        const QSize size(painter.device()->width(), painter.device()->height());
        QLinearGradient gradient(0, 0, size.width(), size.height());
        gradient.setColorAt(0, QColor(30, 60, 90));
        gradient.setColorAt(1, QColor(200, 180, 120));
        painter.fillRect(QRect(offset, size), gradient);
    }
    void drawPip(QPainter&) override {}
    bool drawAnnotationsOverPip() const override { return true; }
};

using bench::fastest;

// Milliseconds per call, the fastest of several rounds.
template <typename Paint>
double timePaint(Paint paint, int iterations)
{
    paint();  // warm up
    std::vector<double> rounds;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < iterations; ++i)
            paint();
        rounds.push_back(timer.nsecsElapsed() / 1e6 / iterations);
    }
    return fastest(rounds);
}

struct Result
{
    QString name;
    double view = 0;
    double bare = 0;
    double bareOpaque = 0;  // the same picture as opaque RGB32, to compare formats
};

Result measure(const QSize& recordSize)
{
    DrawEngineScene scene;
    auto transforms = QSharedPointer<TransformManager>::create();
    scene.setCameraPainter(std::make_shared<GradientCamera>());
    scene.setTransformManager(transforms);
    ViewOut view;
    view.resize(kWidget);
    view.setTransformManager(transforms);
    scene.setView(&view);
    view.setScene(&scene);
    transforms->setViewSize(view.paintedSize());
    view.applyResize();
    if (recordSize.isValid())
        transforms->recordStart(recordSize);
    scene.redrawForce();
    QCoreApplication::processEvents();
    const QImage* composed = scene.resultImage();
    if (!composed || composed->isNull()) {
        std::fprintf(stderr, "no composed picture\n");
        return {};
    }

    // The widget's backing store on this platform.
    const qreal ratio = view.deviceRatio();
    QImage target(view.paintedSize(), QImage::Format_RGB32);
    target.setDevicePixelRatio(ratio);
    const int iterations = composed->width() > 2000 ? 10 : 30;

    Result result;
    result.name = QStringLiteral("%1x%2 %3 at ratio %4")
                      .arg(composed->width())
                      .arg(composed->height())
                      .arg(recordSize.isValid() ? "recording" : "live")
                      .arg(ratio);
    result.view = timePaint([&] { view.render(&target); }, iterations);
    const QTransform transform = view.imageToWidgetTransform();
    result.bare = timePaint(
        [&] {
            QPainter painter(&target);
            painter.setRenderHints(DrawEngineScene::RenderHintsForPainter);
            painter.setTransform(transform);
            painter.drawImage(QPointF(0, 0), *composed);
        },
        iterations);
    const QImage opaque = composed->convertToFormat(QImage::Format_RGB32);
    result.bareOpaque = timePaint(
        [&] {
            QPainter painter(&target);
            painter.setRenderHints(DrawEngineScene::RenderHintsForPainter);
            painter.setTransform(transform);
            painter.drawImage(QPointF(0, 0), opaque);
        },
        iterations);
    if (recordSize.isValid())
        transforms->recordStop();
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenUnlessSet();
    const bool child = qEnvironmentVariableIsSet("QT_SCALE_FACTOR");
    QApplication app(argc, argv);
    bench::hideDebugMessages();

    bool met = true;
    for (const QSize& record : {QSize(1920, 1080), QSize(3840, 2160), QSize()}) {
        const Result result = measure(record);
        const double ratio = result.bare > 0 ? result.view / result.bare : 0;
        const bool ok = result.bare > 0 && ratio <= 1.2;
        met = met && ok;
        std::printf("%-34s view %7.2f ms  bare drawImage %7.2f ms  ratio %.2f %s  (as RGB32 %7.2f ms)\n",
                    qPrintable(result.name), result.view, result.bare, ratio, ok ? "ok" : "OVER 1.2",
                    result.bareOpaque);
    }
    std::fflush(stdout);

    if (!child) {
        QProcess again;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        again.setProcessEnvironment(environment);
        again.setProcessChannelMode(QProcess::ForwardedChannels);
        again.start(QCoreApplication::applicationFilePath(), QStringList());
        again.waitForFinished(-1);
        met = met && again.exitStatus() == QProcess::NormalExit && again.exitCode() == 0;
    }
    return met ? 0 : 1;
}
