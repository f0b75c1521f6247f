// Undo and redo through a full 40-entry history over scenes of 50 and 500 finished pen strokes,
// against one full composition of the same scene. A step repaints the few items above a kept
// picture and composes once, so it should cost a small multiple of one composition and not grow
// with the number of strokes: goal, the fastest 500-stroke step within 2x of the fastest
// 50-stroke step (ten times the strokes).

#include "bench/benchscene.h"
#include "bench/benchsupport.h"
#include "camera/transformmanager.h"
#include "engine/drawenginescene.h"
#include "engine/historymanager.h"
#include "engine/simpleannotpen.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
using bench::fastest;
using bench::median;

struct HistoryBenchScene
{
    explicit HistoryBenchScene(int strokes)
    {
        bench::setUpPictureScene(scene, transforms);
        QObject::connect(&scene, &DrawEngineScene::pushState, &history, &HistoryManager::pushState);
        QObject::connect(&history, &HistoryManager::applyState, &scene, &DrawEngineScene::applyState);
        bench::drawFinishedStrokes(scene, prototype, strokes);
    }
    void settle() { bench::settle(); }
    void composeFrame() { bench::composeFrame(scene); }

    DrawEngineScene scene;
    QSharedPointer<TransformManager> transforms = QSharedPointer<TransformManager>::create();
    HistoryManager history;
    SimpleAnnotPen prototype;
};

struct Figures
{
    std::vector<double> compose, undo, redo;
};

// Undo to the oldest entry and redo to the newest, timing each step with the composition the
// step itself runs; between rounds, plain compositions for comparison.
Figures measure(HistoryBenchScene& s, int rounds)
{
    Figures f;
    s.composeFrame();
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer timer;
            timer.start();
            s.composeFrame();
            f.compose.push_back(timer.nsecsElapsed() / 1e6);
        }
        for (int step = 0; step < HistoryManager::MaxEntries / 2; ++step) {
            QElapsedTimer timer;
            timer.start();
            s.history.undoCommand(0);
            f.undo.push_back(timer.nsecsElapsed() / 1e6);
            s.settle();
        }
        for (int step = 0; step < HistoryManager::MaxEntries / 2; ++step) {
            QElapsedTimer timer;
            timer.start();
            s.history.redoCommand(0);
            f.redo.push_back(timer.nsecsElapsed() / 1e6);
            s.settle();
        }
    }
    return f;
}
}  // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    qSetMessagePattern(QString());
    bench::hideDebugMessages();

    std::vector<double> slowerStep;
    for (int strokes : {50, 500}) {
        HistoryBenchScene s(strokes);
        std::printf("%d strokes on the scene, %d history entries\n", int(s.scene.sceneItems().size()),
                    s.history.entryCount(0));
        const Figures f = measure(s, 5);
        const double compose = median(f.compose);
        std::printf("  compose 1920x1080: %.2f ms median, %.2f ms fastest\n", compose, fastest(f.compose));
        std::printf("  undo step:         %.2f ms median, %.2f ms fastest (%zu steps)\n", median(f.undo),
                    fastest(f.undo), f.undo.size());
        std::printf("  redo step:         %.2f ms median, %.2f ms fastest (%zu steps)\n", median(f.redo),
                    fastest(f.redo), f.redo.size());
        // The fastest step is the cost of the work itself; the median also carries the load of
        // whatever else runs on the machine.
        slowerStep.push_back(std::max(fastest(f.undo), fastest(f.redo)));
        std::printf("  slower step / composition (fastest): %.2f, (medians): %.2f\n",
                    slowerStep.back() / fastest(f.compose), std::max(median(f.undo), median(f.redo)) / compose);
    }
    const double growth = slowerStep[1] / slowerStep[0];
    const bool met = growth <= 2.0;
    std::printf("step at 500 strokes / step at 50 strokes (fastest): %.2f (goal <= 2.00): %s\n", growth,
                met ? "met" : "NOT MET");
    return met ? 0 : 1;
}
