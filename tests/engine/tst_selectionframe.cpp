/*
 * Checks the selection frame the scene wraps around a selected item: grip and rotation handle
 * sizes under every zoom and view rotation, which handle a hover point hits and which cursor it
 * asks for, resizing from grips and edges with the opposite corner held and a minimum size, a
 * quarter turn about the centre, and the turned frame of a text-like item. Each case builds a
 * FrameScene, adds and selects one item, then drives the frame directly with hover, press, move
 * and release calls. Sizes are judged in frame pixels by mapping world rectangles through
 * worldToFrame.
 */
#include "camera/transformmanager.h"
#include "engine/annottransformgridbox.h"
#include "engine/drawenginescene.h"
#include "engine/itemmemento.h"
#include "support/enginefixtures.h"
#include "support/testmain.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>

using testsupport::RectItem;

namespace {
constexpr Qt::MouseButtons kLeft = Qt::LeftButton;
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
// World rectangle of the item most cases use. At the default view the cases assert a 60-unit grip
// that maps to 12 pixels, so one pixel spans 5 world units here.
const QRectF kItemRect(1000, 1000, 1000, 600);

// A filled rectangle item: its bounding rectangle is exactly the drawn rectangle.
RectItem* filledRect(const QRectF& rect)
{
    // No pen, so nothing is stroked outside the rectangle; the resize and rotation checks compare
    // boundingRect with exact numbers and rely on that.
    return RectItem::make(rect, QPen(Qt::NoPen), QBrush(Qt::blue));
}

// A text-like item: its frame turns with it (draw mode 1) and its cursor requests carry its angle.
class TurnedItem : public RectItem
{
public:
    // The drag from top-left to bottom-right gives the item its geometry before the angle is set.
    // The overrides below hand the frame the unturned rectangle and its centre, while the last
    // case expects the outline and hit test to come out turned by the angle about that centre.
    TurnedItem(const QRectF& rect, double angle)
        : m_rect(rect)
    {
        m_typeItem = TextKind;
        setPenItem(QPen(Qt::NoPen));
        setBrushItem(QBrush(Qt::blue));
        beginDrawByMouse(rect.topLeft());
        continueDrawByMouse(rect.bottomRight(), false);
        setRotateAngle(angle);
    }
    // Reported back as drawTransformMode().value, which the last case checks to be 1.
    int gridBoxMode() const override { return 1; }
    QRectF boundingRectWithoutRotate() const override { return m_rect; }
    QPointF center() override { return m_rect.center(); }

private:
    QRectF m_rect;
};

// A scene on an 800 x 600 view whose camera picture fills it; the frame is the scene's own.
struct FrameScene
{
    FrameScene()
    {
        scene.setTransformManager(transforms);
        transforms->setCameraResolution(QSize(800, 600));
        transforms->setViewSize(QSize(800, 600));
    }
    // Selecting the item makes the scene's frame wrap it; each case calls frame() only after this.
    ItemInterface* add(ItemInterface* item)
    {
        scene.addItem(item);
        scene.selectItem(item);
        return item;
    }
    AnnotTransformGridBox& frame() { return *scene.selectionFrame(); }
    // Only the size of the mapped rectangle is kept; a 60-unit grip at zoom 1, for example, comes
    // out as 12 x 12.
    QSizeF inFrame(const QRectF& worldRect) const { return scene.worldToFrame().mapRect(worldRect).size(); }

    DrawEngineScene scene;
    QSharedPointer<TransformManager> transforms = QSharedPointer<TransformManager>::create();
};

QString rectText(const QRectF& r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Compares each axis separately against the tolerance, not the straight-line distance between the
// points.
bool near(QPointF a, QPointF b, double tolerance)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}
}  // namespace

// Each private slot is a Qt Test case; a slot ending in _data adds rows that the slot of the same
// name runs once each, reading the columns with QFETCH.
class SelectionFrameTest : public QObject
{
    Q_OBJECT
private slots:
    void gripsKeepTheirPixelSize_data();
    void gripsKeepTheirPixelSize();
    void hitTestOrderAndCursor_data();
    void hitTestOrderAndCursor();
    void resizeKeepsTheOppositeAnchor_data();
    void resizeKeepsTheOppositeAnchor();
    void rotationTurnsAboutTheCentre();
    void turnedItemTurnsItsFrameAndCursor();
};

// Three zooms times four quarter-turn rotations give twelve rows; the rotation index is cast to
// OrthogonalRotation.
void SelectionFrameTest::gripsKeepTheirPixelSize_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("rotation");
    for (double zoom : {0.5, 1.0, 2.0}) {
        for (int rotation = 0; rotation < 4; ++rotation)
            QTest::addRow("zoom %g, rotation %d", zoom, rotation) << zoom << rotation;
    }
}

void SelectionFrameTest::gripsKeepTheirPixelSize()
{
    QFETCH(double, zoom);
    QFETCH(int, rotation);
    FrameScene s;
    s.add(filledRect(kItemRect));
    // The view changes after the item was selected: the frame follows through the scene's signal.
    s.transforms->setRotation(OrthogonalRotation(rotation));
    s.transforms->setZoom(zoom);
    s.scene.setZoom(zoom);
    s.scene.sceneRotation(OrthogonalRotation(rotation));
    // Runs pending events so the frame has followed the view change before its grips are measured.
    QCoreApplication::processEvents();

    AnnotTransformGridBox& frame = s.frame();
    for (int corner = 0; corner < 4; ++corner) {
        // gripRect is in world units; mapped into frame pixels, every grip and the rotation handle
        // must stay 12 x 12 whatever the zoom and rotation.
        const QSizeF grip = s.inFrame(frame.gripRect(corner));
        QVERIFY2(std::abs(grip.width() - 12) < 1e-6 && std::abs(grip.height() - 12) < 1e-6,
                 qPrintable(QStringLiteral("grip %1: %2 x %3").arg(corner).arg(grip.width()).arg(grip.height())));
    }
    const QSizeF handle = s.inFrame(frame.rotationHandleRect());
    QVERIFY(std::abs(handle.width() - 12) < 1e-6 && std::abs(handle.height() - 12) < 1e-6);
    // Grips sit one pixel diagonally outside the item's corners.
    const QSizeF gap = s.inFrame(QRectF(frame.gripRect(2).topLeft(), kItemRect.bottomRight()).normalized());
    // Grip 2 is the bottom-right one; the span from its top-left to the item's bottom-right must
    // be 1 x 1 pixels, normalized so the sign of the world span does not matter.
    QVERIFY(std::abs(gap.width() - 1) < 1e-6 && std::abs(gap.height() - 1) < 1e-6);
}

// Expected mode codes: 1 to 4 for the left, right, top and bottom edges, 5 and 6 for the top
// corners, 7 for bottom-left, 8 for bottom-right, 9 for the rotation handle, 10 for the item body
// and 0 for nothing. Grips run clockwise from top-left (0 to 3), so mode and grip order differ at
// the bottom corners. An edge's index is that of the corner starting it clockwise: top 0, right 1,
// bottom 2, left 3.
void SelectionFrameTest::hitTestOrderAndCursor_data()
{
    // Where the pointer is, as a function of the item rectangle and the grip side b (world units).
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("kind");
    QTest::newRow("top-left grip") << "grip0" << 5 << int(CursorTypes::Resize) << 0 << 0;
    QTest::newRow("top-right grip") << "grip1" << 6 << int(CursorTypes::Resize) << 1 << 0;
    QTest::newRow("bottom-right grip") << "grip2" << 8 << int(CursorTypes::Resize) << 2 << 0;
    QTest::newRow("bottom-left grip") << "grip3" << 7 << int(CursorTypes::Resize) << 3 << 0;
    QTest::newRow("left edge") << "left" << 1 << int(CursorTypes::Resize) << 3 << 1;
    QTest::newRow("right edge") << "right" << 2 << int(CursorTypes::Resize) << 1 << 1;
    QTest::newRow("top edge") << "top" << 3 << int(CursorTypes::Resize) << 0 << 1;
    QTest::newRow("bottom edge") << "bottom" << 4 << int(CursorTypes::Resize) << 2 << 1;
    QTest::newRow("on the item") << "item" << 10 << int(CursorTypes::Move) << 0 << 0;
    QTest::newRow("rotation handle") << "rotation" << 9 << int(CursorTypes::Drag) << 0 << 0;
    QTest::newRow("far away") << "away" << 0 << int(CursorTypes::Restore) << 0 << 0;
}

void SelectionFrameTest::hitTestOrderAndCursor()
{
    QFETCH(QString, where);
    QFETCH(int, mode);
    QFETCH(int, cursor);
    QFETCH(int, index);
    QFETCH(int, kind);
    FrameScene s;
    s.add(filledRect(kItemRect));
    AnnotTransformGridBox& frame = s.frame();
    // Half a grip side: edge points lie that far outside the edge, 30 world units or 6 pixels at
    // this view.
    const double band = frame.gripRect(0).width() / 2;
    const QRectF r = kItemRect;
    // The top point sits a quarter of the width right of centre, off the vertical centre line that
    // the rotation handle's box straddles; the away point lies 1500 units right of and 1200 below
    // the item, outside every handle.
    const QMap<QString, QPointF> points{
        {"grip0", frame.gripRect(0).center()},
        {"grip1", frame.gripRect(1).center()},
        {"grip2", frame.gripRect(2).center()},
        {"grip3", frame.gripRect(3).center()},
        {"left", QPointF(r.left() - band, r.center().y())},
        {"right", QPointF(r.right() + band, r.center().y())},
        {"top", QPointF(r.center().x() + r.width() / 4, r.top() - band)},
        {"bottom", QPointF(r.center().x(), r.bottom() + band)},
        {"item", r.center()},
        {"rotation", frame.rotationHandleRect().center()},
        {"away", QPointF(3500, 2800)},
    };
    const QPointF point = points.value(where);

    // Collects the showCursor requests from all three hover calls.
    QSignalSpy cursors(&s.scene, &DrawEngineScene::showCursor);
    // With true the hover leaves the mode at 0; the same point with false then sets the mode,
    // cursor and parameter the row expects.
    frame.hoverMoveForTransform(point, true);
    QCOMPARE(frame.transformMode(), 0);
    frame.hoverMoveForTransform(point, false);
    QCOMPARE(frame.transformMode(), mode);
    QCOMPARE(int(frame.lastCursor()), cursor);
    QCOMPARE(frame.lastTransformParameter().index, index);
    QCOMPARE(frame.lastTransformParameter().kind, kind);
    // Moving within the same handle asks for nothing more.
    const int requests = cursors.count();
    // A point 0.01 units further on stays in the same handle, so the request count must not grow.
    frame.hoverMoveForTransform(point + QPointF(0.01, 0.01), true);
    QCOMPARE(cursors.count(), requests);
    // Where a request was sent, its second argument carries the item's corners, first top-left and
    // third bottom-right, and its fourth the angle, 0 for this unturned item.
    if (requests > 0) {
        const auto region = cursors.last().at(1).value<TransformParameter>();
        QCOMPARE(region.corners[0], r.topLeft());
        QCOMPARE(region.corners[2], r.bottomRight());
        QCOMPARE(cursors.last().at(3).toDouble(), 0.0);
    }
}

void SelectionFrameTest::resizeKeepsTheOppositeAnchor_data()
{
    QTest::addColumn<QString>("handle");
    QTest::addColumn<QPointF>("pointer");
    // The item corner that must not move, and the expected size (-1: only at least the minimum).
    QTest::addColumn<QPointF>("anchor");
    QTest::addColumn<QSizeF>("size");
    const QRectF r = kItemRect;
    // At 5 world units a pixel the grip keeps its place under the pointer: its centre lies 7 px
    // (35 units) outside the item's corner, an edge band's middle 6 px (30 units) outside.
    QTest::newRow("bottom-right grip outward") << "grip2" << QPointF(2400, 1900) << r.topLeft() << QSizeF(1365, 865);
    // Grip 0 starts at (965, 965) and moves in by (335, 235), leaving 665 x 365 with the
    // bottom-right fixed.
    QTest::newRow("top-left grip inward") << "grip0" << QPointF(1300, 1200) << r.bottomRight() << QSizeF(665, 365);
    // The right edge's point starts at x 2030, so x 1500 leaves the item 470 wide; the y of the
    // pointer plays no part.
    QTest::newRow("right edge keeps the height") << "right" << QPointF(1500, 1300) << r.topLeft() << QSizeF(470, 600);
    // The top edge's point starts at y 970, so y 700 gives 870 high; the x of the pointer plays no
    // part.
    QTest::newRow("top edge keeps the width") << "top" << QPointF(1500, 700) << r.bottomLeft() << QSizeF(1000, 870);
    // Far past the opposite edge the width stops at the 10-unit minimum checked below, so only the
    // height is given.
    QTest::newRow("right edge past the left edge stops at the minimum")
        << "right" << QPointF(-50000, 1300) << r.topLeft() << QSizeF(-1, 600);
    QTest::newRow("top-left grip past the far corner stops at the minimum")
        << "grip0" << QPointF(90000, 90000) << r.bottomRight() << QSizeF(-1, -1);
    // A NaN pointer must leave the item exactly as it was and the frame reporting no move.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("pointer not a number") << "grip2" << QPointF(nan, nan) << r.topLeft() << QSizeF(-1, -1);
}

void SelectionFrameTest::resizeKeepsTheOppositeAnchor()
{
    QFETCH(QString, handle);
    QFETCH(QPointF, pointer);
    QFETCH(QPointF, anchor);
    QFETCH(QSizeF, size);
    FrameScene s;
    ItemInterface* item = s.add(filledRect(kItemRect));
    AnnotTransformGridBox& frame = s.frame();
    // The row numbers assume this 60-unit grip, 12 pixels at 5 units a pixel.
    QCOMPARE(frame.gripRect(0).width(), 60.0);
    const double band = frame.gripRect(0).width() / 2;
    const QMap<QString, QPointF> handles{
        {"grip0", frame.gripRect(0).center()},
        {"grip2", frame.gripRect(2).center()},
        {"right", QPointF(kItemRect.right() + band, kItemRect.center().y())},
        {"top", QPointF(kItemRect.center().x(), kItemRect.top() - band)},
    };
    // Pressing on the grip or edge point must put the frame in resize mode before any move.
    frame.mousePress(handles.value(handle), kLeft, kNone);
    QVERIFY(frame.inResizeMode());
    // The edge trails the pointer and catches up over the following moves.
    for (int i = 0; i < 60; ++i)
        frame.mouseMove(pointer, kLeft, kNone);
    // Read before the release: a NaN drag must report false, any other drag true.
    const bool changed = frame.wasMoved();
    frame.mouseRelease(pointer, Qt::NoButton, kNone);

    const QRectF after = item->boundingRect();
    // The anchor may fall on any corner of the result; one of them must match it within 1e-6.
    const QPointF corners[] = {after.topLeft(), after.topRight(), after.bottomLeft(), after.bottomRight()};
    bool anchored = false;
    for (const QPointF& corner : corners)
        anchored = anchored || near(corner, anchor, 1e-6);
    QVERIFY2(anchored, qPrintable(rectText(after)));
    // Whatever the pointer, neither side may end below 10 world units.
    QVERIFY(after.width() >= 10 - 1e-9 && after.height() >= 10 - 1e-9);
    if (size.width() > 0)
        QVERIFY2(std::abs(after.width() - size.width()) < 1, qPrintable(rectText(after)));
    if (size.height() > 0)
        QVERIFY2(std::abs(after.height() - size.height()) < 1, qPrintable(rectText(after)));
    if (std::isnan(pointer.x())) {
        QCOMPARE(after, kItemRect);
        QVERIFY(!changed);
    } else {
        QVERIFY(changed);
        // A real resize leaves a before-state memento marked for geometry merging.
        QCOMPARE(frame.stateBeforeTransform()->mergeMode, int(ItemMemento::MergeGeometry));
    }
}

void SelectionFrameTest::rotationTurnsAboutTheCentre()
{
    FrameScene s;
    ItemInterface* item = s.add(filledRect(kItemRect));
    AnnotTransformGridBox& frame = s.frame();
    const QPointF c = kItemRect.center();
    // The handle's box starts 7.5 px left of the centre line and is 12 px wide: take it on that line.
    frame.mousePress(QPointF(c.x(), frame.rotationHandleRect().center().y()), kLeft, kNone);
    // Pressing on the handle's line must select the rotate mode.
    QCOMPARE(frame.transformMode(), int(AnnotTransformGridBox::Rotate));
    // A quarter turn clockwise on screen, from above the centre to its right, in small steps.
    for (int step = 1; step <= 9; ++step) {
        // Angles run from 80 down to 0 degrees in 10-degree steps; y is negated because it grows
        // downward, so the pointer moves 800 units out from above the centre round to its right.
        // Step 1 lands near (c.x + 139, c.y - 788).
        const double a = M_PI / 2 - step * M_PI / 18;
        frame.mouseMove(c + 800 * QPointF(std::cos(a), -std::sin(a)), kLeft, kNone);
    }
    // While turning, an axis-aligned frame shows only a line from its centre to the pointer.
    QCOMPARE(frame.drawPath().elementCount(), 2);
    // Released at exactly 0 degrees, straight right of the centre.
    frame.mouseRelease(c + QPointF(800, 0), Qt::NoButton, kNone);

    // A quarter turn gives angle 90, and the 1000 x 600 box becomes 600 x 1000 about the same
    // centre; afterwards the outline again has more than the two-point line.
    QVERIFY2(std::abs(item->rotateAngle() - 90) < 1e-6, qPrintable(QString::number(item->rotateAngle())));
    const QRectF after = item->boundingRect();
    QVERIFY(near(after.center(), c, 1e-6));
    QVERIFY(std::abs(after.width() - 600) < 1e-6 && std::abs(after.height() - 1000) < 1e-6);
    QVERIFY(frame.drawPath().elementCount() > 2);
}

void SelectionFrameTest::turnedItemTurnsItsFrameAndCursor()
{
    FrameScene s;
    QSignalSpy cursors(&s.scene, &DrawEngineScene::showCursor);
    // An 800 x 400 item, turned 30 degrees.
    const QRectF r(1000, 1000, 800, 400);
    s.add(new TurnedItem(r, 30));
    AnnotTransformGridBox& frame = s.frame();
    // The item's gridBoxMode of 1 shows up as the frame's draw transform mode.
    QCOMPARE(frame.drawTransformMode().value, 1);

    // Turns points 30 degrees about the item's centre: shift the centre to the origin, rotate,
    // shift back, applied left to right as Qt multiplies transforms.
    QTransform turn = QTransform::fromTranslate(-r.center().x(), -r.center().y()) * QTransform().rotate(30) *
                      QTransform::fromTranslate(r.center().x(), r.center().y());
    // The outline's first point is the top-left grip's corner, turned with the item.
    QVERIFY(near(QPointF(frame.drawPath().elementAt(0)), turn.map(frame.gripRect(0).topLeft()), 1e-6));

    // The hit test runs in the item's own coordinates: its turned top-right grip is a grip.
    frame.hoverMoveForTransform(turn.map(frame.gripRect(1).center()), false);
    // Hovering over the turned top-right grip's centre hits TopRightCorner, and the cursor
    // request's fourth argument carries the item's 30 degrees.
    QCOMPARE(frame.transformMode(), int(AnnotTransformGridBox::TopRightCorner));
    QVERIFY(!cursors.isEmpty());
    QCOMPARE(cursors.last().at(3).toDouble(), 30.0);
}

LUMORA_TEST_MAIN(SelectionFrameTest)
#include "tst_selectionframe.moc"
