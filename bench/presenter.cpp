// Composition of one 1920 x 1080 frame with a presenter tool on, each against plain
// composition in the same run: the spotlight, and the laser moving once per frame, within 1.3x;
// the magnifier at its largest lens (half the smaller side) within 2x, its camera cut included.
// Also prints the area that one laser move repaints.

#include "bench/benchscene.h"
#include "bench/benchsupport.h"
#include "camera/transformmanager.h"
#include "camera/videoframeprocessing.h"
#include "engine/drawenginescene.h"
#include "engine/scenecamerapainter.h"
#include "engine/lasertool.h"
#include "engine/magnifytool.h"
#include "engine/presentermanager.h"
#include "engine/spotlighttool.h"
#include "engine/timestamptool.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
using bench::fastest;
using bench::kFrame;
using bench::median;

enum Mode { Plain, SpotLight, Laser, Magnifier, ModeCount };
const char* const kNames[ModeCount] = {"plain", "spotlight", "laser moving", "magnifier 50 %"};

// The main camera as the engine hub wires it: a frame processor that paints the camera picture
// into the frame and cuts the lens, and the four tools in the hub's order.
struct PresenterScene
{
    PresenterScene()
        : camera(bench::gradientPicture(QImage::Format_RGB32))
    {
        scene.setTransformManager(transforms);
        processor.setTransformManager(transforms);
        transforms->setCameraResolution(kFrame);
        transforms->setViewSize(kFrame);
        processor.bufferSizeChange(kFrame);
        scene.setCameraPainter(std::make_shared<ResultPainter>(processor));
        laser = new LaserTool;
        spot = new SpotLightTool;
        lens = new MagnifyTool;
        presenter->pushTool(laser);
        presenter->pushTool(spot);
        presenter->pushTool(lens);
        presenter->pushTool(new TimeStampTool);
        presenter->setTransformManager(transforms);
        presenter->setEngine(&scene);
        presenter->setVideoProcessing(&processor);
        scene.setPresenterManager(presenter);
        laser->changeView(kFrame);
        spot->changeView(kFrame);
        lens->changeView(kFrame);
        laser->setLaserProperties(LaserProperties{QColor(246, 247, 27), 10});
        spot->setProperties(SpotLightProperties{1, Qt::black, 30, 0.6});
        lens->setProperties(MagnifyProperties{1, 50, 2.0});
        cameraFrame();
    }

    // A camera picture arrives and is processed, as on the capture queue and the main thread.
    void cameraFrame()
    {
        processor.newVideoFrame(&camera);
        QCoreApplication::processEvents();
    }
    void composeFrame() { bench::composeFrame(scene); }

    class ResultPainter : public SceneCameraPainter
    {
    public:
        explicit ResultPainter(VideoFrameProcessing& processor)
        {
            QObject::connect(&processor, &VideoFrameProcessing::newFrame, &processor,
                             [this](const QImage* img, QPointF) { m_result = img; });
        }
        void drawMainCamera(QPainter& painter, const QPoint& offset) override
        {
            if (m_result)
                painter.drawImage(offset, *m_result);
        }
        void drawPip(QPainter&) override {}
        bool drawAnnotationsOverPip() const override { return true; }

    private:
        const QImage* m_result = nullptr;
    };

    QImage camera;
    QSharedPointer<TransformManager> transforms = QSharedPointer<TransformManager>::create();
    DrawEngineScene scene;
    VideoFrameProcessing processor;
    QSharedPointer<PresenterManager> presenter = QSharedPointer<PresenterManager>::create();
    LaserTool* laser;
    SpotLightTool* spot;
    MagnifyTool* lens;
};

}  // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    bench::hideDebugMessages();

    PresenterScene s;
    s.composeFrame();
    const QImage* composed = s.scene.resultImage();
    if (!composed || composed->size() != kFrame || composed->pixelColor(1900, 1000) == QColor(Qt::black)) {
        std::fprintf(stderr, "the scene composes no 1920x1080 camera picture\n");
        return 2;
    }
    int step = 0;
    QRect laserRect;
    QObject::connect(s.presenter.data(), &PresenterManager::redrawPartial, [&laserRect](QRect r) { laserRect = r; });
    // One frame of each mode: a camera picture, then what the tool adds, then a full composition.
    auto switchTo = [&s](Mode mode) {
        s.laser->setEnabled(mode == Laser);
        s.spot->setEnabled(mode == SpotLight);
        s.lens->setEnabled(mode == Magnifier);
        QCoreApplication::processEvents();
    };
    auto frame = [&](Mode mode) {
        s.cameraFrame();
        if (mode == Laser)
            s.laser->mouseChange(QPointF(400 + (step++ % 400) * 2, 500), Qt::NoButton, Qt::NoModifier);
        s.composeFrame();
    };

    constexpr int kRounds = 40;
    constexpr int kFramesPerRound = 4;
    std::vector<std::vector<double>> perFrameMs(ModeCount);
    for (int round = 0; round < kRounds; ++round) {
        for (int mode = 0; mode < ModeCount; ++mode) {
            switchTo(Mode(mode));
            frame(Mode(mode));
            QElapsedTimer timer;
            timer.start();
            for (int f = 0; f < kFramesPerRound; ++f)
                frame(Mode(mode));
            perFrameMs[mode].push_back(timer.nsecsElapsed() / 1e6 / kFramesPerRound);
        }
    }
    const double plain = fastest(perFrameMs[Plain]);
    bool met = true;
    for (int mode = 0; mode < ModeCount; ++mode) {
        const double ratio = fastest(perFrameMs[mode]) / plain;
        const double goal = mode == Magnifier ? 2.0 : 1.3;
        const bool ok = ratio <= goal;
        if (mode != Plain)
            met = met && ok;
        std::printf("1920x1080 %-15s %.2f ms fastest, %.2f ms median; / plain %.2f (goal <= %.1f): %s\n",
                    kNames[mode], fastest(perFrameMs[mode]), median(perFrameMs[mode]), ratio, goal,
                    mode == Plain ? "-" : ok ? "met" : "NOT MET");
    }
    switchTo(Laser);
    s.laser->mouseChange(QPointF(960, 540), Qt::NoButton, Qt::NoModifier);
    s.laser->mouseChange(QPointF(970, 545), Qt::NoButton, Qt::NoModifier);
    std::printf("one laser move repaints %dx%d frame pixels (%.1f %% of the frame)\n", laserRect.width(),
                laserRect.height(), 100.0 * laserRect.width() * laserRect.height() / (kFrame.width() * kFrame.height()));
    return met ? 0 : 1;
}
