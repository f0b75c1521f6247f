/*
 * Checks the simple annotation shapes on their own: the geometry a press-and-drag gives for
 * rectangles, ellipses, lines and triangles with and without the square option, the arrow's
 * fixed-length barbs, an arrow released where it was pressed, and how filled shapes treat a stroke
 * size. Geometry is read from the memento's shapePath, before any pen is applied, while
 * boundingRect gives the painted area with the stroke. One case also draws on a scene to check
 * that a still arrow leaves no item and no history.
 */
#include "camera/transformmanager.h"
#include "engine/drawenginescene.h"
#include "engine/simpleannotarrow.h"
#include "engine/simpleannotellipse.h"
#include "engine/simpleannotline.h"
#include "engine/simpleannotrect.h"
#include "engine/simpleannottriangle.h"
#include "support/enginefixtures.h"
#include "support/testmain.h"

#include <QLineF>

#include <cmath>
#include <memory>

using testsupport::HistorySpy;
using testsupport::StyleAnswers;

namespace {
// Any kind not listed gives an arrow; the cases here pass only the four listed kinds and make
// arrows directly.
std::unique_ptr<ItemInterface> makeShape(int kind)
{
    switch (kind) {
    case ItemInterface::RectKind:
        return std::make_unique<SimpleAnnotRect>();
    case ItemInterface::EllipseKind:
        return std::make_unique<SimpleAnnotEllipse>();
    case ItemInterface::TriangleKind:
        return std::make_unique<SimpleAnnotTriangle>();
    case ItemInterface::LineKind:
        return std::make_unique<SimpleAnnotLine>();
    default:
        return std::make_unique<SimpleAnnotArrow>();
    }
}

QVector<QPointF> vertices(const QPainterPath& path)
{
    // For curves the elements include Bezier control points, so ellipse rows are checked with
    // contains rather than against these points.
    QVector<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points << QPointF(path.elementAt(i));
    return points;
}

// The geometry a drag from `from` to `to` gives, before stroking or filling.
QPainterPath dragged(ItemInterface& item, QPointF from, QPointF to, bool square)
{
    // A 10-wide pen gives the painted-area checks a known stroke to measure.
    item.setPenItem(QPen(Qt::black, 10));
    item.beginDrawByMouse(from);
    item.continueDrawByMouse(to, square);
    return item.getMemento()->shapePath;
}
}  // namespace

class ShapesTest : public QObject
{
    Q_OBJECT
private slots:
    void geometryFollowsTheDrag_data();
    void geometryFollowsTheDrag();
    void arrowBarbsKeepTheirLength_data();
    void arrowBarbsKeepTheirLength();
    void arrowReleasedAtItsPressPointIsDropped();
    void filledShapesIgnoreTheStrokeSize_data();
    void filledShapesIgnoreTheStrokeSize();
};

void ShapesTest::geometryFollowsTheDrag_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<bool>("square");
    QTest::addColumn<QRectF>("bounds");
    // A vertex the geometry must pass through: the line's end, the triangle's apex.
    QTest::addColumn<QPointF>("vertex");

    const QPointF p(300, 300);
    QTest::newRow("rectangle") << int(ItemInterface::RectKind) << p << QPointF(500, 400) << false
                               << QRectF(300, 300, 200, 100) << QPointF(500, 400);
    // With square set the side comes from the horizontal distance, 200 here, and the 50-unit
    // vertical drag is ignored.
    QTest::newRow("square from the horizontal distance")
        << int(ItemInterface::RectKind) << p << QPointF(500, 350) << true << QRectF(300, 300, 200, 200)
        << QPointF(500, 500);
    // Dragged up-left, the bounds are normalized to start at the pointer.
    QTest::newRow("rectangle dragged up-left") << int(ItemInterface::RectKind) << p << QPointF(100, 250) << false
                                               << QRectF(100, 250, 200, 50) << QPointF(100, 250);
    // The vertex column is unused for ellipses; they are checked by containing the bounds' centre.
    QTest::newRow("ellipse") << int(ItemInterface::EllipseKind) << p << QPointF(500, 400) << false
                             << QRectF(300, 300, 200, 100) << QPointF(500, 350);
    // The 200-unit horizontal distance gives a 200 x 200 circle growing away from the press point,
    // up and left, not centred on it.
    QTest::newRow("circle dragged up-left, anchored at the press")
        << int(ItemInterface::EllipseKind) << p << QPointF(100, 250) << true << QRectF(100, 100, 200, 200)
        << QPointF(100, 200);
    // A line runs from the press to the pointer, here 120 x 90.
    QTest::newRow("line ends at the pointer") << int(ItemInterface::LineKind) << p << QPointF(420, 210) << false
                                              << QRectF(300, 210, 120, 90) << QPointF(420, 210);
    // The square option puts the end on the diagonal at the horizontal distance: 200 left and 200
    // up gives (100, 100), whatever the vertical drag.
    QTest::newRow("line up-left on the diagonal")
        << int(ItemInterface::LineKind) << p << QPointF(100, 250) << true << QRectF(100, 100, 200, 200)
        << QPointF(100, 100);
    // A vertical line has zero-width bounds.
    QTest::newRow("line straight up") << int(ItemInterface::LineKind) << p << QPointF(300, 100) << false
                                      << QRectF(300, 100, 0, 200) << QPointF(300, 100);
    // 100 left, so 100 down: the end lands at (200, 400) although the pointer went 200 down.
    QTest::newRow("line down-left on the diagonal")
        << int(ItemInterface::LineKind) << p << QPointF(200, 500) << true << QRectF(200, 300, 100, 100)
        << QPointF(200, 400);
    // The apex sits at the middle of the press point's row: dragged down it is (400, 300) at the
    // top; dragged up, the same point is at the bottom.
    QTest::newRow("triangle dragged down points up")
        << int(ItemInterface::TriangleKind) << p << QPointF(500, 400) << false << QRectF(300, 300, 200, 100)
        << QPointF(400, 300);
    QTest::newRow("triangle dragged up points down")
        << int(ItemInterface::TriangleKind) << p << QPointF(500, 100) << false << QRectF(300, 100, 200, 200)
        << QPointF(400, 300);
    // Square with 100 to the left gives 100 x 100 bounds, apex at (250, 300) at the bottom since
    // the drag went up.
    QTest::newRow("equilateral-sided triangle up-left")
        << int(ItemInterface::TriangleKind) << p << QPointF(200, 280) << true << QRectF(200, 200, 100, 100)
        << QPointF(250, 300);
}

void ShapesTest::geometryFollowsTheDrag()
{
    QFETCH(int, kind);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(bool, square);
    QFETCH(QRectF, bounds);
    QFETCH(QPointF, vertex);

    std::unique_ptr<ItemInterface> item = makeShape(kind);
    const QPainterPath geometry = dragged(*item, from, to, square);
    // The item reports the kind it was made as.
    QCOMPARE(item->typeItem(), kind);
    QCOMPARE(geometry.boundingRect(), bounds);
    if (kind == ItemInterface::EllipseKind)
        QVERIFY(geometry.contains(bounds.center()));
    else
        QVERIFY(vertices(geometry).contains(vertex));
    // A line's memento end is the vertex, and its path starts at the press point.
    if (kind == ItemInterface::LineKind) {
        QCOMPARE(item->getMemento()->endPoint, vertex);
        QCOMPARE(vertices(geometry).first(), from);
    }
    // Outlined with the pen: the painted area is the stroke around the geometry, about half a pen
    // width (square caps on a diagonal: half a width times the square root of two) beyond it.
    const QRectF painted = item->boundingRect();
    QVERIFY(painted.left() <= bounds.left() && painted.right() >= bounds.right());
    QVERIFY(painted.top() <= bounds.top() && painted.bottom() >= bounds.bottom());
    // Half the 10-wide pen is 5, or about 7.07 at a diagonal square cap, so an 8-unit margin holds
    // the painted area.
    QVERIFY(bounds.adjusted(-8, -8, 8, 8).contains(painted));
}

void ShapesTest::arrowBarbsKeepTheirLength_data()
{
    QTest::addColumn<QPointF>("tip");
    QTest::addColumn<double>("scale");
    QTest::newRow("long arrow") << QPointF(1500, 900) << 1.0;
    // This arrow is about 32 units long, shorter than its 130-unit barbs.
    QTest::newRow("shorter than its barbs") << QPointF(130, 110) << 1.0;
    QTest::newRow("upward, scaled") << QPointF(100, -400) << 2.0;
}

void ShapesTest::arrowBarbsKeepTheirLength()
{
    QFETCH(QPointF, tip);
    QFETCH(double, scale);
    const QPointF start(100, 100);
    SimpleAnnotArrow arrow;
    arrow.setScaleFactor(scale);
    const QVector<QPointF> points = vertices(dragged(arrow, start, tip, false));
    // Shaft, left barb, back to the tip, right barb, back to the tip.
    QCOMPARE(points.size(), 6);
    QCOMPARE(points[0], start);
    QCOMPARE(points[1], tip);
    // The shaft points from the tip back to the start, so each barb's angle is measured against
    // it.
    const QLineF shaft(tip, start);
    for (int barb : {2, 4}) {
        const QLineF side(tip, points[barb]);
        // Each barb is 130 times the scale, whatever the arrow's length.
        QCOMPARE(side.length(), 130.0 * scale);
        // angleTo runs counter-clockwise from 0 to 360, so values past 180 are folded; barbs on
        // either side then both read 35 degrees.
        QCOMPARE(qRound(side.angleTo(shaft) > 180 ? 360 - side.angleTo(shaft) : side.angleTo(shaft)), 35);
    }
    // Both the memento's end and lastPoint are the tip.
    QCOMPARE(arrow.getMemento()->endPoint, tip);
    QCOMPARE(arrow.lastPoint(), tip);
}

void ShapesTest::arrowReleasedAtItsPressPointIsDropped()
{
    SimpleAnnotArrow still;
    // A drag of zero length gives empty geometry and an empty item.
    QVERIFY(dragged(still, QPointF(50, 50), QPointF(50, 50), false).isEmpty());
    QVERIFY(still.isEmpty());

    // Drawn on the scene, it leaves no item and no history entry.
    DrawEngineScene scene;
    auto transforms = QSharedPointer<TransformManager>::create();
    scene.setTransformManager(transforms);
    transforms->setViewSize(QSize(400, 300));
    HistorySpy history(&scene);
    StyleAnswers style(&scene);
    SimpleAnnotArrow prototype;
    prototype.setPenItem(QPen(Qt::red, 10));
    // The arrow becomes the drawing prototype; a press, a move to the same point and a release
    // follow.
    scene.drawItemTypeChange(&prototype, DrawEngineScene::Draw);
    scene.mousePress(QPointF(100, 100), Qt::LeftButton, Qt::NoModifier, 0);
    scene.mouseMoveMulti2({{0, {QPointF(100, 100)}}}, Qt::LeftButton, Qt::NoModifier);
    scene.mouseRelease(QPointF(100, 100), Qt::NoButton, Qt::NoModifier, 0);
    QVERIFY(scene.sceneItems().empty());
    QCOMPARE(history.summary(), QString());

    // A real drag from (100, 100) to (200, 150) adds one item and two history entries.
    scene.mousePress(QPointF(100, 100), Qt::LeftButton, Qt::NoModifier, 0);
    scene.mouseMoveMulti2({{0, {QPointF(200, 150)}}}, Qt::LeftButton, Qt::NoModifier);
    scene.mouseRelease(QPointF(200, 150), Qt::NoButton, Qt::NoModifier, 0);
    QCOMPARE(scene.sceneItems().size(), size_t(1));
    QCOMPARE(history.summary(), QStringLiteral("2/1 2/2"));
}

void ShapesTest::filledShapesIgnoreTheStrokeSize_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("rectangle") << int(ItemInterface::RectKind);
    QTest::newRow("ellipse") << int(ItemInterface::EllipseKind);
    QTest::newRow("triangle") << int(ItemInterface::TriangleKind);
}

void ShapesTest::filledShapesIgnoreTheStrokeSize()
{
    QFETCH(int, kind);
    std::unique_ptr<ItemInterface> filled = makeShape(kind);
    // No pen and a half-transparent blue brush.
    filled->setPenItem(QPen(Qt::NoPen));
    filled->setBrushItem(QBrush(QColor(0, 0, 255, 127)));
    filled->beginDrawByMouse(QPointF(0, 0));
    filled->continueDrawByMouse(QPointF(400, 300), false);
    const QRectF before = filled->boundingRect();
    // Without a stroke the bounds are exactly the dragged 400 x 300.
    QCOMPARE(before, QRectF(0, 0, 400, 300));
    // A size of 50 is not taken: defaultSize stays 1 and the bounds do not move.
    filled->setDefaultSize(50);
    QCOMPARE(filled->defaultSize(), 1);
    QCOMPARE(filled->boundingRect(), before);
    // The colour keeps the brush's alpha of 127; 127 of 255 is about 49.8 percent, reported as
    // opacity 50.
    QCOMPARE(filled->defaultColor(), QColor(0, 0, 255, 127));
    QCOMPARE(filled->defaultOpacity(), 50);

    std::unique_ptr<ItemInterface> outlined = makeShape(kind);
    dragged(*outlined, QPointF(0, 0), QPointF(400, 300), false);
    // The outlined copy does take 50; with a 50-wide pen, about 25 a side, its bounds pass 430 x
    // 330.
    outlined->setDefaultSize(50);
    QCOMPARE(outlined->defaultSize(), 50);
    QVERIFY(outlined->boundingRect().width() > 430);
    QVERIFY(outlined->boundingRect().height() > 330);
}

LUMORA_TEST_MAIN(ShapesTest)
#include "tst_shapes.moc"
