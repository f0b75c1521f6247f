/*
 * Checks SnapShotDrawer, which outlines a page or a region over the camera view, lets the user
 * move the outline's corners with the mouse, and sends either a cropped picture or the drawn
 * region. Each test builds a Rig: a transform manager set to one View, a drawer wired to its own
 * GuiInterface and EngineInterface, and lambdas that feed the drawer the rig's frame and
 * annotation image. A draw starts when beginSnapShotDraw is emitted on the engine end. Mouse
 * calls, cancel, requestSnapShot or endSnapShotDraw follow. The tests then read the drawer's
 * picture and view polygons, or catch what it emits with QSignalSpy and connected lambdas.
 * Data-driven tests repeat each check over several views and device pixel ratios.
 */
#include "support/documentpage.h"
#include "support/testmain.h"

#include "camera/transformmanager.h"
#include "core/engineinterface.h"
#include "core/guiinterface.h"
#include "snapshots/snapshotdrawer.h"

#include <QPainter>
#include <QSignalSpy>

#include <memory>

namespace {

// The camera frame and view sizes the rig's transform manager is set up with; the expected corners
// and picture sizes below are worked out from CameraSize.
const QSize CameraSize(1600, 1200);
const QSize ViewSize(800, 600);

// Selects the transform the Rig applies before wiring the drawer. Zoom and Pan both zoom by 2, and
// Pan then also pans, so panning is only ever tested on a zoomed view.
enum class View { Identity, Zoom, Pan, Rotate90, Mirror };

// A drawer wired to its own bus ends, over a transform manager set up like the engine's.
struct Rig {
    // Shared with the drawer through setTransformManager, so a test that changes the zoom here
    // during a draw changes what the drawer maps with.
    QSharedPointer<TransformManager> transforms = QSharedPointer<TransformManager>::create();
    GuiInterface gui;
    EngineInterface engine;
    SnapShotDrawer drawer;
    // Read by the source lambdas each time they are called, so setting these after construction
    // still reaches the drawer; beginDocument overwrites frame.
    QImage frame;
    QImage annotations;
    // A fresh id for each rig. Every begin, end and request signal carries it, and the handlers
    // compare the tag they receive against it.
    QUuid tag = QUuid::createUuid();

    // viewSize goes both to the transform manager and to changeView, so the two agree. The
    // transform is fully set up before the drawer is given the manager.
    Rig(View view, qreal dpr, QSize viewSize = ViewSize)
    {
        transforms->setAnnotationWorldSize(QSize(1920, 1080));
        transforms->setCameraResolution(CameraSize);
        transforms->setViewSize(viewSize);
        switch (view) {
        case View::Zoom:
            transforms->setZoom(2.0);
            break;
        case View::Pan:
            transforms->setZoom(2.0);
            transforms->panBy(QPointF(60, -40));
            break;
        case View::Rotate90:
            transforms->setRotation(OrthogonalRotation::Rotate90);
            break;
        case View::Mirror:
            transforms->setMirror(true);
            break;
        case View::Identity:
            break;
        }
        drawer.setDevicePixelRatio(dpr);
        drawer.setTransformManager(transforms);
        drawer.connectServer(&engine);
        drawer.connectGui(&gui);
        drawer.changeView(viewSize);
        // The lambdas capture this, so they return whatever frame and annotations hold at the
        // moment the drawer asks.
        drawer.setCameraFrameSource([this] { return frame; });
        drawer.setAnnotationLayerSource([this] { return annotations; });
    }

    // A QTransform product applies its left factor first: picture coordinates go through the video
    // transform, then from frame to view. The tests compare the drawer's polygons against this
    // mapping.
    QTransform pictureToView() const { return transforms->videoTransform() * transforms->frameToViewTransform(); }

    // An empty page polygon is how the tests get a frame in which the drawer finds no page. The
    // frame is replaced before the begin signal because the drawer settles recognition when the
    // draw starts, as the notRecognized check right after beginDocument shows.
    void beginDocument(const QPolygonF& page = QPolygonF(), bool useAnnotations = true)
    {
        frame = testsupport::documentOnDesk(CameraSize, page);
        emit engine.beginSnapShotDraw(tag, SnapShotProperties(SnapShotProperties::Document), useAnnotations, false);
    }
    // kind is turned into SnapShotProperties as a plain int; a region draw always asks for
    // annotations.
    void beginRegion(int kind) { emit engine.beginSnapShotDraw(tag, SnapShotProperties(kind), true, false); }
    // Presses at the first point, calls mouseChange once for each later point, and releases at the
    // last. A one-point list is a click: press and release at the same place with no change in
    // between.
    void drag(const QList<QPointF>& points, Qt::MouseButton button = Qt::LeftButton)
    {
        drawer.mousePress(points.first(), button, Qt::NoModifier);
        for (int i = 1; i < points.size(); ++i)
            drawer.mouseChange(points[i], button, Qt::NoModifier);
        drawer.mouseRelease(points.last(), button, Qt::NoModifier);
    }
};

// Euclidean distance, so a point within the tolerance in any direction counts.
bool near(const QPointF& a, const QPointF& b, qreal tolerance = 0.01)
{
    return QLineF(a, b).length() <= tolerance;
}

// Formats corners for failure messages, for example "(10, 10) (50, 10)".
QString text(const QPolygonF& polygon)
{
    QStringList parts;
    for (const QPointF& p : polygon)
        parts << QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
    return parts.join(QLatin1Char(' '));
}

void addViewRows()
{
    QTest::addColumn<View>("view");
    QTest::addColumn<qreal>("dpr");
    const std::pair<const char*, View> views[] = {{"identity", View::Identity}, {"zoom", View::Zoom},
        {"pan", View::Pan}, {"rotate 90", View::Rotate90}, {"mirror", View::Mirror}};
    for (const auto& [name, view] : views) {
        for (qreal dpr : {1.0, 2.0})
            QTest::addRow("%s, dpr %g", name, dpr) << view << dpr;
    }
}

}  // namespace

// Lets View serve as a QTest column type and a QFETCH target.
Q_DECLARE_METATYPE(View)

class TestSnapShotDrawer : public QObject {
    Q_OBJECT

private slots:
    void unrecognisedPageGetsQuarterInset();
    void foundPageCornersFollowTheView_data() { addViewRows(); }
    void foundPageCornersFollowTheView();
    void cornerPicking_data();
    void cornerPicking();
    void regionRelease_data();
    void regionRelease();
    void rightButtonAndEscapeReject();
    void unansweredRegionIsRejected();
    void documentPicture_data();
    void documentPicture();
    void annotationsAreNotDoubledByASecondRequest();
    void noCameraGivesNullPicture();
    void handlesScaleWithDpr_data();
    void handlesScaleWithDpr();
};

// With no page in the frame, the drawer falls back to a quarter inset of the 1600 x 1200 frame: x
// from 400 to 1200 and y from 300 to 900, in picture coordinates, with the corners listed
// clockwise from the top left. It still grabs the mouse so the corners can be placed by hand, and
// it asks the GUI once for the snapshot dialog, passing the rig's tag.
void TestSnapShotDrawer::unrecognisedPageGetsQuarterInset()
{
    Rig rig(View::Identity, 1);
    QSignalSpy dialog(&rig.gui, &GuiInterface::requestSnapShotDialog);
    rig.beginDocument();
    QVERIFY(rig.drawer.interceptMouseMove());
    QVERIFY(rig.drawer.notRecognized());
    QCOMPARE(rig.drawer.picturePolygon(),
        QPolygonF({QPointF(400, 300), QPointF(1200, 300), QPointF(1200, 900), QPointF(400, 900)}));
    QCOMPARE(dialog.count(), 1);
    QCOMPARE(dialog.at(0).at(0).toUuid(), rig.tag);
    QCOMPARE(dialog.at(0).at(1).toBool(), false);
}

void TestSnapShotDrawer::foundPageCornersFollowTheView()
{
    QFETCH(View, view);
    QFETCH(qreal, dpr);
    Rig rig(view, dpr);
    // A rectangle turned away from the axes and centred in the frame, so the found corners differ
    // from the fallback inset.
    rig.beginDocument(testsupport::turnedRect(QPointF(800, 600), 600, 800, 10));
    QVERIFY(!rig.drawer.notRecognized());
    QCOMPARE(rig.drawer.picturePolygon().size(), 4);
    // The view polygon is the picture polygon mapped through pictureToView with no dpr factor, for
    // every view and ratio.
    QCOMPARE(rig.drawer.viewPolygon(), rig.pictureToView().map(rig.drawer.picturePolygon()));

    // A zoom during the draw carries the corners with the picture.
    const QPolygonF picture = rig.drawer.picturePolygon();
    // The picture corners stay where they are, and the view corners are worked out again from the
    // changed transform.
    rig.transforms->setZoom(1.5);
    QCOMPARE(rig.drawer.picturePolygon(), picture);
    QCOMPARE(rig.drawer.viewPolygon(), rig.pictureToView().map(picture));
}

// Covers three views, two ratios and four press positions. moved lists the corner indices a drag
// should shift: the corner press moves corner 0 alone, the edge press moves both ends of edge 1-2,
// an inside press moves all four, and an outside press moves none. Rows are named by the enum's
// number, for example "3, dpr 2: inside" for Rotate90.
void TestSnapShotDrawer::cornerPicking_data()
{
    QTest::addColumn<View>("view");
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QList<int>>("moved");

    for (View view : {View::Identity, View::Rotate90, View::Mirror}) {
        for (qreal dpr : {1.0, 2.0}) {
            const QByteArray name = QByteArray::number(int(view)) + ", dpr " + QByteArray::number(dpr);
            QTest::newRow(name + ": just inside the hit radius") << view << dpr << "corner" << QList<int>{0};
            QTest::newRow(name + ": on an edge") << view << dpr << "edge" << QList<int>{1, 2};
            QTest::newRow(name + ": inside") << view << dpr << "inside" << QList<int>{0, 1, 2, 3};
            QTest::newRow(name + ": outside") << view << dpr << "outside" << QList<int>{};
        }
    }
}

void TestSnapShotDrawer::cornerPicking()
{
    QFETCH(View, view);
    QFETCH(qreal, dpr);
    QFETCH(QString, where);
    QFETCH(QList<int>, moved);

    Rig rig(view, dpr);
    rig.beginDocument();
    QVERIFY(rig.drawer.notRecognized());
    const QPolygonF before = rig.drawer.viewPolygon();
    QPointF press;
    if (where == QLatin1String("corner")) {
        // Takes the unit vector from corner 0 toward corner 1 and scales it to 9.9 x dpr, which is
        // 19.8 view units at dpr 2. The row expects this press to grab corner 0, so the hit radius
        // grows with the ratio.
        press = before[0] + (QLineF(before[0], before[1]).unitVector().p2() - before[0]) * 9.9 * dpr;
    } else if (where == QLatin1String("edge")) {
        // Midway along the edge from corner 1 to corner 2, one pixel off it.
        press = (before[1] + before[2]) / 2 + QPointF(1, 1);
    } else if (where == QLatin1String("inside")) {
        // The centre of the quad's bounding box lies inside the quad in every view used here.
        press = before.boundingRect().center();
    } else {
        // Near the top left of the view; the row expects no corner to move when pressed here.
        press = QPointF(2, 2);
    }
    const QPointF shift(30, -20);
    // Two steps of (15, -10) each, ending at the full (30, -20) shift.
    rig.drag({press, press + shift / 2, press + shift});

    const QPolygonF after = rig.drawer.viewPolygon();
    for (int i = 0; i < 4; ++i) {
        const QPointF expected = moved.contains(i) ? before[i] + shift : before[i];
        QVERIFY2(near(after[i], expected), qPrintable(QStringLiteral("%1: %2").arg(i).arg(text(after))));
    }
    // The drag hides the message whatever it picked, and the picture corners follow the view.
    QVERIFY(!rig.drawer.notRecognized());
    // Mapping the stored picture corners back must land on the dragged view corners, so the drag
    // is kept in picture coordinates as well as in view coordinates.
    const QPolygonF back = rig.pictureToView().map(rig.drawer.picturePolygon());
    for (int i = 0; i < 4; ++i)
        QVERIFY(near(back[i], after[i], 0.001));
}

// expected is the single message the drawer should send: a rectangle as "rect x,y wxh", a free
// shape as its points, or a reject. From bottom right to top left, press (300, 250) and release
// (100, 50) give x 100, y 50, 200 x 200. Past the edge, (900.6, 650.7) is clamped to the 800 x 600
// view, leaving 100 x 100. In the free shape, (-5, 40) is clamped to (0, 40), and the first point
// is not repeated at the end.
void TestSnapShotDrawer::regionRelease_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<bool>("withEngine");
    QTest::addColumn<QString>("expected");

    const int rect = SnapShotProperties::Rectangle;
    const int free = SnapShotProperties::FreeShape;
    QTest::newRow("rectangle from bottom right to top left is normalised")
        << rect << QList<QPointF>{{300, 250}, {200, 200}, {100, 50}} << true << "rect 100,50 200x200";
    QTest::newRow("rectangle past the view edge is clamped to whole pixels")
        << rect << QList<QPointF>{{700, 500}, {900.6, 650.7}} << true << "rect 700,500 100x100";
    QTest::newRow("click without a drag rejects") << rect << QList<QPointF>{{10, 10}} << true << "reject";
    QTest::newRow("free shape is sent open, in drawing order")
        << free << QList<QPointF>{{10, 10}, {50, 10}, {50, 40}, {-5, 40}} << true
        << "free (10,10) (50,10) (50,40) (0,40)";
    QTest::newRow("free-shape click rejects") << free << QList<QPointF>{{10, 10}} << true << "reject";
    // The draw begins with the engine end connected and loses it before the drag, so the drawer
    // has nowhere to send the region.
    QTest::newRow("no engine end rejects") << rect << QList<QPointF>{{10, 10}, {90, 90}} << false << "reject";
}

void TestSnapShotDrawer::regionRelease()
{
    QFETCH(int, kind);
    QFETCH(QList<QPointF>, points);
    QFETCH(bool, withEngine);
    QFETCH(QString, expected);

    Rig rig(View::Identity, 1);
    rig.beginRegion(kind);
    if (!withEngine)
        rig.drawer.disconnectServer(&rig.engine);
    QStringList sent;
    // Each handler uses the drawer as its context and appends in emission order, so a second
    // message of any kind makes the final comparison fail. A failing QCOMPARE inside a lambda only
    // returns from the lambda, but QTest still records the failure.
    connect(&rig.engine, &EngineInterface::getSnapshotRect, &rig.drawer, [&](const QUuid& tag, const QRectF& r) {
        QCOMPARE(tag, rig.tag);
        sent << QStringLiteral("rect %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    });
    connect(&rig.engine, &EngineInterface::getSnapshotFree, &rig.drawer, [&](const QUuid&, const QPolygonF& p) {
        // text gives "(10, 10) (50, 10)". Removing the spaces makes "(10,10)(50,10)", and the
        // replace puts one space back between points: "(10,10) (50,10)".
        sent << QStringLiteral("free ") + text(p).remove(QLatin1Char(' ')).replace(QLatin1String(")("), ") (");
    });
    connect(&rig.gui, &GuiInterface::rejectSnapShot, &rig.drawer, [&](const QUuid& tag) {
        QCOMPARE(tag, rig.tag);
        sent << QStringLiteral("reject");
    });
    rig.drag(points);
    QCOMPARE(sent, QStringList{expected});
    // The draw waits for the GUI side to end it.
    QVERIFY(rig.drawer.interceptMouseMove());
    // The outline is cleared at release even though the draw goes on.
    QVERIFY(rig.drawer.viewPolygon().isEmpty());
}

// Runs all three kinds, 0 to 2, one of which is Document. Right press, right release and cancel
// each reject once, so the count climbs 1, 2, 3. After endSnapShotDraw the drawer stops
// intercepting the mouse, and cancel adds nothing.
void TestSnapShotDrawer::rightButtonAndEscapeReject()
{
    for (int kind : {0, 1, 2}) {
        Rig rig(View::Identity, 1);
        if (kind == SnapShotProperties::Document)
            rig.beginDocument();
        else
            rig.beginRegion(kind);
        // The spy starts after the draw begins, so only rejects caused by the input below are
        // counted.
        QSignalSpy rejects(&rig.gui, &GuiInterface::rejectSnapShot);
        rig.drawer.mousePress(QPointF(5, 5), Qt::RightButton, Qt::NoModifier);
        QCOMPARE(rejects.count(), 1);
        rig.drawer.mouseRelease(QPointF(5, 5), Qt::RightButton, Qt::NoModifier);
        QCOMPARE(rejects.count(), 2);
        rig.drawer.cancel();
        QCOMPARE(rejects.count(), 3);
        // Once the GUI side has ended the draw, nothing more is rejected.
        emit rig.engine.endSnapShotDraw(rig.tag);
        QVERIFY(!rig.drawer.interceptMouseMove());
        rig.drawer.cancel();
        QCOMPARE(rejects.count(), 3);
    }
}

void TestSnapShotDrawer::unansweredRegionIsRejected()
{
    Rig rig(View::Identity, 1);
    // A 20 ms wait for an answer keeps the test short; nothing here answers getSnapshotRect or
    // ends the draw.
    rig.drawer.setRegionReplyTimeout(20);
    QSignalSpy rejects(&rig.gui, &GuiInterface::rejectSnapShot);
    rig.beginRegion(SnapShotProperties::Rectangle);
    rig.drag({{10, 10}, {90, 90}});
    // wait returns as soon as the first reject arrives, well before 2 s.
    QVERIFY(rejects.wait(2000));
    QCOMPARE(rejects.count(), 1);

    // An answered draw is ended by the GUI side before the time-out, which then stays silent.
    rig.beginRegion(SnapShotProperties::Rectangle);
    rig.drag({{10, 10}, {90, 90}});
    emit rig.engine.endSnapShotDraw(rig.tag);
    // Three times the 20 ms time-out, long enough for a stray reject to show up.
    QTest::qWait(60);
    QCOMPARE(rejects.count(), 1);
}

// The unrecognised inset is 800 x 600 camera pixels. With the view turned 90 degrees the delivered
// width and height swap, while mirroring keeps the size.
void TestSnapShotDrawer::documentPicture_data()
{
    QTest::addColumn<View>("view");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("upright") << View::Identity << QSize(800, 600);
    QTest::newRow("view turned 90 degrees") << View::Rotate90 << QSize(600, 800);
    QTest::newRow("mirrored") << View::Mirror << QSize(800, 600);
}

void TestSnapShotDrawer::documentPicture()
{
    QFETCH(View, view);
    QFETCH(QSize, expected);
    Rig rig(view, 1);
    rig.beginDocument();  // not recognised: the quarter inset is 800 x 600 camera pixels
    QSignalSpy taken(&rig.gui, &GuiInterface::takeSnapshot);
    // The reply carries a list of tags, here only the rig's, followed by the picture.
    emit rig.engine.requestSnapShot(rig.tag);
    QCOMPARE(taken.count(), 1);
    QCOMPARE(taken.at(0).at(0).value<QList<QUuid>>(), QList<QUuid>{rig.tag});
    const QImage page = taken.at(0).at(1).value<QImage>();
    QCOMPARE(page.size(), expected);
}

// A half-transparent red square from (700, 500) to (900, 700) in camera pixels covers the frame's
// centre at (800, 600). The unrecognised crop starts at (400, 300), so crop pixel (400, 300) is
// camera pixel (800, 600), inside the square.
void TestSnapShotDrawer::annotationsAreNotDoubledByASecondRequest()
{
    Rig rig(View::Identity, 1);
    rig.annotations = QImage(CameraSize, QImage::Format_ARGB32_Premultiplied);
    rig.annotations.fill(Qt::transparent);
    {
        QPainter painter(&rig.annotations);
        painter.fillRect(QRect(700, 500, 200, 200), QColor(255, 0, 0, 100));
    }
    rig.beginDocument();
    QSignalSpy taken(&rig.gui, &GuiInterface::takeSnapshot);
    emit rig.engine.requestSnapShot(rig.tag);
    emit rig.engine.requestSnapShot(rig.tag);
    QCOMPARE(taken.count(), 2);
    const QImage first = taken.at(0).at(1).value<QImage>();
    // Both requests must give the same image, so compositing must not pile up from one request to
    // the next.
    QCOMPARE(taken.at(1).at(1).value<QImage>(), first);
    // The half-transparent red is on the page once: 100 + 96 x 155 / 255 over the desk's red.
    const QColor mark = first.pixelColor(400, 300);
    // The tolerance of 3 allows for rounding in premultiplied blending.
    QVERIFY2(qAbs(mark.red() - 158) <= 3, qPrintable(mark.name()));

    // Without annotations wanted the same corners give the bare page.
    rig.beginDocument(QPolygonF(), false);
    emit rig.engine.requestSnapShot(rig.tag);
    // Same crop offset as above: page pixel (400, 300) is frame pixel (800, 600), this time
    // without the red.
    QCOMPARE(taken.at(2).at(1).value<QImage>().pixelColor(400, 300), rig.frame.pixelColor(800, 600));
}

// An empty camera frame still yields exactly one takeSnapshot, carrying a null picture. The begin
// signal is emitted directly because the replaced source never reads rig.frame.
void TestSnapShotDrawer::noCameraGivesNullPicture()
{
    Rig rig(View::Identity, 1);
    rig.drawer.setCameraFrameSource([] { return QImage(); });
    emit rig.engine.beginSnapShotDraw(rig.tag, SnapShotProperties(SnapShotProperties::Document), true, false);
    QSignalSpy taken(&rig.gui, &GuiInterface::takeSnapshot);
    emit rig.engine.requestSnapShot(rig.tag);
    QCOMPARE(taken.count(), 1);
    QVERIFY(taken.at(0).at(1).value<QImage>().isNull());
}

void TestSnapShotDrawer::handlesScaleWithDpr_data()
{
    QTest::addColumn<qreal>("dpr");
    QTest::newRow("dpr 1") << 1.0;
    QTest::newRow("dpr 2") << 2.0;
}

// Canvas pixels are device pixels, and the view polygon is used directly as canvas coordinates, so
// handle sizes are checked in device pixels. at(d) steps d x dpr out along the diagonal: at dpr 2,
// at(4.5) is 9 units out, about 6.4 in x and in y.
void TestSnapShotDrawer::handlesScaleWithDpr()
{
    QFETCH(qreal, dpr);
    Rig rig(View::Identity, dpr);
    rig.beginDocument();
    // Like the view's widget: device pixels with the ratio on the paint device.
    QImage canvas(ViewSize, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(dpr);
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        rig.drawer.draw(painter);
    }
    const QPointF corner = rig.drawer.viewPolygon().at(0);
    // Away from the top-left corner, diagonally outward, clear of the outline.
    const auto at = [&](qreal distance) { return (corner - QPointF(1, 1) * distance * dpr / M_SQRT2).toPoint(); };
    // Inner disc (radius 6 x dpr) white; the ring up to 9 x dpr lighter than the dimmed outside.
    QCOMPARE(canvas.pixelColor(at(4.5)), QColor(Qt::white));
    const int ring = qGray(canvas.pixel(at(7.5)));
    const int outside = qGray(canvas.pixel(at(12)));
    // The ring sample must be clearly lighter than the outside sample yet short of white, which
    // tells it apart from the inner disc.
    QVERIFY2(ring > outside + 40 && ring < 250, qPrintable(QStringLiteral("%1 %2").arg(ring).arg(outside)));
}

LUMORA_TEST_MAIN(TestSnapShotDrawer)
#include "tst_snapshotdrawer.moc"
