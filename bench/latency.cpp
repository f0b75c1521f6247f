// Capture-to-screen latency: from the moment the virtual camera takes a picture to the end of
// the view's paint that shows it, through the whole engine as the application wires it (capture
// thread, frame processing, camera holder, scene composition, view). The camera stamps each
// picture with the moment it was taken (VirtualCamera::captureTime); the view reads the stamp
// back at the end of each paint from the composed picture it has just painted. The view is as
// large as the camera picture, as on a full-screen display of that size, so the picture reaches
// it pixel for pixel and the stamp survives. Median and 95th percentile at 1080p30 and 2160p30.
// Goal: the 95th percentile under one frame period plus the paint, 45 ms at 30 frames a second.

#include "bench/benchsupport.h"
#include "capture/virtualcamera.h"
#include "capture/virtualdevices.h"
#include "core/appsettings.h"
#include "core/engineclient.h"
#include "core/engineserver.h"
#include "core/enginetransport.h"
#include "core/guiclient.h"
#include "core/guiserver.h"
#include "core/guitransport.h"
#include "core/sharedmetatypes.h"
#include "engine/annotguiproxyacceptor.h"
#include "engine/drawenginescene.h"
#include "view/viewout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int FramesPerSecond = 30;
constexpr double GoalMs = 45.0;
constexpr int WarmUpMs = 1500;
constexpr int Samples = 240;

int64_t nowMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Notes, at the end of each paint, how old the camera picture it showed was: once per
// picture, at its first paint.
class TimedView : public ViewOut
{
public:
    std::vector<double> latenciesMs;
    std::vector<double> paintsMs;
    int unreadable = 0;
    int firstNumber = -1;
    int lastNumber = -1;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QElapsedTimer paint;
        paint.start();
        ViewOut::paintEvent(event);
        const int64_t end = nowMicroseconds();
        const QImage* shown = scene() ? scene()->resultImage() : nullptr;
        if (!shown || shown->isNull() || shown->width() < 4)
            return;
        const int number = VirtualCamera::frameNumber(shown->constBits());
        const int64_t taken = VirtualCamera::captureTime(shown->constBits());
        if (number < 0 || taken < 0) {
            ++unreadable;  // no camera picture yet, or the stamp did not survive
            return;
        }
        if (number == lastNumber)
            return;
        if (firstNumber < 0)
            firstNumber = number;
        lastNumber = number;
        latenciesMs.push_back((end - taken) / 1000.0);
        paintsMs.push_back(paint.nsecsElapsed() / 1e6);
    }
};

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(fraction * double(values.size() - 1) + 0.5));
    return values[index];
}

struct Result
{
    double median = 0;
    double p95 = 0;
    double paintMedian = 0;
    int shown = 0;
    int passedOver = 0;
    int unreadable = 0;
};

Result measure(const QSize& size)
{
    QTemporaryDir config;
    std::unique_ptr<AppSettings> settings =
        AppSettings::initialize(config.path(), config.path() + QStringLiteral("/legacy"), QString(), nullptr);
    EngineServer server;
    EngineClient client;
    EngineTransport transport(&client, &server);
    GuiServer guiServer;
    GuiClient guiClient;
    GuiTransport guiTransport(&guiClient, &guiServer);
    auto hub = std::make_unique<AnnotGuiProxyAcceptor>(settings.get());
    hub->setServer(&server);
    hub->setGuiClient(&guiClient);

    TimedView view;
    view.resize(size);
    view.show();
    hub->setView(&view);
    view.applyResize();

    nsVideoLM::CameraCfg camera;
    camera.devName = VirtualDevices::DocumentCameraName;
    camera.devUniqueID = VirtualDevices::DocumentCameraId;
    camera.codec = QStringLiteral("BGRA");
    camera.resolution = size;
    emit client.setMainCamera(camera, nsVideoLM::MicCfg(), record::RecordOptions());

    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < WarmUpMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    view.latenciesMs.clear();
    view.paintsMs.clear();
    view.unreadable = 0;
    view.firstNumber = -1;
    const int timeoutMs = 3 * Samples * 1000 / FramesPerSecond;
    clock.restart();
    while (int(view.latenciesMs.size()) < Samples && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    Result result;
    result.median = percentile(view.latenciesMs, 0.5);
    result.p95 = percentile(view.latenciesMs, 0.95);
    result.paintMedian = percentile(view.paintsMs, 0.5);
    result.shown = int(view.latenciesMs.size());
    result.passedOver = view.firstNumber < 0 ? 0 : view.lastNumber - view.firstNumber + 1 - result.shown;
    result.unreadable = view.unreadable;

    emit client.releaseMainCamera();
    hub->setView(nullptr);
    hub.reset();
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenUnlessSet();
    qputenv("LUMORA_VIRTUAL_DEVICES", "1");
    QApplication app(argc, argv);
    bench::hideDebugMessages();
    registerSharedMetaTypes();
    VirtualDevices::setFramesPerSecond(FramesPerSecond);

    bool met = true;
    std::printf("%-12s %9s %9s %11s %7s %12s  goal p95 < %.0f ms\n", "camera", "median", "p95", "paint (med)",
                "shown", "passed over", GoalMs);
    for (const QSize& size : {QSize(1920, 1080), QSize(3840, 2160)}) {
        const Result result = measure(size);
        const bool ok = result.shown >= Samples / 2 && result.p95 < GoalMs;
        met = met && ok;
        const QString name = QStringLiteral("%1x%2@%3").arg(size.width()).arg(size.height()).arg(FramesPerSecond);
        std::printf("%-12s %6.1f ms %6.1f ms %8.1f ms %7d %12d  %s\n", qPrintable(name), result.median, result.p95,
                    result.paintMedian, result.shown, result.passedOver, ok ? "ok" : "OVER");
        if (result.unreadable)
            std::printf("  %d paints showed no readable stamp\n", result.unreadable);
    }
    return met ? 0 : 1;
}
