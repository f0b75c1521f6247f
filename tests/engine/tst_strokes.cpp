/*
 * Checks drawing and erasing through the scene's press, multi-touch move and release calls. A pen
 * drag makes one item only on release, styled by the hub's pen, with a thinned path that is
 * outlined later, and each finished item records two history entries. Other cases cover two
 * touches at once, a lost release, a tool change mid-stroke, shapes under a touch id, input that
 * must be ignored, a presenter tool, the eraser, delete-by-click and clear-all. StrokeScene wires
 * a view, a HistorySpy and StyleAnswers to one scene, and choose() switches prototype and work
 * mode.
 */
#include "camera/transformmanager.h"
#include "core/engineclient.h"
#include "engine/drawenginescene.h"
#include "engine/historymanager.h"
#include "engine/presentermanager.h"
#include "engine/simpleannotpen.h"
#include "support/enginefixtures.h"
#include "support/hubfixtures.h"
#include "support/testmain.h"

#include <QSignalSpy>

#include <memory>

using testsupport::FlatPresenterTool;
using testsupport::HistorySpy;
using testsupport::RectItem;
using testsupport::StyleAnswers;

namespace {
constexpr Qt::MouseButtons kLeft = Qt::LeftButton;
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;

// A drag as the view forwards it, under touch id `id`.
void drag(DrawEngineScene& scene, const QVector<QPointF>& points, int id = 0)
{
    // Each later point is sent as its own move under the touch id; a single-point list is a click,
    // a press and a release with no move.
    scene.mousePress(points.first(), kLeft, kNone, id);
    for (int i = 1; i < points.size(); ++i)
        scene.mouseMoveMulti2({{id, {points[i]}}}, kLeft, kNone);
    scene.mouseRelease(points.last(), Qt::NoButton, kNone, id);
}

// A scene on a 400 x 300 view with its transform manager, a history spy and the hub's answers.
struct StrokeScene
{
    StrokeScene()
    {
        scene.setTransformManager(transforms);
        transforms->setViewSize(QSize(400, 300));
        // The prototype's 10-wide black pen is not what items get: the 25-wide red pen set on
        // StyleAnswers is, as the first case checks.
        pen.setPenItem(QPen(Qt::black, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        style.pen = QPen(QColor(255, 0, 0), 25, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    }
    void choose(const ItemInterface* prototype, DrawEngineScene::WorkMode mode)
    {
        scene.drawItemTypeChange(prototype, mode);
    }
    void drag(const QVector<QPointF>& points, int id = 0) { ::drag(scene, points, id); }
    // Both read the scene's item list, which holds items in the order they were finished.
    int count() const { return static_cast<int>(scene.sceneItems().size()); }
    ItemInterface* item(int i) const { return scene.sceneItems().at(i); }

    DrawEngineScene scene;
    QSharedPointer<TransformManager> transforms = QSharedPointer<TransformManager>::create();
    HistorySpy history{&scene};
    StyleAnswers style{&scene};
    SimpleAnnotPen pen;
};

// steps + 1 evenly spaced points including both ends; line((20, 20), (220, 20), 400) gives 401
// points 0.5 apart.
QVector<QPointF> line(QPointF from, QPointF to, int steps)
{
    QVector<QPointF> points;
    for (int i = 0; i <= steps; ++i)
        points << from + (to - from) * (double(i) / steps);
    return points;
}

// Polls up to 5000 ms for the pen's outline to finish and its draw path to be non-empty; an item
// that is not a SimpleAnnotPen gives false once the wait runs out.
bool outlined(const ItemInterface* item)
{
    const auto* pen = dynamic_cast<const SimpleAnnotPen*>(item);
    return QTest::qWaitFor([pen]() { return pen && !pen->outlinePending() && !pen->drawPath().isEmpty(); }, 5000);
}
}  // namespace

class StrokesTest : public QObject
{
    Q_OBJECT
private slots:
    void oneTouchMakesOneThinnedPenItem();
    void twoTouchesMakeTwoItemsInReleaseOrder();
    void previewIsDrawnIntoTheAnnotationPicture();
    void lostReleaseDoesNotBlockTheNextStroke();
    void toolChangeFinishesAnOpenStroke();
    void shapeFinishesUnderItsOwnTouchId();
    void inputIgnoredWhenDisabledOrNotLeftButton();
    void presenterToolTakesThePointer();
    void eraserCutsAndRecordsOneGroupPair();
    void eraserClickErasesADotAndMissRecordsNothing();
    void eraserReleaseWithoutAPressCutsNothing_data();
    void eraserReleaseWithoutAPressCutsNothing();
    void deleteByClick();
    void clearAllRecordsAPairEvenWhenEmpty();
};

void StrokesTest::oneTouchMakesOneThinnedPenItem()
{
    StrokeScene s;
    s.choose(&s.pen, DrawEngineScene::Draw);
    const QVector<QPointF> points = line(QPointF(20, 20), QPointF(220, 20), 400);
    s.drag(points);
    QCOMPARE(s.count(), 1);
    // Two entries per stroke; only the second holds the new item's id.
    QCOMPARE(s.history.summary(), QStringLiteral("2/1 2/2"));
    QVERIFY(!s.history.entries[0]->itemIds.contains(s.item(0)->id()));
    QVERIFY(s.history.entries[1]->itemIds.contains(s.item(0)->id()));
    QCOMPARE(s.item(0)->typeItem(), 3);
    QCOMPARE(s.item(0)->penItem().width(), 25);  // the hub's pen, not the prototype's
    // Thinning leaves fewer path elements than the 401 points dragged.
    QVERIFY(s.item(0)->getMemento()->shapePath.elementCount() < points.size());
    QVERIFY(outlined(s.item(0)));
    const QRectF world = s.item(0)->boundingRect();
    // The dragged line has zero height in the view, so only its mapped centre is checked for
    // containment.
    const QRectF expected = s.scene.viewToAnnotationTransform().mapRect(QRectF(20, 20, 200, 0));
    QVERIFY2(world.contains(expected.center()), qPrintable(QStringLiteral("%1 %2").arg(world.width()).arg(expected.width())));
    // After the release no item is left open.
    QVERIFY(!s.scene.drawingMouseItem());
}

void StrokesTest::twoTouchesMakeTwoItemsInReleaseOrder()
{
    StrokeScene s;
    s.choose(&s.pen, DrawEngineScene::Draw);
    // Touch 1 draws along y 20 and touch 2 along y 200, touch 2 sending two points per move.
    s.scene.mousePress(QPointF(20, 20), kLeft, kNone, 1);
    s.scene.mousePress(QPointF(20, 200), kLeft, kNone, 2);
    for (int i = 1; i <= 10; ++i)
        s.scene.mouseMoveMulti2({{1, {QPointF(20 + i * 15, 20)}}, {2, {QPointF(20 + i * 15, 200), QPointF(25 + i * 15, 205)}}},
                                kLeft, kNone);
    // Touch 2 is released first and finished first, so item 0 is its lower stroke; the y check
    // below relies on that order.
    s.scene.mouseRelease(QPointF(175, 205), Qt::NoButton, kNone, 2);
    QCOMPARE(s.count(), 1);
    s.scene.mouseRelease(QPointF(170, 20), Qt::NoButton, kNone, 1);
    QCOMPARE(s.count(), 2);
    QCOMPARE(s.history.summary(), QStringLiteral("2/1 2/2 2/1 2/2"));
    const double firstY = s.item(0)->getMemento()->shapePath.boundingRect().center().y();
    const double secondY = s.item(1)->getMemento()->shapePath.boundingRect().center().y();
    QVERIFY(firstY > secondY);  // the lower finger was released first
    QVERIFY(outlined(s.item(0)));
    QVERIFY(outlined(s.item(1)));
}

void StrokesTest::previewIsDrawnIntoTheAnnotationPicture()
{
    StrokeScene s;
    s.choose(&s.pen, DrawEngineScene::Draw);
    s.scene.mousePress(QPointF(50, 100), kLeft, kNone, 0);
    s.scene.mouseMoveMulti2({{0, {QPointF(150, 100)}}}, kLeft, kNone);
    // During the drag, before any item exists, the preview is already red at (100, 100) in both
    // the annotation picture and the result image.
    const QImage* annotation = s.scene.layers().annotation();
    QCOMPARE(annotation->pixelColor(100, 100), QColor(255, 0, 0));
    QCOMPARE(s.scene.resultImage()->pixelColor(100, 100), QColor(255, 0, 0));
    QCOMPARE(s.scene.sceneItems().size(), size_t(0));  // the item is made on release
    s.scene.mouseRelease(QPointF(150, 100), Qt::NoButton, kNone, 0);
    QCOMPARE(s.count(), 1);
}

void StrokesTest::lostReleaseDoesNotBlockTheNextStroke()
{
    StrokeScene s;
    s.choose(&s.pen, DrawEngineScene::Draw);
    s.scene.mousePress(QPointF(20, 20), kLeft, kNone, 0);
    s.scene.mouseMoveMulti2({{0, {QPointF(120, 20)}}}, kLeft, kNone);
    // The release never came; the next press finishes the open stroke and starts anew.
    s.drag(line(QPointF(20, 100), QPointF(120, 100), 10));
    QCOMPARE(s.count(), 2);
    QCOMPARE(s.history.summary(), QStringLiteral("2/1 2/2 2/1 2/2"));
    // The first stroke, at view y 20, stays above the second at y 100.
    QVERIFY(s.item(0)->getMemento()->shapePath.boundingRect().center().y() <
            s.item(1)->getMemento()->shapePath.boundingRect().center().y());
}

void StrokesTest::toolChangeFinishesAnOpenStroke()
{
    StrokeScene s;
    s.choose(&s.pen, DrawEngineScene::Draw);
    s.scene.mousePress(QPointF(20, 20), kLeft, kNone, 0);
    s.scene.mouseMoveMulti2({{0, {QPointF(120, 20)}}}, kLeft, kNone);
    // Switching to Select mid-stroke finishes the open stroke as an item and clears the drawing
    // item.
    s.choose(nullptr, DrawEngineScene::Select);
    QCOMPARE(s.count(), 1);
    QVERIFY(!s.scene.drawingMouseItem());
    s.choose(&s.pen, DrawEngineScene::Draw);
    s.drag(line(QPointF(20, 100), QPointF(120, 100), 10));
    QCOMPARE(s.count(), 2);
}

void StrokesTest::shapeFinishesUnderItsOwnTouchId()
{
    StrokeScene s;
    RectItem prototype;
    prototype.setPenItem(QPen(Qt::blue, 5));
    s.choose(&prototype, DrawEngineScene::Draw);
    // A rectangle prototype drawn under touch id 3 ends at the last move.
    s.drag({QPointF(50, 50), QPointF(100, 80), QPointF(150, 120)}, 3);
    QCOMPARE(s.count(), 1);
    QCOMPARE(s.history.summary(), QStringLiteral("2/1 2/2"));
    // The shape's geometry is exactly the press-to-last-point rectangle mapped into annotation
    // coordinates.
    const QRectF expected = s.scene.viewToAnnotationTransform().mapRect(QRectF(QPointF(50, 50), QPointF(150, 120)));
    QCOMPARE(s.item(0)->getMemento()->shapePath.boundingRect(), expected);
    QVERIFY(!s.scene.drawingMouseItem());

    // A shape click without movement is empty and is dropped without history.
    s.drag({QPointF(300, 200)});
    QCOMPARE(s.count(), 1);
    // Still only the first shape's two entries.
    QCOMPARE(s.history.entries.size(), size_t(2));
}

void StrokesTest::inputIgnoredWhenDisabledOrNotLeftButton()
{
    StrokeScene s;
    s.choose(&s.pen, DrawEngineScene::Draw);
    QSignalSpy interaction(&s.scene, &DrawEngineScene::beginInteraction);
    // Neither the drag after drawAnnotationsAllow(true) nor the right-button click after
    // drawAnnotationsAllow(false) may make an item, record history or emit beginInteraction.
    s.scene.drawAnnotationsAllow(true);
    s.drag(line(QPointF(20, 20), QPointF(120, 20), 5));
    // beginPan leaves the work mode at Draw.
    s.scene.beginPan(QPointF());
    QCOMPARE(s.scene.workMode(), DrawEngineScene::Draw);
    s.scene.drawAnnotationsAllow(false);
    s.scene.mousePress(QPointF(20, 20), Qt::RightButton, kNone, 0);
    s.scene.mouseRelease(QPointF(20, 20), Qt::NoButton, kNone, 0);
    QCOMPARE(s.count(), 0);
    QCOMPARE(interaction.count(), 0);
    QVERIFY(s.history.entries.empty());
}

void StrokesTest::presenterToolTakesThePointer()
{
    StrokeScene s;
    auto presenter = QSharedPointer<PresenterManager>::create();
    // The laser is pushed onto the presenter manager; while enabled it takes the drag and no item
    // is made, and once disabled the same drag draws.
    auto* laser = new FlatPresenterTool(PresenterToolType::Laser, QRect(), Qt::red);
    presenter->pushTool(laser);
    s.scene.setPresenterManager(presenter);
    s.choose(&s.pen, DrawEngineScene::Draw);
    laser->setEnabled(true);
    s.drag(line(QPointF(20, 20), QPointF(120, 20), 5));
    QCOMPARE(s.count(), 0);
    laser->setEnabled(false);
    s.drag(line(QPointF(20, 20), QPointF(120, 20), 5));
    QCOMPARE(s.count(), 1);
}

void StrokesTest::eraserCutsAndRecordsOneGroupPair()
{
    StrokeScene s;
    s.choose(&s.pen, DrawEngineScene::Draw);
    // Two strokes across the view at y 100 and y 250; the first is waited on until outlined, and
    // the buffer redrawn, before history is cleared.
    s.drag(line(QPointF(20, 100), QPointF(380, 100), 40));
    s.drag(line(QPointF(20, 250), QPointF(380, 250), 40));
    QVERIFY(outlined(s.item(0)));
    s.scene.redrawBuffer(false);
    s.history.entries.clear();

    s.choose(nullptr, DrawEngineScene::Erase);
    // The eraser goes down from (200, 60) through the upper stroke at (200, 100) to (200, 140),
    // never near the lower one.
    s.scene.mousePress(QPointF(200, 60), kLeft, kNone, 0);
    s.scene.mouseMoveMulti2({{0, {QPointF(200, 100)}}}, kLeft, kNone);
    // The preview cuts the annotation picture at once.
    QCOMPARE(s.scene.layers().annotation()->pixelColor(200, 100).alpha(), 0);
    s.scene.mouseMoveMulti2({{0, {QPointF(200, 140)}}}, kLeft, kNone);
    s.scene.mouseRelease(QPointF(200, 140), Qt::NoButton, kNone, 0);
    // One erase makes one history pair whose group holds only the upper item, and only that item
    // gains an erased path.
    QCOMPARE(s.history.summary(), QStringLiteral("7/1 7/2"));
    QCOMPARE(s.history.entries[0]->groupEntries.size(), 1);
    QCOMPARE(s.history.entries[0]->groupEntries[0].id, s.item(0)->id());
    QVERIFY(!s.item(0)->getMemento()->erasedPath.isEmpty());
    QVERIFY(s.item(1)->getMemento()->erasedPath.isEmpty());

    // After a redraw the cut shows in the above layer at (200, 100), while (100, 100) on the same
    // stroke stays red.
    s.scene.redrawBuffer(false);
    QCOMPARE(s.scene.layers().above()->pixelColor(200, 100).alpha(), 0);
    QCOMPARE(s.scene.layers().above()->pixelColor(100, 100), QColor(255, 0, 0));
}

void StrokesTest::eraserClickErasesADotAndMissRecordsNothing()
{
    StrokeScene s;
    s.choose(&s.pen, DrawEngineScene::Draw);
    s.drag(line(QPointF(20, 100), QPointF(380, 100), 40));
    s.history.entries.clear();
    s.choose(nullptr, DrawEngineScene::Erase);
    // A drag away from the only stroke records nothing.
    s.drag({QPointF(300, 250), QPointF(320, 260)});
    QVERIFY(s.history.entries.empty());
    // A click on the stroke with no move still erases: the cut contains the clicked point mapped
    // into annotation coordinates.
    s.drag({QPointF(200, 100)});
    QCOMPARE(s.history.summary(), QStringLiteral("7/1 7/2"));
    const QPainterPath erased = s.item(0)->getMemento()->erasedPath;
    const QPointF centre = s.scene.viewToAnnotationTransform().map(QPointF(200, 100));
    QVERIFY(erased.contains(centre));
}

void StrokesTest::eraserReleaseWithoutAPressCutsNothing_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::newRow("right click") << QStringLiteral("right");
    QTest::newRow("middle click") << QStringLiteral("middle");
    QTest::newRow("double click") << QStringLiteral("double");
}

void StrokesTest::eraserReleaseWithoutAPressCutsNothing()
{
    QFETCH(QString, gesture);
    // A stroke through the view's top-left corner, where a cut without a press would land.
    testsupport::HubRig rig;
    DrawEngineScene* scene = rig.scene();
    // The hub's client picks the pen, and later the eraser, through its signals.
    emit rig.client.penSelected();
    drag(*scene, line(QPointF(0, 0), QPointF(300, 200), 20));
    QCOMPARE(scene->sceneItems().size(), size_t(1));
    const ItemInterface* stroke = scene->sceneItems().front();
    QVERIFY(outlined(stroke));
    const HistoryManager* history = rig.hub->historyManager();
    const int entries = history->entryCount();

    emit rig.client.eraseSelectedTEST();
    QCOMPARE(scene->workMode(), DrawEngineScene::Erase);
    // Away from the stroke, as the view forwards each gesture.
    const QPointF away(600, 500);
    // The double-click gesture sends a press, a release, the client's double-click signal and a
    // second release with no press before it.
    if (gesture == QLatin1String("double")) {
        scene->mousePress(away, kLeft, kNone, 0);
        scene->mouseRelease(away, Qt::LeftButton, kNone, 0);
        emit rig.client.mouseDoubleClick(away, kLeft, kNone);
        scene->mouseRelease(away, Qt::LeftButton, kNone, 0);
    } else {
        // Right and middle gestures send a press and release with that button.
        const Qt::MouseButton button = gesture == QLatin1String("right") ? Qt::RightButton : Qt::MiddleButton;
        scene->mousePress(away, button, kNone, 0);
        scene->mouseRelease(away, button, kNone, 0);
    }
    // None of the gestures may cut the stroke or add history.
    QVERIFY(stroke->getMemento()->erasedPath.isEmpty());
    QCOMPARE(history->entryCount(), entries);
}

void StrokesTest::deleteByClick()
{
    StrokeScene s;
    s.choose(&s.pen, DrawEngineScene::Draw);
    s.drag(line(QPointF(20, 100), QPointF(380, 100), 40));
    s.drag(line(QPointF(20, 250), QPointF(380, 250), 40));
    const int keptId = s.item(1)->id();
    s.history.entries.clear();
    s.choose(nullptr, DrawEngineScene::DeleteByClick);
    // In delete-by-click mode a press alone acts; one on empty space removes nothing.
    s.scene.mousePress(QPointF(10, 10), kLeft, kNone, 0);  // nothing there
    QCOMPARE(s.count(), 2);
    // (200, 102) is 2 view units below the upper stroke's line, close enough to hit it, so the
    // upper item goes and the lower one stays.
    s.scene.mousePress(QPointF(200, 102), kLeft, kNone, 0);
    QCOMPARE(s.count(), 1);
    QCOMPARE(s.item(0)->id(), keptId);
    QCOMPARE(s.history.summary(), QStringLiteral("2/1 3/2"));
}

void StrokesTest::clearAllRecordsAPairEvenWhenEmpty()
{
    StrokeScene s;
    s.choose(nullptr, DrawEngineScene::ClearAll);
    // Clearing an empty scene still records a pair.
    QCOMPARE(s.history.summary(), QStringLiteral("6/1 5/2"));
    s.history.entries.clear();
    s.choose(&s.pen, DrawEngineScene::Draw);
    for (int i = 0; i < 3; ++i)
        s.drag(line(QPointF(20, 50 + i * 50), QPointF(300, 50 + i * 50), 10));
    s.history.entries.clear();
    s.choose(nullptr, DrawEngineScene::ClearAll);
    QCOMPARE(s.count(), 0);
    QCOMPARE(s.history.summary(), QStringLiteral("6/1 5/2"));
    // With three strokes the first entry's group holds all three, and the second entry lists no
    // items.
    QCOMPARE(s.history.entries[0]->groupEntries.size(), 3);
    QVERIFY(s.history.entries[1]->itemIds.isEmpty());
    // Presses do nothing until the next tool is chosen.
    s.drag(line(QPointF(20, 50), QPointF(300, 50), 10));
    QCOMPARE(s.count(), 0);
}

LUMORA_TEST_MAIN(StrokesTest)
#include "tst_strokes.moc"
