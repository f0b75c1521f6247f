/*
 * Unit tests for TransformManager, which carries camera pixels through mirror, rotation, fit, zoom
 * and pan into the view or a record frame, and maps view pixels back into a fixed annotation
 * world. Each test builds its own manager through setUp, which sets the world, then the camera
 * resolution, then the view size. It then drives the manager through setters, pan drags,
 * recordings, inset geometry, saved camera state and engine-server signals. Results are checked as
 * mapped points and rectangles and as QSignalSpy counts, and point comparisons use a tolerance
 * helper that prints both points on failure.
 */
#include "support/testmain.h"

#include "camera/transformmanager.h"
#include "core/engineinterface.h"

#include <QSignalSpy>

#include <cmath>

namespace {

// The world is 4:3 like the 1200 x 900 camera most tests use, so camera to world is one scale of
// 10/3 on both axes (4000 / 1200 = 3000 / 900).
const QSize AnnotationWorld(4000, 3000);

// Each coordinate is compared separately against an absolute tolerance, so rounding from composed
// transforms does not fail an exact comparison; callers pass 1.0 where whole-pixel rectangles are
// involved.
bool near(const QPointF& a, const QPointF& b, double tolerance = 1e-6)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

QString text(const QPointF& p)
{
    // Four fixed decimals, so two points that differ only slightly still print differently in a
    // failure message.
    return QStringLiteral("(%1, %2)").arg(p.x(), 0, 'f', 4).arg(p.y(), 0, 'f', 4);
}

// This is a macro because QVERIFY2 must return from the calling test slot. Both arguments are
// evaluated twice, once for the check and once for the message, so they must have no side effects.
#define COMPARE_POINT(actual, expected)                                                                    \
    QVERIFY2(near((actual), (expected)), qPrintable(text(actual) + QStringLiteral(" != ") + text(expected)))

// A manager as the engine sets it up: annotation world, camera, view.
void setUp(TransformManager& manager, const QSize& view, const QSize& camera)
{
    manager.setAnnotationWorldSize(AnnotationWorld);
    manager.setCameraResolution(camera);
    // The view size goes last because view-dependent transforms stay identity until it is set (see
    // nothingViewDependentBeforeTheViewSize). By then the world and camera sizes are already in
    // place.
    manager.setViewSize(view);
}

// Camera pixels to view pixels, as the composed frame ends up in the view.
QPointF cameraToView(const TransformManager& manager, const QPointF& camera)
{
    // The video transform runs first (camera to frame), then frame to view. Outside a recording
    // the second step is identity; while recording it scales the record frame into the view.
    return manager.frameToViewTransform().map(manager.videoTransform().map(camera));
}

}  // namespace

// QTest runs each private slot as a test, and each _data slot supplies the rows for the slot of
// the same name.
class TestTransformManager : public QObject {
    Q_OBJECT

private slots:
    void workedExampleThroughEveryTransform();
    void annotationsStayOnTheCameraPicture_data();
    void annotationsStayOnTheCameraPicture();
    void nothingViewDependentBeforeTheViewSize();
    void invalidSizes_data();
    void invalidSizes();
    void rotationAndMirrorOfTheCameraPicture();
    void cameraResolutionChangeKeepsRotationAndMirror();
    void zoomAboutTheCentre();
    void unusableZoomIsBounded_data();
    void unusableZoomIsBounded();
    void panDrag();
    void resetKeepsRotationAndMirror();
    void recordingUsesTheRecordFrame();
    void videoCornerWhileRecordingUsesTheFrame();
    void updateFlushesAPendingRecalculation();
    void pipSizeAndTransform();
    void pictureAreaIsWhereThePictureShows_data();
    void pictureAreaIsWhereThePictureShows();
    void invalidPipGivesEmptyInset_data();
    void invalidPipGivesEmptyInset();
    void scalePip_data();
    void scalePip();
    void mainCameraStateRestoresOnlyTheVideo();
    void commandsFromTheEngineServer();
};

// View 800 x 600, camera 1200 x 900, rotation 90°, mirror, zoom 2 and a pan of (40, -20), worked
// by hand factor by factor.
void TestTransformManager::workedExampleThroughEveryTransform()
{
    TransformManager manager;
    setUp(manager, QSize(800, 600), QSize(1200, 900));
    manager.setRotation(OrthogonalRotation(1));
    manager.setMirror(true);
    manager.setZoom(2.0);
    manager.beginPan(QPointF());
    // panBy takes increments, and the begin point does not offset them, so these two calls add up
    // to the (40, -20) pan traced below.
    manager.panBy(QPointF(30, -5));
    manager.panBy(QPointF(10, -15));
    manager.endPan();

    const QPointF camera(300, 200);
    const QPointF mirrored(900, 200);  // x -> 1200 - x
    const QPointF turned(700, 900);  // (x, y) -> (900 - y, x)
    // The turned 900 x 1200 picture scales by 600 / 1200 = 0.5 to 450 x 600, centred at (800 -
    // 450) / 2 = 175, so (700 * 0.5 + 175, 900 * 0.5) = (525, 450).
    const QPointF fitted(525, 450);  // 900 x 1200 fitted to 450 x 600, centred at x + 175
    // 2 * (525, 450) - (400, 300) = (650, 600); the view centre (400, 300) is the fixed point of
    // the zoom.
    const QPointF zoomed(650, 600);  // 2 p - (400, 300)
    const QPointF panned(690, 580);
    // Each factor is checked on its own in chain order (mirror, rotation, fit, zoom, pan), then
    // the composed transform, then its inverse.
    COMPARE_POINT(manager.videoMirror().map(camera), mirrored);
    COMPARE_POINT(manager.videoRotation().map(mirrored), turned);
    COMPARE_POINT(manager.videoFit().map(turned), fitted);
    COMPARE_POINT(manager.videoZoom().map(fitted), zoomed);
    COMPARE_POINT(manager.videoPan().map(zoomed), panned);
    COMPARE_POINT(manager.videoTransform().map(camera), panned);
    COMPARE_POINT(manager.videoTransform().inverted().map(panned), camera);
    QVERIFY(manager.frameToViewTransform().isIdentity());  // outside a recording the frame is the view

    // View to annotation world: un-pan, un-zoom about the view centre, the picture rectangle
    // (175, 0, 450, 600) to the world at 20/3 world units per pixel, then the inverse turn
    // about the world centre.
    const QPointF view = panned;
    // (690, 580) - (40, -20) = (650, 600), halved to (325, 300), plus (200, 150) gives (525, 450):
    // a zoom of 2 about the view centre undone.
    const QPointF unzoomed = (view - QPointF(40, -20)) * 0.5 + QPointF(200, 150);  // (525, 450)
    // Under the inverse turn the world stands 3000 wide and 4000 tall about its centre, spanning x
    // from 500. (75, -75) pixels times 20/3 is (500, -500), which lines up the picture's corner
    // with that span. So (350, 450) + (75, -75) = (425, 375), times 20/3 gives (2833.3, 2500).
    const QPointF inPicture = (unzoomed - QPointF(175, 0) + QPointF(75, -75)) * (20.0 / 3.0);  // (2833.3, 2500)
    const QPointF fromCentre = inPicture - QPointF(2000, 1500);
    // Turning (833.3, 1000) back about the centre gives (2000 + 1000, 1500 - 833.3) = (3000,
    // 666.7). This equals the mirrored camera point (900, 200) times 10/3.
    const QPointF annotation = QPointF(2000, 1500) + QPointF(fromCentre.y(), -fromCentre.x());
    COMPARE_POINT(manager.viewToAnnotationTransform().map(view), annotation);
    COMPARE_POINT(manager.viewToAnnotationTransform().inverted().map(annotation), view);
    // The scene mirrors its own layer, so the world point is the mirrored camera point scaled.
    COMPARE_POINT(annotation, QPointF(mirrored.x() * 4000 / 1200, mirrored.y() * 3000 / 900));

    // And back from the world to the camera pixel the view showed under it.
    COMPARE_POINT(manager.annotationToCameraTransform().map(annotation), camera);
    // The scale-only part has no offsets: 3 view pixels times 20/3 is 20 world units.
    COMPARE_POINT(manager.viewToAnnotationScale().map(QPointF(3, 3)), QPointF(20, 20));
}

// Whatever the rotation, zoom, pan or recording, an annotation drawn over a camera pixel stays
// on that pixel: camera -> frame -> view -> world is the camera-to-world scale.
void TestTransformManager::annotationsStayOnTheCameraPicture_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPointF>("pan");
    QTest::addColumn<QSize>("record");

    // An invalid size marks a row without a recording, because recordStart is called only for
    // valid record sizes.
    const QSize none(-1, -1);
    // Three rows for each of the four rotations, twelve rows in all.
    for (int rotation = 0; rotation < 4; ++rotation) {
        QTest::addRow("rotation %d", rotation) << rotation << false << 1.0 << QPointF() << none;
        QTest::addRow("rotation %d, zoom and pan", rotation) << rotation << false << 2.5 << QPointF(-60, 35) << none;
        // A 16:9 record frame differs in shape from both the 4:3 camera and the 4:3 view, so the
        // frame-to-view letterbox is part of the chain.
        QTest::addRow("rotation %d, mirror, recording", rotation)
            << rotation << true << 1.5 << QPointF(25, 10) << QSize(1280, 720);
    }
}

void TestTransformManager::annotationsStayOnTheCameraPicture()
{
    QFETCH(int, rotation);
    QFETCH(bool, mirror);
    QFETCH(double, zoom);
    QFETCH(QPointF, pan);
    QFETCH(QSize, record);

    TransformManager manager;
    setUp(manager, QSize(800, 600), QSize(1200, 900));
    // The recording starts before the other settings, so rotation, zoom and pan are all expressed
    // in the record frame.
    if (record.isValid())
        manager.recordStart(record);
    manager.setRotation(OrthogonalRotation(rotation));
    manager.setMirror(mirror);
    manager.setZoom(zoom);
    manager.beginPan(QPointF());
    manager.panBy(pan);
    manager.endPan();

    // The two opposite corners, an off-centre point and the centre (600, 450) of the 1200 x 900
    // camera picture.
    for (const QPointF camera : {QPointF(0, 0), QPointF(1200, 900), QPointF(300, 700), QPointF(600, 450)}) {
        // The expected world point comes from the mirrored camera point, because the scene mirrors
        // its own layer.
        const QPointF seenAt = mirror ? QPointF(1200 - camera.x(), camera.y()) : camera;
        const QPointF world(seenAt.x() * 4000 / 1200, seenAt.y() * 3000 / 900);
        const QPointF view = cameraToView(manager, camera);
        // Compared in view pixels: the picture rectangle is measured in whole pixels.
        const QPointF viewOfWorld = manager.viewToAnnotationTransform().inverted().map(world);
        QVERIFY2(near(viewOfWorld, view, 1.0), qPrintable(text(viewOfWorld) + " vs " + text(view)));
    }
}

// Without a view size, neither zoom nor an inset resolution produces a view-dependent transform.
// The output frame size stays invalid because, outside a recording, it follows the view size.
void TestTransformManager::nothingViewDependentBeforeTheViewSize()
{
    TransformManager manager;
    manager.setAnnotationWorldSize(AnnotationWorld);
    manager.setCameraResolution(QSize(1920, 1080));
    manager.setPipResolution(QSize(640, 480));
    manager.setZoom(2.0);
    QVERIFY(manager.videoTransform().isIdentity());
    QVERIFY(manager.viewToAnnotationTransform().isIdentity());
    QVERIFY(manager.frameToViewTransform().isIdentity());
    QVERIFY(manager.pipTransform().isIdentity());
    QCOMPARE(manager.pipSize(), QSize(0, 0));
    QCOMPARE(manager.outputFrameSize(), QSize(-1, -1));
}

void TestTransformManager::invalidSizes_data()
{
    QTest::addColumn<QSize>("size");
    // Every row lacks area, through a zero or negative width.
    QTest::newRow("zero") << QSize(0, 0);
    QTest::newRow("zero width") << QSize(0, 600);
    QTest::newRow("negative") << QSize(-5, 600);
}

// The view, camera and world ignore a size without area; the record and inset sizes store it
// and the transforms that need them are then left alone.
void TestTransformManager::invalidSizes()
{
    QFETCH(QSize, size);
    TransformManager manager;
    setUp(manager, QSize(800, 600), QSize(1200, 900));
    // These are taken before the bad sizes, so the comparisons below show that the transforms were
    // left exactly as they were.
    const QTransform video = manager.videoTransform();
    const QTransform annotation = manager.viewToAnnotationTransform();
    // A count of zero at the end shows that no bad size triggered a recalculation.
    QSignalSpy updates(&manager, &TransformManager::updateRequest);

    manager.setViewSize(size);
    manager.setCameraResolution(size);
    manager.setAnnotationWorldSize(size);
    QCOMPARE(manager.viewSize(), QSize(800, 600));
    QCOMPARE(manager.cameraResolution(), QSize(1200, 900));
    QCOMPARE(manager.annotationWorldSize(), AnnotationWorld);

    manager.setRecordResolution(size);
    QCOMPARE(manager.recordResolution(), size);
    // The stored record size does not become the output frame: the output stays the view size and
    // frame-to-view stays identity.
    QCOMPARE(manager.outputFrameSize(), QSize(800, 600));
    QVERIFY(manager.frameToViewTransform().isIdentity());
    QCOMPARE(manager.videoTransform(), video);
    QCOMPARE(manager.viewToAnnotationTransform(), annotation);
    QCOMPARE(updates.count(), 0);
}

void TestTransformManager::rotationAndMirrorOfTheCameraPicture()
{
    TransformManager manager;
    setUp(manager, QSize(800, 600), QSize(1920, 1080));
    manager.setRotation(OrthogonalRotation(1));
    // A quarter turn maps (x, y) to (1080 - y, x), turning about the picture's height of 1080.
    QCOMPARE(manager.videoRotation().map(QPointF(0, 0)), QPointF(1080, 0));
    // The far corner (1920, 1080) lands at (0, 1920), so the turned picture is 1080 wide and 1920
    // tall.
    QCOMPARE(manager.videoRotation().map(QPointF(1920, 1080)), QPointF(0, 1920));
    // The turned picture (1080 x 1920) is fitted whole into the view's height and centred.
    QCOMPARE(manager.videoTransform().mapRect(QRectF(0, 0, 1920, 1080)), QRectF(231.5, 0, 337, 600));

    manager.setRotation(OrthogonalRotation(0));
    // This records where the camera's right edge x = 1920 lands without mirror; with mirror on, x
    // = 0 must land at the same point.
    const QPointF leftEdgeMirrorOff = manager.videoTransform().map(QPointF(1920, 300));
    manager.setMirror(true);
    COMPARE_POINT(manager.videoTransform().map(QPointF(0, 300)), leftEdgeMirrorOff);
    manager.setMirror(false);
    // Switching the mirror off again brings back the original mapping.
    COMPARE_POINT(manager.videoTransform().map(QPointF(1920, 300)), leftEdgeMirrorOff);
}

// Mirror and rotation are about the camera picture's size, so a new camera resolution must not
// leave them turning the picture about the old one.
void TestTransformManager::cameraResolutionChangeKeepsRotationAndMirror()
{
    TransformManager manager;
    // The camera starts at 800 x 600 so the rotation and mirror are first set up about the old
    // size.
    setUp(manager, QSize(800, 600), QSize(800, 600));
    manager.setRotation(OrthogonalRotation(1));
    manager.setMirror(true);
    manager.setCameraResolution(QSize(1920, 1080));
    // After the resolution change the turn uses the new height 1080, not the old 600.
    QCOMPARE(manager.videoRotation().map(QPointF(0, 0)), QPointF(1080, 0));
    // The mirror now reflects about the new width 1920.
    QCOMPARE(manager.videoMirror().map(QPointF(0, 0)), QPointF(1920, 0));
    const QRectF frame(0, 0, 800, 600);
    // The fit is also redone: the whole 1920 x 1080 picture lies inside the 800 x 600 view.
    QVERIFY(frame.contains(manager.videoTransform().mapRect(QRectF(0, 0, 1920, 1080))));
}

void TestTransformManager::zoomAboutTheCentre()
{
    TransformManager manager;
    setUp(manager, QSize(800, 600), QSize(800, 600));
    const QTransform unzoomed = manager.viewToAnnotationTransform();
    QSignalSpy updates(&manager, &TransformManager::updateRequest);
    manager.setZoom(2.0, QPointF(10, 10));  // the anchor is not used
    // Exactly one updateRequest is emitted for one zoom change.
    QCOMPARE(updates.count(), 1);
    QCOMPARE(manager.zoom(), 2.0);
    QCOMPARE(manager.videoZoom().map(QPointF(400, 300)), QPointF(400, 300));
    // 2 * (0, 0) - (400, 300) = (-400, -300).
    QCOMPARE(manager.videoZoom().map(QPointF(0, 0)), QPointF(-400, -300));
    // The annotation side un-zooms: view (0, 0) is where (200, 150) was before.
    COMPARE_POINT(manager.viewToAnnotationTransform().map(QPointF(0, 0)), unzoomed.map(QPointF(200, 150)));

    // After a resize the zoom stays about the new centre.
    manager.setViewSize(QSize(1000, 500));
    // After the resize the new centre (500, 250) becomes the fixed point.
    QCOMPARE(manager.videoZoom().map(QPointF(500, 250)), QPointF(500, 250));
}

void TestTransformManager::unusableZoomIsBounded_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("expected");
    // The zoom is bounded to the range 0.5 to 16 (see the huge and infinite rows).
    QTest::newRow("zero") << 0.0 << 0.5;
    QTest::newRow("negative") << -2.0 << 0.5;
    QTest::newRow("tiny") << 1e-300 << 0.5;
    // NaN is not clamped; the previous zoom of 3.0 set just before is kept.
    QTest::newRow("NaN keeps the zoom") << std::nan("") << 3.0;
    QTest::newRow("huge") << 1e9 << 16.0;
    QTest::newRow("infinite") << HUGE_VAL << 16.0;
    QTest::newRow("in range") << 7.5 << 7.5;
}

void TestTransformManager::unusableZoomIsBounded()
{
    QFETCH(double, zoom);
    QFETCH(double, expected);
    TransformManager manager;
    setUp(manager, QSize(800, 600), QSize(1200, 900));
    // A zoom other than the default is set first, so the NaN row can tell "kept" apart from
    // "reset".
    manager.setZoom(3.0);
    manager.setZoom(zoom);
    QCOMPARE(manager.zoom(), expected);
    // Whatever the input, both transforms stay invertible and map points to finite numbers.
    QVERIFY(manager.viewToAnnotationTransform().isInvertible());
    QVERIFY(manager.videoTransform().isInvertible());
    const QPointF p = manager.viewToAnnotationTransform().map(QPointF(10, 10));
    QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));

    // The same bounding applies through restored camera state. Only the range is checked here,
    // because the NaN row has no fixed expected value on this path.
    nsVideoLM::CameraViewState state;
    state.zoom = zoom;
    manager.setMainCameraState(state);
    QVERIFY(manager.zoom() >= 0.5 && manager.zoom() <= 16.0);
}

void TestTransformManager::panDrag()
{
    TransformManager manager;
    setUp(manager, QSize(800, 600), QSize(800, 600));
    QSignalSpy corner(&manager, &TransformManager::videoViewTopLeftCornerChange);
    QSignalSpy updates(&manager, &TransformManager::updateRequest);

    // panBy without a running drag is ignored and reports no corner.
    manager.panBy(QPointF(50, 50));  // no drag running
    QCOMPARE(corner.count(), 0);
    QVERIFY(manager.videoPanDrag().isIdentity());

    // The begin point (5, 5) does not offset the drag: the corner reports the panBy increment
    // itself.
    manager.beginPan(QPointF(5, 5));
    manager.panBy(QPointF(30, 20));
    QCOMPARE(corner.count(), 1);
    QCOMPARE(corner.last().at(0).toPointF(), QPointF(30, 20));
    QCOMPARE(manager.videoTransform().map(QPointF(0, 0)), QPointF(0, 0));  // folded only at the end
    // While the drag runs it lives in its own transform, kept apart from the pan.
    QCOMPARE(manager.videoPanDrag().map(QPointF(0, 0)), QPointF(30, 20));

    manager.endPan();
    manager.endPan();
    // The one updateRequest comes from the fold in the first endPan. panBy during the drag emitted
    // none, and the second endPan adds nothing.
    QCOMPARE(updates.count(), 1);
    QCOMPARE(manager.videoTransform().map(QPointF(0, 0)), QPointF(30, 20));
    QVERIFY(manager.videoPanDrag().isIdentity());
    QVERIFY(manager.viewPanDrag().isIdentity());
    QVERIFY(!manager.isPanning());
    // With zoom 1 and camera, view and world all 4:3, the view point where the picture's corner
    // now sits maps to the world origin.
    COMPARE_POINT(manager.viewToAnnotationTransform().map(QPointF(30, 20)), QPointF(0, 0));
}

void TestTransformManager::resetKeepsRotationAndMirror()
{
    TransformManager manager;
    setUp(manager, QSize(800, 600), QSize(1200, 900));
    manager.setRotation(OrthogonalRotation(2));
    manager.setMirror(true);
    // The snapshot holds rotation 2 and mirror only, before any zoom or pan.
    const QTransform turnedOnly = manager.videoTransform();
    manager.setZoom(4.0);
    manager.beginPan(QPointF());
    manager.panBy(QPointF(100, 40));
    manager.endPan();
    // The spy is attached after the setup, so it counts only what reset emits.
    QSignalSpy sizes(&manager, &TransformManager::bufferSizeChange);

    // Reset drops zoom and pan but keeps rotation and mirror, and emits exactly one
    // bufferSizeChange.
    manager.resetTransform();
    QCOMPARE(manager.zoom(), 1.0);
    QCOMPARE(manager.videoTransform(), turnedOnly);
    QCOMPARE(manager.rotation().value(), 2);
    QVERIFY(manager.mirror());
    QCOMPARE(sizes.count(), 1);
}

void TestTransformManager::recordingUsesTheRecordFrame()
{
    TransformManager manager;
    setUp(manager, QSize(800, 600), QSize(1200, 900));
    QSignalSpy sizes(&manager, &TransformManager::bufferSizeChange);

    manager.recordStart(QSize(1280, 720));
    QVERIFY(manager.isRecordMode());
    QCOMPARE(manager.outputFrameSize(), QSize(1280, 720));
    // bufferSizeChange carries the new output frame size, here the record size.
    QCOMPARE(sizes.last().at(0).toSize(), QSize(1280, 720));
    // The 1280 x 720 frame letterboxed into the 800 x 600 view.
    QCOMPARE(manager.frameToViewTransform().mapRect(QRectF(0, 0, 1280, 720)), QRectF(0, 75, 800, 450));
    // The scale-only parts carry no bar offset and are inverses of each other.
    QCOMPARE(manager.frameToViewScale().map(QPointF(1280, 720)), QPointF(800, 450));
    QCOMPARE(manager.viewToFrameScale().map(QPointF(800, 450)), QPointF(1280, 720));
    // The camera picture is fitted into the record frame.
    QCOMPARE(manager.videoTransform().mapRect(QRectF(0, 0, 1200, 900)), QRectF(160, 0, 960, 720));

    // A resize while recording is gathered and applied once, 10 ms later.
    sizes.clear();
    // Two resizes in a row emit nothing at once. QTRY_COMPARE spins the event loop until the
    // single delayed recalculation arrives.
    manager.setViewSize(QSize(1000, 600));
    manager.setViewSize(QSize(1600, 900));
    QCOMPARE(sizes.count(), 0);
    QTRY_COMPARE(sizes.count(), 1);
    // The 1600 x 900 view has the frame's 16:9 shape, so the frame fills it without bars at a
    // scale of 1.25.
    QCOMPARE(manager.frameToViewTransform().mapRect(QRectF(0, 0, 1280, 720)), QRectF(0, 0, 1600, 900));

    manager.recordStop();
    QVERIFY(!manager.isRecordMode());
    QCOMPARE(manager.outputFrameSize(), QSize(1600, 900));
    // Stopping clears the record resolution back to invalid, and the output frame follows the view
    // again.
    QCOMPARE(manager.recordResolution(), QSize(-1, -1));
    QVERIFY(manager.frameToViewTransform().isIdentity());
    QCOMPARE(sizes.last().at(0).toSize(), QSize(1600, 900));
}

// While recording the frame is larger than the view: the corner of a picture panned beyond the
// view's width is still inside the frame and must be reported where it is.
void TestTransformManager::videoCornerWhileRecordingUsesTheFrame()
{
    TransformManager manager;
    setUp(manager, QSize(800, 600), QSize(1200, 900));
    // The 1600 x 1200 record frame is twice the 800 x 600 view in each direction.
    manager.recordStart(QSize(1600, 1200));
    QSignalSpy corner(&manager, &TransformManager::videoViewTopLeftCornerChange);
    manager.beginPan(QPointF());
    manager.panBy(QPointF(500, 0));  // 1000 frame pixels
    manager.endPan();
    manager.update();  // re-expresses the pan and reports the corner
    QVERIFY(!corner.isEmpty());
    // Picture at x = 1000 in the frame, frame shown at half size.
    QCOMPARE(corner.last().at(0).toPointF(), QPointF(500, 0));
    // The corner query agrees with the last reported signal.
    QCOMPARE(manager.videoTopLeftInView(), QPointF(500, 0));
}

void TestTransformManager::updateFlushesAPendingRecalculation()
{
    TransformManager manager;
    setUp(manager, QSize(800, 600), QSize(1200, 900));
    manager.recordStart(QSize(1280, 720));
    QSignalSpy runs(&manager, &TransformManager::bufferSizeChange);  // one per recalculation

    manager.setViewSize(QSize(900, 600));  // pending for 10 ms
    // update(-1) runs the pending recalculation at once: both emissions arrive before any event
    // loop has run.
    manager.update(-1);
    QCOMPARE(runs.count(), 2);

    runs.clear();
    manager.setViewSize(QSize(1000, 600));
    // update(100) emits once at once and leaves a further recalculation queued, which the wait
    // below picks up.
    manager.update(100);
    QCOMPARE(runs.count(), 1);
    QVERIFY(runs.wait(1000));
    QCOMPARE(runs.count(), 2);
}

void TestTransformManager::pipSizeAndTransform()
{
    TransformManager manager;
    // The 1200 x 900 camera fits the 1000 x 600 view as 800 x 600 between bars of 100 pixels.
    setUp(manager, QSize(1000, 600), QSize(1200, 900));
    QSignalSpy pipSizes(&manager, &TransformManager::pipSizeChange);
    manager.setPipResolution(QSize(640, 480));
    // 0.3 of the 800 pixels wide picture between the bars, 4:3.
    QCOMPARE(manager.pipSize(), QSize(240, 180));
    // The inset transform scales the inset's own pixels to its size in the view, with its origin
    // at (0, 0).
    QCOMPARE(manager.pipTransform().mapRect(QRectF(0, 0, 640, 480)), QRectF(0, 0, 240, 180));
    QCOMPARE(pipSizes.last().at(0).toSize(), QSize(240, 180));

    nsVideoLM::PipGeometry geometry;
    geometry.position = nsVideoLM::PipGeometry::BottomRight;
    geometry.size = 0.25;
    manager.setPipGeometry(geometry);
    // 0.25 * 800 = 200 wide, 150 tall.
    QCOMPARE(manager.pipSize(), QSize(200, 150));
    QCOMPARE(manager.pipGeometry().position, int(nsVideoLM::PipGeometry::BottomRight));
    manager.setPipResolution(QSize(1280, 720));
    // 200 * 720 / 1280 = 112.5, stored as 112.
    QCOMPARE(manager.pipSize(), QSize(200, 112));  // truncated

    // While recording the inset follows the picture in the record frame: 1440 pixels wide.
    manager.recordStart(QSize(1920, 1080));
    // In the 1920 x 1080 frame the camera picture is 1440 x 1080, so 0.25 * 1440 = 360 wide and
    // 360 * 720 / 1280 = 202.5, stored as 202.
    QCOMPARE(manager.pipSize(), QSize(360, 202));
}

void TestTransformManager::pictureAreaIsWhereThePictureShows_data()
{
    QTest::addColumn<QSize>("view");
    QTest::addColumn<QSize>("camera");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QSize>("record");  // invalid: no recording
    QTest::addColumn<QRect>("area");

    QTest::newRow("same shape") << QSize(800, 600) << QSize(1200, 900) << 0 << QSize() << QRect(0, 0, 800, 600);
    // 1280 x 720 scaled by 0.625 is 800 x 450, with bars of 75.
    QTest::newRow("bars above and below") << QSize(800, 600) << QSize(1280, 720) << 0 << QSize()
                                          << QRect(0, 75, 800, 450);
    // 1200 x 900 scaled by 600 / 900 is 800 x 600, with bars of 100.
    QTest::newRow("bars left and right") << QSize(1000, 600) << QSize(1200, 900) << 0 << QSize()
                                         << QRect(100, 0, 800, 600);
    // Centred at x = 100.5: the half-covered columns on both sides are not the picture's.
    QTest::newRow("half-pixel bars") << QSize(1001, 600) << QSize(1200, 900) << 0 << QSize()
                                     << QRect(101, 0, 799, 600);
    // The turned 900 x 1200 picture scales by 0.5 to 450 x 600, centred at (1000 - 450) / 2 = 275.
    QTest::newRow("turned upright") << QSize(1000, 600) << QSize(1200, 900) << 1 << QSize()
                                    << QRect(275, 0, 450, 600);
    // While recording, the area is in record-frame pixels: 1280 x 720 in 640 x 480 is 640 x 360 at
    // (480 - 360) / 2 = 60, whatever the view size.
    QTest::newRow("recording: the record frame's bars") << QSize(1000, 600) << QSize(1280, 720) << 0
                                                        << QSize(640, 480) << QRect(0, 60, 640, 360);
}

// The picture's area leaves out the bars and ignores zoom and pan, which move the picture
// within it.
void TestTransformManager::pictureAreaIsWhereThePictureShows()
{
    QFETCH(QSize, view);
    QFETCH(QSize, camera);
    QFETCH(int, rotation);
    QFETCH(QSize, record);
    QFETCH(QRect, area);

    TransformManager manager;
    // A manager with no sizes set reports an empty area.
    QCOMPARE(manager.pictureArea(), QRect());
    setUp(manager, view, camera);
    manager.setRotation(OrthogonalRotation(rotation));
    if (record.isValid())
        manager.recordStart(record);
    QCOMPARE(manager.pictureArea(), area);
    manager.setZoom(2.0);
    manager.beginPan(QPointF());
    manager.panBy(QPointF(30, -5));
    manager.endPan();
    QCOMPARE(manager.pictureArea(), area);
}

void TestTransformManager::invalidPipGivesEmptyInset_data()
{
    QTest::addColumn<QSize>("resolution");
    QTest::addColumn<double>("fraction");
    QTest::newRow("zero resolution") << QSize(0, 0) << 0.3;
    QTest::newRow("zero width") << QSize(0, 480) << 0.3;
    QTest::newRow("negative resolution") << QSize(-640, 480) << 0.3;
    QTest::newRow("zero fraction") << QSize(640, 480) << 0.0;
    QTest::newRow("negative fraction") << QSize(640, 480) << -0.3;
    QTest::newRow("NaN fraction") << QSize(640, 480) << std::nan("");
}

void TestTransformManager::invalidPipGivesEmptyInset()
{
    QFETCH(QSize, resolution);
    QFETCH(double, fraction);
    TransformManager manager;
    setUp(manager, QSize(1000, 600), QSize(1200, 900));
    manager.setPipResolution(QSize(640, 480));
    // A usable inset is set up first, so the identity checks below show that the bad input cleared
    // it.
    QVERIFY(!manager.pipTransform().isIdentity());

    nsVideoLM::PipGeometry geometry;
    geometry.size = fraction;
    // The geometry is set before the resolution, so both orders of bad input end in the same
    // checks.
    manager.setPipGeometry(geometry);
    manager.setPipResolution(resolution);
    QCOMPARE(manager.pipSize(), QSize(0, 0));
    QVERIFY(manager.pipTransform().isIdentity());
    // A drag gives a usable resolution its size back; without one there is nothing to scale.
    QCOMPARE(manager.scalePip(QPointF(0, 0), QPointF(10, 0)), resolution.width() > 0 && resolution.height() > 0);
}

void TestTransformManager::scalePip_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QSize>("view");
    QTest::addColumn<QSize>("camera");
    QTest::addColumn<double>("dragRight");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("fraction");

    // A picture filling the 1000 x 600 view, inset 4:3 at 0.3: every pixel is 0.001 of the width.
    const QSize wide(1000, 600);
    // Position 0 is top left, 1 top right, 2 bottom left, 3 bottom right, 4 floating. A drag of 50
    // adds 0.05: a left-side inset grows when dragged right, a right-side inset when dragged left.
    QTest::newRow("top left, drag right widens") << 0 << wide << wide << 50.0 << true << 0.35;
    QTest::newRow("bottom left, drag left narrows") << 2 << wide << wide << -50.0 << true << 0.25;
    QTest::newRow("top right, drag left widens") << 1 << wide << wide << -50.0 << true << 0.35;
    QTest::newRow("bottom right, drag right narrows") << 3 << wide << wide << 50.0 << true << 0.25;
    // 0.3 - 0.25 = 0.05 is raised to the lower bound. The expected value is the single-precision
    // 0.1 widened, and qFuzzyCompare would tell it apart from the double 0.1.
    QTest::newRow("too small becomes 0.1") << 0 << wide << wide << -250.0 << true << double(0.1f);
    // 600 / 1000 < 3 / 4: the inset is as tall as the picture at 0.8.
    QTest::newRow("too wide stops at full height") << 0 << wide << wide << 900.0 << true << 0.8;
    // A tall picture: the limit is the full width.
    QTest::newRow("tall picture stops at full width") << 0 << QSize(600, 1000) << QSize(600, 1000) << 900.0 << true
                                                      << 1.0;
    // A floating inset rejects the drag and keeps its fraction.
    QTest::newRow("floating is not resized") << 4 << wide << wide << 50.0 << false << 0.3;
    // A 4:3 picture, 800 x 600 between bars: the fraction and its limit are the picture's.
    QTest::newRow("picture between bars, drag right widens") << 0 << wide << QSize(1200, 900) << 50.0 << true
                                                             << 0.3625;
    // At full width the inset is 800 x 600, exactly the picture's height, so 1.0 is reachable.
    QTest::newRow("picture between bars stops at its own full width")
        << 0 << wide << QSize(1200, 900) << 900.0 << true << 1.0;
}

void TestTransformManager::scalePip()
{
    QFETCH(int, position);
    QFETCH(QSize, view);
    QFETCH(QSize, camera);
    QFETCH(double, dragRight);
    QFETCH(bool, accepted);
    QFETCH(double, fraction);

    TransformManager manager;
    setUp(manager, view, camera);
    manager.setPipResolution(QSize(640, 480));
    nsVideoLM::PipGeometry geometry;
    geometry.position = position;
    manager.setPipGeometry(geometry);
    QSignalSpy pipSizes(&manager, &TransformManager::pipSizeChange);

    // The drag starts at the view centre and moves only horizontally by dragRight.
    QCOMPARE(manager.scalePip(QPointF(500, 300), QPointF(500 + dragRight, 300)), accepted);
    QVERIFY(qFuzzyCompare(manager.pipGeometry().size, fraction));
    // pipSizeChange is emitted only when the drag is accepted.
    QCOMPARE(pipSizes.isEmpty(), !accepted);
}

void TestTransformManager::mainCameraStateRestoresOnlyTheVideo()
{
    TransformManager source;
    setUp(source, QSize(800, 600), QSize(1200, 900));
    source.setRotation(OrthogonalRotation(3));
    source.setMirror(true);
    source.setZoom(2.0);
    source.beginPan(QPointF());
    source.panBy(QPointF(20, 10));
    source.endPan();
    nsVideoLM::CameraViewState state;
    source.fillMainCameraState(state);
    QCOMPARE(state.rotation.value(), 3);
    QVERIFY(state.mirror);
    QCOMPARE(state.zoom, 2.0);
    QCOMPARE(state.panTransform.map(QPointF(0, 0)), QPointF(20, 10));

    TransformManager target;
    setUp(target, QSize(800, 600), QSize(1200, 900));
    const QTransform annotation = target.viewToAnnotationTransform();
    // The rotation in the state is overwritten to see what the target does with it.
    state.rotation = OrthogonalRotation(1);
    target.setMainCameraState(state);
    // The state's rotation turns the target's video about the camera height of 900, yet the
    // target's own rotation stays 0.
    QCOMPARE(target.videoRotation().map(QPointF(0, 0)), QPointF(900, 0));
    QCOMPARE(target.videoPan(), state.panTransform);
    QVERIFY(target.mirror());
    QCOMPARE(target.rotation().value(), 0);
    // Zoom and pan from the state do not reach the annotation side: the view-to-world transform is
    // unchanged.
    QCOMPARE(target.viewToAnnotationTransform(), annotation);
}

void TestTransformManager::commandsFromTheEngineServer()
{
    EngineInterface server;
    TransformManager manager;
    setUp(manager, QSize(800, 600), QSize(1200, 900));
    // After connecting, the server's signals drive the manager. The results are checked without
    // running the event loop, so they are delivered at once.
    manager.connectServer(&server);
    emit server.setSceneRotation(OrthogonalRotation(2));
    emit server.setMirrorScene(true);
    emit server.setZoom(2.0, QPointF());
    emit server.beginPanViewport(QPointF());
    emit server.panViewportBy(QPointF(10, 0));
    emit server.endPanViewport();
    QCOMPARE(manager.rotation().value(), 2);
    QVERIFY(manager.mirror());
    QCOMPARE(manager.zoom(), 2.0);
    QCOMPARE(manager.videoPan().map(QPointF(0, 0)), QPointF(10, 0));
    // The reset signal brings the zoom back to 1.
    emit server.resetTransform();
    QCOMPARE(manager.zoom(), 1.0);

    // After disconnecting, the server's signals change neither zoom nor rotation.
    manager.disconnectServer(&server);
    emit server.setZoom(3.0, QPointF());
    emit server.setSceneRotation(OrthogonalRotation(1));
    QCOMPARE(manager.zoom(), 1.0);
    QCOMPARE(manager.rotation().value(), 2);
}

LUMORA_TEST_MAIN(TestTransformManager)
#include "tst_transformmanager.moc"
