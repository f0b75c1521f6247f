// One pen move event on a 1920 x 1080 scene (goal: under 1 ms on the main thread), and the
// outline job of a 2,000-point stroke, which runs on the global thread pool.

#include "bench/benchscene.h"
#include "bench/benchsupport.h"
#include "camera/transformmanager.h"
#include "engine/drawenginescene.h"
#include "engine/simpleannotpen.h"
#include "recording/recordhelper.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Sorts a copy and takes the element at index p times the count, capped at the last one: of 4,000
// samples, p = 0.95 gives index 3,800, and p = 0.5 gives index 2,000, the upper of the two middle
// values.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * values.size()))];
}

// Makes 20 strokes of 200 moves each and times each move call alone, giving 4,000 samples; the
// press and release calls are not timed.
void measureMoveEvents()
{
    DrawEngineScene scene;
    auto transforms = QSharedPointer<TransformManager>::create();
    bench::setUpPictureScene(scene, transforms);
    scene.setRecordHelper(QSharedPointer<RecordHelper>::create());
    SimpleAnnotPen prototype;
    prototype.setPenItem(QPen(Qt::black, 40));
    scene.drawItemTypeChange(&prototype, DrawEngineScene::Draw);
    scene.redrawBuffer(false);

    std::vector<double> moveMs;
    for (int stroke = 0; stroke < 20; ++stroke) {
        // Each stroke starts 40 px lower, so the 20 starts run from y = 100 to y = 860, all inside
        // the 1080-pixel scene.
        const QPointF start(100, 100 + stroke * 40);
        scene.mousePress(start, Qt::LeftButton, Qt::NoModifier, 0);
        for (int i = 1; i <= 200; ++i) {
            // x steps 8 px per move and y wobbles by up to 15 px, so move 200 lands at start +
            // (1600, 0), the release point.
            const QPointF point = start + QPointF(i * 8.0, 15.0 * std::sin(i / 6.0));
            QElapsedTimer timer;
            timer.start();
            scene.mouseMoveMulti2({{0, {point}}}, Qt::LeftButton, Qt::NoModifier);
            moveMs.push_back(timer.nsecsElapsed() / 1e6);
        }
        scene.mouseRelease(start + QPointF(1600, 0), Qt::NoButton, Qt::NoModifier, 0);
        // Lets work queued by the release run between strokes, outside the timed move calls.
        QCoreApplication::processEvents();
    }
    const double median = percentile(moveMs, 0.5);
    std::printf("strokes made: %zu of 20\n", scene.sceneItems().size());
    std::printf("pen move event at 1920x1080: median %.3f ms, 95th percentile %.3f ms over %zu events (goal < 1 ms): %s\n",
                median, percentile(moveMs, 0.95), moveMs.size(), median < 1.0 ? "met" : "NOT MET");
    // Waits for pool jobs started by these strokes so they do not overlap the outline timings that
    // follow.
    QThreadPool::globalInstance()->waitForDone();
}

// Five runs; mainMs is only the endDrawByMouse call, and jobMs runs on the same timer until the
// outline arrives, so it includes mainMs.
void measureOutlineJob()
{
    std::vector<double> jobMs;
    std::vector<double> mainMs;
    for (int run = 0; run < 5; ++run) {
        SimpleAnnotPen pen;
        pen.setPenItem(QPen(Qt::red, 40, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QVector<QPointF> points;
        for (int i = 0; i < 2000; ++i)
            points << QPointF(100 + i * 1.8, 1500 + 600 * std::sin(i / 90.0) + (run % 2) * 10);
        pen.beginDrawByMouse(points.first());
        pen.continueDrawByMouse(points, false);
        QElapsedTimer timer;
        timer.start();
        pen.endDrawByMouse(points.last());
        mainMs.push_back(timer.nsecsElapsed() / 1e6);
        // The 5 ms limit wakes the loop to check outlinePending again even when no event arrives.
        while (pen.outlinePending())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        jobMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    // With five runs, index 2 is the true middle value.
    std::printf("outline job, 2000-point stroke: median %.1f ms until the outline arrives (off the main thread); "
                "main thread %.3f ms to start it\n",
                percentile(jobMs, 0.5), percentile(mainMs, 0.5));
}
}  // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    bench::hideDebugMessages();
    measureMoveEvents();
    measureOutlineJob();
    return 0;
}
