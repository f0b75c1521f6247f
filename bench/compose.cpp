// Composition of one 1920 x 1080 frame with 0, 50 and 500 finished pen strokes over a camera
// picture. The layer caches should keep the cost nearly flat: 500 strokes within 1.3x of none.

#include "bench/benchscene.h"
#include "bench/benchsupport.h"
#include "camera/transformmanager.h"
#include "engine/drawenginescene.h"
#include "engine/simpleannotpen.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {
using bench::fastest;
using bench::median;

struct BenchScene
{
    explicit BenchScene(int strokes)
    {
        bench::setUpPictureScene(scene, transforms);
        bench::drawFinishedStrokes(scene, prototype, strokes);
    }
    void composeFrame() { bench::composeFrame(scene); }

    DrawEngineScene scene;
    QSharedPointer<TransformManager> transforms = QSharedPointer<TransformManager>::create();
    SimpleAnnotPen prototype;
};
}  // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    qSetMessagePattern(QString());
    bench::hideDebugMessages();

    const int counts[] = {0, 50, 500};
    std::vector<std::unique_ptr<BenchScene>> scenes;
    for (int count : counts)
        scenes.push_back(std::make_unique<BenchScene>(count));
    std::printf("strokes on the scene: %zu, %zu, %zu\n", scenes[0]->scene.sceneItems().size(),
                scenes[1]->scene.sceneItems().size(), scenes[2]->scene.sceneItems().size());

    // Rounds interleave the three scenes so that machine load hits them alike.
    constexpr int kRounds = 60;
    constexpr int kFramesPerRound = 5;
    std::vector<std::vector<double>> perFrameMs(3);
    for (auto& scene : scenes)
        scene->composeFrame();
    for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < scenes.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            for (int f = 0; f < kFramesPerRound; ++f)
                scenes[i]->composeFrame();
            perFrameMs[i].push_back(timer.nsecsElapsed() / 1e6 / kFramesPerRound);
        }
    }
    for (size_t i = 0; i < scenes.size(); ++i)
        std::printf("compose 1920x1080, %3d strokes: %.2f ms per frame fastest, %.2f ms median of %d rounds\n",
                    counts[i], fastest(perFrameMs[i]), median(perFrameMs[i]), kRounds);
    // The fastest round is the cost of the work itself; the median also carries the load of
    // whatever else runs on the machine.
    const double ratio = fastest(perFrameMs[2]) / fastest(perFrameMs[0]);
    std::printf("500 strokes / 0 strokes (fastest rounds): %.2f (goal <= 1.30): %s; medians: %.2f\n", ratio,
                ratio <= 1.3 ? "met" : "NOT MET", median(perFrameMs[2]) / median(perFrameMs[0]));
    return ratio <= 1.3 ? 0 : 1;
}
