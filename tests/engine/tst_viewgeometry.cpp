/*
 * Checks how the scene maps between view, frame and world coordinates. It covers the edge mask
 * band and its clip, device-pixel view sizes, zoom with a deferred smooth render, panning by
 * shifting the finished picture, orthogonal rotation angles and the magnifier lens. A process-wide
 * scale factor of 2 makes the logical widget size half the device size. ViewScene bundles a scene
 * with a widget, transform manager and flat camera painter, so each test starts from the same 400
 * x 300 device frame. Rect items count their draws, which lets tests tell moving a picture apart
 * from rendering it again.
 */
#include "camera/transformmanager.h"
#include "engine/drawenginescene.h"
#include "engine/edgemask.h"
#include "support/enginefixtures.h"
#include "support/testmain.h"

#include <QSignalSpy>
#include <QWidget>

#include <memory>

using testsupport::FlatCameraPainter;
using testsupport::RectItem;

namespace {
// The whole run uses a device pixel ratio of 2, so that logical and device pixels differ.
[[maybe_unused]] const bool kScaled = qputenv("QT_SCALE_FACTOR", "2");

// A 200 x 150 (logical) view widget, 400 x 300 device pixels, with its transform manager.
struct ViewScene
{
    // The widget is 200 x 150 logical, while the transform manager is given the 400 x 300 device
    // size directly; camera and transforms are attached before setView.
    ViewScene()
    {
        view.resize(200, 150);
        scene.setCameraPainter(camera);
        scene.setTransformManager(transforms);
        transforms->setViewSize(QSize(400, 300));
        scene.setView(&view);
    }
    DrawEngineScene scene;
    QWidget view;
    QSharedPointer<TransformManager> transforms = QSharedPointer<TransformManager>::create();
    // Kept as a member so tests can read the offset the camera painter last received.
    std::shared_ptr<FlatCameraPainter> camera = std::make_shared<FlatCameraPainter>();
};
}  // namespace

class ViewGeometryTest : public QObject
{
    Q_OBJECT
private slots:
    void maskBand_data();
    void maskBand();
    void viewSizeIsInDevicePixels();
    void maskIsPaintedInTheFrame();
    void zoomRendersRoughThenSmooth();
    void panMovesPicturesWithoutRerendering();
    void panIgnoredWhileInputIsOff();
    void rotationAngle_data();
    void rotationAngle();
    void magnifierPaintsOnlyWhatItShows();
};

void ViewGeometryTest::maskBand_data()
{
    QTest::addColumn<int>("edges");
    QTest::addColumn<double>("size");
    QTest::addColumn<QSize>("view");
    QTest::addColumn<QTransform>("frameToView");
    QTest::addColumn<QRectF>("mask");
    QTest::addColumn<QRectF>("clip");
    QTest::addColumn<bool>("shown");
    // With a 400 x 300 frame filling the view under an identity transform, the band is size times
    // the frame length across that edge. That gives 0.1 x 400 = 40 on the left and 0.2 x 300 = 60
    // on top, and the clip is the rest of the frame.
    const QSize frame(400, 300);
    const QTransform fill;
    QTest::newRow("left") << int(Qt::LeftEdge) << 0.1 << frame << fill << QRectF(0, 0, 40, 300) << QRectF(40, 0, 360, 300) << true;
    QTest::newRow("right") << int(Qt::RightEdge) << 0.1 << frame << fill << QRectF(360, 0, 40, 300) << QRectF(0, 0, 360, 300) << true;
    QTest::newRow("top") << int(Qt::TopEdge) << 0.2 << frame << fill << QRectF(0, 0, 400, 60) << QRectF(0, 60, 400, 240) << true;
    QTest::newRow("bottom") << int(Qt::BottomEdge) << 0.2 << frame << fill << QRectF(0, 240, 400, 60) << QRectF(0, 0, 400, 240) << true;
    // Size 1.0 masks the whole frame and leaves a 0.1-wide clip past the right edge; 1.5 gives
    // null rects and nothing shown.
    QTest::newRow("whole frame") << int(Qt::LeftEdge) << 1.0 << frame << fill << QRectF(0, 0, 400, 300) << QRectF(400, 0, 0.1, 300) << true;
    QTest::newRow("too big") << int(Qt::LeftEdge) << 1.5 << frame << fill << QRectF(0, 0, 0, 0) << QRectF(0, 0, 0, 0) << false;
    // Two edges at once are not shown, and the mask is the rect (0, 0, -1, -1).
    QTest::newRow("two edges") << int(Qt::LeftEdge | Qt::TopEdge) << 0.1 << frame << fill << QRectF(0, 0, -1, -1) << QRectF(0, 0, 0.1, 0.1) << false;
    // A 400 x 300 frame letterboxed in an 800 x 300 view: the band is measured from the view's
    // edge, so a band narrower than the margin leaves nothing.
    const QTransform letterbox = QTransform::fromTranslate(200, 0);
    // 0.1 x 800 = 80 view pixels, minus the 200 margin, is -120 in frame coordinates, so the mask
    // width is negative and the clip widens to 520. At 0.3 the band is 240 - 200 = 40, matching
    // the plain left row.
    QTest::newRow("inside the margin") << int(Qt::LeftEdge) << 0.1 << QSize(800, 300) << letterbox << QRectF(0, 0, -120, 300) << QRectF(-120, 0, 520, 300) << false;
    QTest::newRow("past the margin") << int(Qt::LeftEdge) << 0.3 << QSize(800, 300) << letterbox << QRectF(0, 0, 40, 300) << QRectF(40, 0, 360, 300) << true;
}

void ViewGeometryTest::maskBand()
{
    QFETCH(int, edges);
    QFETCH(double, size);
    QFETCH(QSize, view);
    QFETCH(QTransform, frameToView);
    QFETCH(QRectF, mask);
    QFETCH(QRectF, clip);
    QFETCH(bool, shown);
    EdgeMask band;
    band.enabled = true;
    band.edges = Qt::Edges(edges);
    band.size = size;
    // The first argument is the frame size; frameToView and the view size place the band.
    band.recalc(QSize(400, 300), frameToView, view);
    QCOMPARE(band.maskRect, mask);
    QCOMPARE(band.clipRect, clip);
    QCOMPARE(band.isShown(), shown);
    // Disabled and recalculated, the band is hidden whatever its geometry.
    band.enabled = false;
    band.recalc(QSize(400, 300), frameToView, view);
    QVERIFY(!band.isShown());
}

void ViewGeometryTest::viewSizeIsInDevicePixels()
{
    ViewScene s;
    QCOMPARE(s.view.devicePixelRatioF(), 2.0);
    // viewSize reports device pixels, 400 x 300, and changeView keeps that; a 0.1 mask is then 40
    // device pixels wide, not 20.
    QCOMPARE(s.scene.viewSize(), QSize(400, 300));
    s.scene.changeView();
    QCOMPARE(s.scene.viewSize(), QSize(400, 300));
    s.scene.setmaskSize(0.1, 1.0);
    s.scene.setenableMask(true);
    QCOMPARE(s.scene.edgeMask().maskRect, QRectF(0, 0, 40, 300));
}

void ViewGeometryTest::maskIsPaintedInTheFrame()
{
    ViewScene s;
    s.scene.setmaskColor(QColor(0, 0, 255));
    s.scene.setmaskEdges(Qt::BottomEdge);
    s.scene.setmaskSize(0.1, 1.0);
    s.scene.setenableMask(true);
    s.scene.redrawForce();
    // A 10% bottom band covers rows 270 to 300, so row 285 takes the mask color and row 265 above
    // it keeps the picture underneath.
    QCOMPARE(s.scene.resultImage()->pixelColor(200, 285), QColor(0, 0, 255));
    QCOMPARE(s.scene.resultImage()->pixelColor(200, 265), QColor(200, 0, 0));
}

void ViewGeometryTest::zoomRendersRoughThenSmooth()
{
    ViewScene s;
    s.scene.addItem(RectItem::make(QRectF(1000, 1000, 500, 500), QPen(Qt::NoPen), QBrush(Qt::blue)));
    QSignalSpy transformChanges(&s.scene, &DrawEngineScene::viewTransformChange);
    s.scene.setZoom(2.0);
    // Zoom 2 gives an inverse of 0.5 and exactly one transform-change signal; the first render is
    // rough and must turn smooth within 2 seconds.
    QCOMPARE(s.scene.inverseZoom(), 0.5);
    QCOMPARE(transformChanges.count(), 1);
    QVERIFY(!s.scene.smoothRendering());
    QTRY_VERIFY_WITH_TIMEOUT(s.scene.smoothRendering(), 2000);
}

void ViewGeometryTest::panMovesPicturesWithoutRerendering()
{
    ViewScene s;
    auto* item = RectItem::make(QRectF(1000, 1000, 500, 500), QPen(Qt::NoPen), QBrush(Qt::blue));
    s.scene.addItem(item);
    // Erase is the tool the pan must hand back; redrawBuffer(false) renders once so the item's
    // pixel can be located.
    s.scene.drawItemTypeChange(nullptr, DrawEngineScene::Erase);
    s.scene.redrawBuffer(false);
    const QPoint itemPixel = s.scene.worldToFrame().map(QPointF(1200, 1200)).toPoint();
    QCOMPARE(s.scene.resultImage()->pixelColor(itemPixel), QColor(Qt::blue));

    // The draw counter is reset so any rerender during the pan would show.
    item->draws = 0;
    s.scene.beginPan(QPointF(10, 10));
    QCOMPARE(s.scene.workMode(), DrawEngineScene::Pan);
    s.scene.panScene(QPointF(30, 20));
    // The offset equals the point passed to panScene, (30, 20), not its difference from the begin
    // point (10, 10).
    QCOMPARE(s.scene.drawOffset(), QPointF(30, 20));
    // Polled, since the camera painter may receive the offset only after the event loop runs.
    QTRY_COMPARE(s.camera->lastOffset, QPoint(30, 20));
    // The blue pixel has moved by the offset while the item was not drawn again.
    QCOMPARE(s.scene.resultImage()->pixelColor(itemPixel + QPoint(30, 20)), QColor(Qt::blue));
    QCOMPARE(item->draws, 0);

    s.scene.endPan();
    // Ending the pan restores the tool active before it.
    QCOMPARE(s.scene.workMode(), DrawEngineScene::Erase);
    s.scene.endPan();  // a stray end keeps the tool
    QCOMPARE(s.scene.workMode(), DrawEngineScene::Erase);
    // A full redraw clears the offset and renders the item again.
    s.scene.redraw();
    QCOMPARE(s.scene.drawOffset(), QPointF());
    QVERIFY(item->draws > 0);
}

void ViewGeometryTest::panIgnoredWhileInputIsOff()
{
    ViewScene s;
    // After drawAnnotationsAllow(true), beginPan does not switch to Pan and panScene leaves the
    // offset at zero.
    s.scene.drawItemTypeChange(nullptr, DrawEngineScene::Select);
    s.scene.drawAnnotationsAllow(true);
    s.scene.beginPan(QPointF());
    QCOMPARE(s.scene.workMode(), DrawEngineScene::Select);
    s.scene.panScene(QPointF(30, 20));
    QCOMPARE(s.scene.drawOffset(), QPointF());
}

void ViewGeometryTest::rotationAngle_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<double>("angle");
    // Index r maps to (360 - 90r) mod 360 degrees; 5, outside 0 to 3, gives 0 while rotation()
    // still returns 5.
    QTest::newRow("0") << 0 << 0.0;
    QTest::newRow("1") << 1 << 270.0;
    QTest::newRow("2") << 2 << 180.0;
    QTest::newRow("3") << 3 << 90.0;
    QTest::newRow("5") << 5 << 0.0;
}

void ViewGeometryTest::rotationAngle()
{
    QFETCH(int, rotation);
    QFETCH(double, angle);
    ViewScene s;
    s.scene.sceneRotation(OrthogonalRotation(rotation));
    QCOMPARE(s.scene.rotationAngle(), angle);
    QCOMPARE(int(s.scene.rotation()), rotation);
}

void ViewGeometryTest::magnifierPaintsOnlyWhatItShows()
{
    ViewScene s;
    const QTransform toWorld = s.scene.viewToAnnotationTransform();
    // The near item covers view pixels 195 to 205 around the view center (200, 150), and the far
    // one sits near the top-left; both are mapped into annotation coordinates.
    auto* near = RectItem::make(toWorld.mapRect(QRectF(195, 145, 10, 10)), QPen(Qt::NoPen), QBrush(Qt::blue));
    auto* far = RectItem::make(toWorld.mapRect(QRectF(10, 10, 10, 10)), QPen(Qt::NoPen), QBrush(Qt::green));
    s.scene.addItem(near);
    s.scene.addItem(far);
    qRegisterMetaType<QImage*>();
    QSignalSpy magnified(&s.scene, &DrawEngineScene::magnifiedAnnotations);
    QImage lens(60, 60, QImage::Format_ARGB32_Premultiplied);

    // At zoom 1 the lens is cleared: its center is transparent although the near item lies there,
    // and the signal still fires.
    s.scene.zoomMagnifier(1.0, QPointF());
    // Filled red so a cleared pixel shows up as alpha 0 rather than leftover paint.
    lens.fill(Qt::red);
    s.scene.drawMagnifierAnnotations(QPoint(200, 150), &lens, true);
    QCOMPARE(magnified.count(), 1);
    QCOMPARE(lens.pixelColor(30, 30).alpha(), 0);

    near->draws = far->draws = 0;
    // At zoom 2 the 60-pixel lens spans 30 view pixels around (200, 150), so only the near item
    // falls inside and is drawn once, and the far one is not drawn.
    s.scene.zoomMagnifier(2.0, QPointF());
    s.scene.drawMagnifierAnnotations(QPoint(200, 150), &lens, true);
    QCOMPARE(magnified.count(), 2);
    QCOMPARE(lens.pixelColor(30, 30), QColor(Qt::blue));
    QCOMPARE(lens.pixelColor(12, 30).alpha(), 0);  // 10 view pixels doubled: the item ends at 20
    QCOMPARE(near->draws, 1);
    QCOMPARE(far->draws, 0);
}

LUMORA_TEST_MAIN(ViewGeometryTest)
#include "tst_viewgeometry.moc"
