/*
 * Tests the freehand pen item. drawnPen builds a stroke from a press, one batch of moves and a
 * release. The stroked outline is built by a job on the global thread pool, and the tests wait for
 * it through outlinePending. The cases cover a dot from a single press, point thinning and
 * rounding, the background outline and its per-width cache, debounced width changes, destroying a
 * pen while its job runs, erasing after a move, and how the highlighter type survives cloning.
 */
#include "engine/simpleannotpen.h"
#include "support/testmain.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace {
std::unique_ptr<SimpleAnnotPen> drawnPen(const QVector<QPointF>& points, int width = 10)
{
    auto pen = std::make_unique<SimpleAnnotPen>();
    pen->setPenItem(QPen(Qt::red, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    pen->beginDrawByMouse(points.first());
    // All points, including the pressed one, arrive in a single move batch.
    pen->continueDrawByMouse(points, false);
    pen->endDrawByMouse(points.last());
    return pen;
}

// Polls for up to 5 seconds while processing events, so the outline result posted by the job can
// be delivered.
bool waitForOutline(const SimpleAnnotPen& pen)
{
    return QTest::qWaitFor([&]() { return !pen.outlinePending(); }, 5000);
}
}  // namespace

class PenTest : public QObject
{
    Q_OBJECT
private slots:
    void singlePressDrawsADot();
    void thinningKeepsTheLastPoint();
    void viewPointsAreRoundedToWholePixels();
    void outlineArrivesFromTheWorker();
    void widthChangesReuseCachedOutlines();
    void widthChangesAreDebounced();
    void destroyingDuringTheJobDoesNotWait();
    void eraserCutFollowsAMovedStroke();
    void highlighterKindSurvivesCloning();
};

void PenTest::singlePressDrawsADot()
{
    auto pen = drawnPen({QPointF(100, 100)}, 20);
    QVERIFY(!pen->isEmpty());
    QVERIFY(waitForOutline(*pen));
    const QRectF dot = pen->drawPath().boundingRect();
    // A single press gives a round dot whose diameter is the pen width, 20, within half a pixel.
    QVERIFY2(qAbs(dot.width() - 20) < 0.5 && qAbs(dot.height() - 20) < 0.5, qPrintable(QString::number(dot.width())));
    QVERIFY(dot.contains(QPointF(100, 100)));
}

void PenTest::thinningKeepsTheLastPoint()
{
    // Closer than 10 (|dx| + |dy|) to the last kept point is dropped, except the very last.
    auto pen = drawnPen({QPointF(0, 0), QPointF(3, 3), QPointF(20, 0), QPointF(24, 0), QPointF(40, 0), QPointF(41, 1)});
    const QPainterPath line = pen->getMemento()->shapePath;
    QVector<QPointF> kept;
    for (int i = 0; i < line.elementCount(); ++i)
        kept << QPointF(line.elementAt(i).x, line.elementAt(i).y);
    // (3, 3) is 6 from (0, 0) and is dropped; (24, 0) is 4 from (20, 0) and is dropped; (41, 1) is
    // only 2 from (40, 0) but is the last point, so it is kept.
    const QVector<QPointF> expected{QPointF(0, 0), QPointF(20, 0), QPointF(40, 0), QPointF(41, 1)};
    QCOMPARE(kept, expected);
    QVERIFY(waitForOutline(*pen));
}

void PenTest::viewPointsAreRoundedToWholePixels()
{
    SimpleAnnotPen pen;
    pen.beginDrawByMouse(QPointF(0, 0));
    pen.continueDrawByMouse(QVector<QPointF>{QPointF(10.4, 20.6), QPointF(30.5, 40.49)}, false);
    const QPainterPath line = pen.getMemento()->shapePath;
    QCOMPARE(line.elementCount(), 4);
    // Rounded to whole pixels: 10.4 to 10, 20.6 to 21, 30.5 to 31 and 40.49 to 40. Elements 2 and
    // 3 hold the two moved points.
    QCOMPARE(QPointF(line.elementAt(2).x, line.elementAt(2).y), QPointF(10, 21));
    QCOMPARE(QPointF(line.elementAt(3).x, line.elementAt(3).y), QPointF(31, 40));
    QCOMPARE(pen.lastPoint(), QPointF(31, 40));
}

void PenTest::outlineArrivesFromTheWorker()
{
    auto pen = drawnPen({QPointF(0, 0), QPointF(200, 0), QPointF(200, 200)});
    QVERIFY(pen->outlinePending());
    QVERIFY(pen->drawPath().isEmpty());  // painted from its centre line meanwhile
    QVERIFY(!pen->isEmpty());
    QVERIFY(pen->boundingRect().contains(QPointF(100, 3)));  // the stroked line, not a bare one
    QVERIFY(waitForOutline(*pen));
    QVERIFY(pen->drawPath().contains(QPointF(100, 3)));
    QVERIFY(!pen->drawPath().contains(QPointF(100, 20)));
    QVERIFY(pen->hasCachedOutline(10));
    // Once the outline is in, the bounds are its control point rectangle.
    QCOMPARE(pen->boundingRect(), pen->drawPath().controlPointRect());
}

void PenTest::widthChangesReuseCachedOutlines()
{
    auto pen = drawnPen({QPointF(0, 0), QPointF(200, 0)}, 8);
    QVERIFY(waitForOutline(*pen));
    const QPainterPath narrow = pen->drawPath();
    pen->setDefaultSize(16);
    // A new width clears the outline until a job for that width finishes.
    QVERIFY(pen->drawPath().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(pen->hasCachedOutline(16) && !pen->outlinePending(), 5000);
    QVERIFY(pen->drawPath().boundingRect().height() > narrow.boundingRect().height());
    pen->setDefaultSize(8);
    // Going back to a width that is already cached restores its outline at once.
    QCOMPARE(pen->drawPath(), narrow);  // at once, without a new job
    QVERIFY(!pen->outlinePending());
}

void PenTest::widthChangesAreDebounced()
{
    auto pen = drawnPen({QPointF(0, 0), QPointF(200, 0)}, 8);
    QVERIFY(waitForOutline(*pen));
    pen->setDefaultSize(12);
    QTest::qWait(100);
    pen->setDefaultSize(14);
    QTRY_VERIFY_WITH_TIMEOUT(pen->hasCachedOutline(14) && !pen->outlinePending(), 5000);
    // No outline is built for 12, so the wait before a job starts must be longer than the 100 ms
    // between the two changes.
    QVERIFY(!pen->hasCachedOutline(12));
}

void PenTest::destroyingDuringTheJobDoesNotWait()
{
    // The outline job logs when its outline is made, before it hands it back: the test's log
    // handler holds the job there until the pen is gone.
    static QSemaphore jobReached;
    static QSemaphore jobMayGoOn;
    static std::atomic<bool> jobWentOn{false};
    // Static because a lambda used as a QtMessageHandler cannot capture, and the handler has to
    // reach the semaphores and the previous handler.
    static QtMessageHandler previous = nullptr;
    static Qt::HANDLE testThread = nullptr;
    jobWentOn = false;
    testThread = QThread::currentThreadId();
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (QThread::currentThreadId() != testThread && qstrcmp(context.category, "lumora.engine") == 0) {
            jobReached.release();
            jobMayGoOn.tryAcquire(1, 30000);  // bounded: a pen that waited would be seen, not hang
            jobWentOn = true;
        }
        previous(type, context, text);
    });
    // Turns on the engine's debug messages so the job's log line reaches the handler.
    QLoggingCategory::setFilterRules(QStringLiteral("lumora.engine.debug=true"));
    auto restore = qScopeGuard([] {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous);
    });

    auto pen = drawnPen({QPointF(0, 0), QPointF(200, 0), QPointF(200, 200)}, 30);
    QVERIFY(pen->outlinePending());
    QVERIFY(jobReached.tryAcquire(1, 20000));
    // If the pen's destructor waited for the job, it would block until the handler's 30-second
    // limit and jobWentOn would already be true.
    pen.reset();
    QVERIFY2(!jobWentOn, "the pen waited for its outline job");

    // The late result is dropped: nothing to receive it, nothing touched.
    jobMayGoOn.release();
    // Lets the held job finish. processEvents then delivers anything it queued, with no pen left
    // to receive it.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
    QVERIFY(jobWentOn);
    QCoreApplication::processEvents();
}

void PenTest::eraserCutFollowsAMovedStroke()
{
    auto pen = drawnPen({QPointF(0, 50), QPointF(200, 50)}, 20);
    QVERIFY(waitForOutline(*pen));
    pen->setTransformItem(QTransform::fromTranslate(1000, 0));
    QPainterPath cut;
    // The stroke lies along y = 50 from 1000 to 1200 after the move.
    cut.addRect(1090, 0, 20, 100);  // where the stroke is now, in the world
    pen->erasePath(cut);

    QImage picture(1300, 100, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        pen->draw(&painter, QTransform());
    }
    // The cut spans 1090 to 1110, so 1100 is empty while 1050 and 1150 on either side stay red.
    QCOMPARE(picture.pixelColor(1100, 50).alpha(), 0);
    QCOMPARE(picture.pixelColor(1050, 50), QColor(Qt::red));
    QCOMPARE(picture.pixelColor(1150, 50), QColor(Qt::red));
}

void PenTest::highlighterKindSurvivesCloning()
{
    SimpleAnnotPen highlighter;
    highlighter.changeObjType(4);
    // Type 4 is kept after the second call, so the change to 7 does not take.
    highlighter.changeObjType(7);
    QCOMPARE(highlighter.typeItem(), 4);
    QCOMPARE(highlighter.mimeType(), QStringLiteral("application/Corvanta-4-SIMPLE_PEN"));
    std::unique_ptr<ItemInterface> copy(highlighter.clone());
    QCOMPARE(copy->typeItem(), 4);
    QVERIFY(copy->id() != highlighter.id());
    QVERIFY(!copy->clearCacheBeforeDraw());
}

LUMORA_TEST_MAIN(PenTest)
#include "tst_pen.moc"
