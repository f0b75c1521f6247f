/*
 * Checks how DrawEngineScene composes its frame from the camera, a picture-in-picture inset,
 * annotation items, presenter tools, a mask and a time stamp, in both full and partial redraws.
 * Scenes are set up either through PlainScene with fixed 200 x 100 buffers, or with a
 * TransformManager whose view size sets the frame and whose world units are not frame pixels. The
 * tests also cover the guards before any frame size exists, how items are split into below, active
 * and above layers when one is selected, and when frames are handed to a recorder. Every check
 * reads single pixels from the result or layer images and compares them with the flat colours that
 * the fixtures paint.
 */
#include "camera/transformmanager.h"
#include "engine/drawenginescene.h"
#include "engine/presentermanager.h"
#include "recording/recordhelper.h"
#include "support/enginefixtures.h"
#include "support/testmain.h"

#include <QSignalSpy>

#include <memory>

using testsupport::FlatCameraPainter;
using testsupport::FlatPresenterTool;
using testsupport::RectItem;

namespace {
const QColor kBlue(0, 0, 255);
const QColor kYellow(255, 255, 0);
const QColor kWhite(255, 255, 255);
// The mask colour is distinct from every fill colour, so a mask pixel can never be mistaken for an
// item, inset or presenter pixel.
const QColor kMask(255, 0, 255);

RectItem* filledRect(const QRectF& rect, const QColor& colour)
{
    // With no pen there is no outline, so every pixel inside the rectangle, edges included, has
    // exactly the brush colour.
    return RectItem::make(rect, QPen(Qt::NoPen), QBrush(colour));
}

// A scene of 200 x 100 frame pixels without a transform manager: world, view and frame coincide.
struct PlainScene
{
    // Both members are initialised before this body runs, so camera is already non-null when it is
    // handed to the scene.
    PlainScene()
    {
        scene.setCameraPainter(camera);
        scene.changeView(QSize(200, 100));
        scene.bufferSizeChange(QSize(200, 100));
    }
    // This dereferences the result image, so it is valid only after a redraw has produced one.
    QColor pixel(int x, int y) const { return scene.resultImage()->pixelColor(x, y); }

    DrawEngineScene scene;
    std::shared_ptr<FlatCameraPainter> camera = std::make_shared<FlatCameraPainter>();
};
}  // namespace

class CompositionTest : public QObject
{
    Q_OBJECT
private slots:
    void nothingBeforeTheFirstFrameSize();
    void cameraAndStrokeBeforeTheViewSizeIsKnown();
    void passesAreComposedInOrder_data();
    void passesAreComposedInOrder();
    void partialCompositionTouchesOnlyItsRectangle();
    void worldDirtyRectIsMappedToFramePixels();
    void newItemGoesStraightIntoTheAboveLayer();
    void selectionRepaintsOnlyTheItemsBetween();
    void recordFramesEveryFullAndEveryThirdPartial();
    void recordFrameNeverChangesAfterHandOver();
};

void CompositionTest::nothingBeforeTheFirstFrameSize()
{
    DrawEngineScene scene;
    QImage cache(10, 10, QImage::Format_ARGB32);
    // With no frame size yet, the scene sets the passed cache to a null image instead of filling
    // it.
    scene.annotationsCash(cache);
    QVERIFY(cache.isNull());
    scene.addItem(filledRect(QRectF(0, 0, 10, 10), kBlue));
    scene.redrawForce();
    scene.redrawBuffer(true);
    QVERIFY(!scene.resultImage());
}

// At start-up the camera can start, and the teacher can draw, before the view has a size: the
// frame size is then empty and nothing may be painted (no painter on a null image) until it comes.
void CompositionTest::cameraAndStrokeBeforeTheViewSizeIsKnown()
{
    DrawEngineScene scene;
    auto camera = std::make_shared<FlatCameraPainter>();
    scene.setCameraPainter(camera);
    auto transforms = QSharedPointer<TransformManager>::create();
    scene.setTransformManager(transforms);
    // The camera starts while the view still has no size, which is the start-up order described
    // above.
    transforms->mainCameraStarted(QStringLiteral("camera"));
    QVERIFY(scene.frameSize().isEmpty());
    scene.addItem(filledRect(QRectF(0, 0, 10, 10), kBlue));
    RectItem prototype;
    // Switches the scene into draw mode with a rectangle prototype, so the press, move and release
    // below create a second item.
    scene.drawItemTypeChange(&prototype, DrawEngineScene::Draw);
    scene.mousePress(QPointF(10, 10), Qt::LeftButton, Qt::NoModifier);
    scene.mouseMove(QPointF(40, 30), Qt::LeftButton, Qt::NoModifier);
    scene.mouseRelease(QPointF(40, 30), Qt::NoButton, Qt::NoModifier);
    scene.redrawBuffer(true);
    scene.redrawForce();
    // The camera painter must not have been called at all while the frame size was empty.
    QCOMPARE(camera->mainCalls, 0);
    QVERIFY(!scene.resultImage() || scene.resultImage()->isNull());
    QImage cache(10, 10, QImage::Format_ARGB32);
    scene.annotationsCash(cache);
    QVERIFY(cache.isNull());

    // Only the view size gives the frame its size, and the test expects the next forced redraw to
    // fill all 400 x 300 pixels.
    transforms->setViewSize(QSize(400, 300));
    scene.redrawForce();
    QCOMPARE(scene.resultImage()->size(), QSize(400, 300));
    QCOMPARE(scene.resultImage()->pixelColor(399, 299), camera->mainColor);
    // The item added earlier and the stroke drawn earlier were both kept: 2 items.
    QCOMPARE(scene.sceneItems().size(), size_t(2));
}

void CompositionTest::passesAreComposedInOrder_data()
{
    QTest::addColumn<bool>("pipUnderAnnotations");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("expected");
    const QColor red(200, 0, 0);
    const QColor green(0, 200, 0);
    // Each row is checked with the inset both under and over the annotations, and only the row
    // where the inset and the item overlap has a different result in the two cases.
    for (bool under : {true, false}) {
        const char* side = under ? "inset under" : "inset over";
        QTest::addRow("%s: camera", side) << under << QPoint(150, 80) << red;
        QTest::addRow("%s: inset alone", side) << under << QPoint(35, 5) << green;
        // (30, 20) lies inside the item (20..60 x 10..40) and inside the inset. The item wins when
        // the inset is under the annotations, and the inset wins when it is over.
        QTest::addRow("%s: inset and item", side) << under << QPoint(30, 20) << (under ? kBlue : green);
        QTest::addRow("%s: item", side) << under << QPoint(30, 35) << kBlue;
        QTest::addRow("%s: presenter over item", side) << under << QPoint(55, 25) << kYellow;
        // The mask rows expect magenta at x = 15 but not at x = 25 or 30, so on this 200-pixel
        // frame the mask is a left strip narrower than 25 pixels covering the full height.
        QTest::addRow("%s: mask over camera", side) << under << QPoint(15, 50) << kMask;
        QTest::addRow("%s: mask again over presenter", side) << under << QPoint(15, 65) << kMask;
        QTest::addRow("%s: presenter beside mask", side) << under << QPoint(30, 65) << kYellow;
        // The time stamp rectangle covers x 10..30, y 0..10. It shows at x = 25, beside the mask,
        // but not at x = 15, where the mask stays.
        QTest::addRow("%s: time stamp last", side) << under << QPoint(25, 5) << kWhite;
        QTest::addRow("%s: time stamp kept off the mask", side) << under << QPoint(15, 5) << kMask;
    }
}

void CompositionTest::passesAreComposedInOrder()
{
    QFETCH(bool, pipUnderAnnotations);
    QFETCH(QPoint, at);
    QFETCH(QColor, expected);
    PlainScene plain;
    plain.camera->pipUnderAnnotations = pipUnderAnnotations;
    auto presenter = QSharedPointer<PresenterManager>::create();
    presenter->pushTool(new FlatPresenterTool(PresenterToolType::Laser, QRect(50, 20, 30, 30), kYellow));
    presenter->pushTool(new FlatPresenterTool(PresenterToolType::Laser, QRect(10, 60, 30, 10), kYellow));
    presenter->pushTool(new FlatPresenterTool(PresenterToolType::TimeStamp, QRect(10, 0, 20, 10), kWhite));
    plain.scene.setPresenterManager(presenter);
    plain.scene.setmaskColor(kMask);
    // With setmaskSize(0.1, 1.0) the mask covers the left strip that the mask rows expect, over
    // the whole frame height.
    plain.scene.setmaskSize(0.1, 1.0);
    plain.scene.setenableMask(true);
    plain.scene.addItem(filledRect(QRectF(20, 10, 40, 30), kBlue));
    // A single full redraw composes every pass, so each row only probes one pixel of the same
    // frame.
    plain.scene.redrawBuffer(false);
    QCOMPARE(plain.pixel(at.x(), at.y()), expected);
}

void CompositionTest::partialCompositionTouchesOnlyItsRectangle()
{
    PlainScene plain;
    plain.scene.redrawForce();
    QCOMPARE(plain.pixel(150, 80), QColor(200, 0, 0));
    plain.camera->mainColor = QColor(0, 0, 90);
    // Only pixels 100..149 x 0..49 are recomposed. (160, 20) lies right of that rectangle and
    // (120, 60) lies below it, so both keep the old red.
    plain.scene.redrawPartial(QRect(100, 0, 50, 50));
    QCOMPARE(plain.pixel(120, 20), QColor(0, 0, 90));
    QCOMPARE(plain.pixel(160, 20), QColor(200, 0, 0));
    QCOMPARE(plain.pixel(120, 60), QColor(200, 0, 0));
    // With an update pending the whole frame is composed instead.
    plain.camera->mainColor = QColor(0, 90, 0);
    // An empty rectangle still marks an update as pending, and that widens the next partial redraw
    // to the whole frame.
    plain.scene.update(QRectF());
    plain.scene.redrawPartial(QRect(100, 0, 50, 50));
    QCOMPARE(plain.pixel(160, 60), QColor(0, 90, 0));
}

void CompositionTest::worldDirtyRectIsMappedToFramePixels()
{
    DrawEngineScene scene;
    auto camera = std::make_shared<FlatCameraPainter>();
    scene.setCameraPainter(camera);
    auto transforms = QSharedPointer<TransformManager>::create();
    scene.setTransformManager(transforms);
    transforms->setViewSize(QSize(400, 300));
    QCOMPARE(scene.frameSize(), QSize(400, 300));
    // Maps the view centre into world coordinates. The final check shows that this lands above
    // 1000, so world and frame units differ here.
    const QPointF worldCentre = scene.viewToAnnotationTransform().map(QPointF(200, 150));
    scene.redrawForce();

    camera->mainColor = QColor(0, 0, 90);
    const QPointF corner = scene.viewToAnnotationTransform().map(QPointF(200, 150));
    const QPointF far = scene.viewToAnnotationTransform().map(QPointF(220, 170));
    // The dirty rectangle is given in world coordinates. It should come back to frame pixels
    // 200..220 x 150..170, so (210, 160) changes and (300, 250) stays red.
    scene.update(QRectF(corner, far));
    // The pending update runs at once: waiting for its timer would let the smoothing pass that
    // follows the first paint repaint the whole frame first on a busy machine.
    QVERIFY(QMetaObject::invokeMethod(&scene, "onUpdateTimer", Qt::DirectConnection));
    QCOMPARE(scene.resultImage()->pixelColor(210, 160), QColor(0, 0, 90));
    QCOMPARE(scene.resultImage()->pixelColor(300, 250), QColor(200, 0, 0));
    QVERIFY(worldCentre.x() > 1000);  // world units are not frame pixels here
}

void CompositionTest::newItemGoesStraightIntoTheAboveLayer()
{
    PlainScene plain;
    auto* item = filledRect(QRectF(10, 10, 20, 20), kBlue);
    plain.scene.addItem(item);
    QCOMPARE(plain.scene.layers().above()->pixelColor(20, 20), kBlue);
    // A newly added item is painted straight onto the above layer, and the below layer stays
    // transparent at that point.
    QCOMPARE(plain.scene.layers().below()->pixelColor(20, 20).alpha(), 0);
    // Adding the same pointer a second time must not create a duplicate entry.
    plain.scene.addItem(item);
    QCOMPARE(plain.scene.sceneItems().size(), size_t(1));
}

void CompositionTest::selectionRepaintsOnlyTheItemsBetween()
{
    PlainScene plain;
    std::vector<RectItem*> items;
    for (int i = 0; i < 10; ++i) {
        // Item i covers x = 20i .. 20i+15 and is coloured (20i, 0, 255), so x = 47 falls in item 2
        // and x = 107 falls in item 5.
        items.push_back(filledRect(QRectF(i * 20, 0, 15, 15), QColor(i * 20, 0, 255)));
        plain.scene.addItem(items.back());
    }
    plain.scene.drawItemTypeChange(nullptr, DrawEngineScene::Select);
    plain.scene.selectItem(2);
    for (RectItem* item : items)
        item->draws = 0;
    // When the selection moves from 2 to 5, items 0 and 1 are already on the below layer and are
    // not redrawn, while items 2..9 are each drawn once.
    plain.scene.selectItem(5);
    const std::vector<int> afterTwo{0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
    std::vector<int> draws;
    for (RectItem* item : items)
        draws.push_back(item->draws);
    QCOMPARE(draws, afterTwo);  // 2..4 onto the below layer, 5 alone, 6..9 above
    QCOMPARE(plain.scene.layers().below()->pixelColor(47, 7), QColor(40, 0, 255));
    QCOMPARE(plain.scene.layers().active()->pixelColor(107, 7), QColor(100, 0, 255));
    QCOMPARE(plain.scene.layers().below()->pixelColor(107, 7).alpha(), 0);

    for (RectItem* item : items)
        item->draws = 0;
    // Selecting an item below the previous selection cannot reuse the below layer, so all ten
    // items are redrawn.
    plain.scene.selectItem(1);
    draws.clear();
    for (RectItem* item : items)
        draws.push_back(item->draws);
    QCOMPARE(draws, std::vector<int>(10, 1));  // both layers rebuilt
}

void CompositionTest::recordFramesEveryFullAndEveryThirdPartial()
{
    PlainScene plain;
    auto recorder = QSharedPointer<RecordHelper>::create();
    plain.scene.setRecordHelper(recorder);
    // The first forced redraw happens before the spy is attached, so only later frames are
    // counted.
    plain.scene.redrawForce();  // the first one also rebuilds the layers after the size change
    QSignalSpy frames(&plain.scene, &DrawEngineScene::recordFrame);
    plain.scene.redrawForce();
    QCOMPARE(frames.count(), 1);
    for (int i = 0; i < 5; ++i)
        plain.scene.redrawPartial(QRect(0, 0, 10, 10));
    QCOMPARE(frames.count(), 2);
    // This forced redraw is the third frame, and it resets the partial count to zero.
    plain.scene.redrawForce();  // always handed over, and the count starts again
    QCOMPARE(frames.count(), 3);
    plain.scene.redrawPartial(QRect(0, 0, 10, 10));
    plain.scene.redrawPartial(QRect(0, 0, 10, 10));
    QCOMPARE(frames.count(), 3);
    plain.scene.redrawPartial(QRect(0, 0, 10, 10));
    QCOMPARE(frames.count(), 4);
    QCOMPARE(frames.last().first().value<QImage>().size(), QSize(200, 100));

    // Once the record helper is cleared, forced redraws emit no more frames.
    plain.scene.setRecordHelper({});
    plain.scene.redrawForce();
    QCOMPARE(frames.count(), 4);
}

void CompositionTest::recordFrameNeverChangesAfterHandOver()
{
    PlainScene plain;
    auto recorder = QSharedPointer<RecordHelper>::create();
    plain.scene.setRecordHelper(recorder);
    plain.scene.redrawForce();
    QImage held;
    connect(&plain.scene, &DrawEngineScene::recordFrame, this, [&held](QImage frame) {
        // Keeps only the first frame that is handed over, so later emissions cannot replace it.
        if (held.isNull())
            held = frame;
    });
    plain.scene.redrawForce();
    QCOMPARE(held.pixelColor(100, 50), QColor(200, 0, 0));
    plain.camera->mainColor = QColor(0, 0, 90);
    plain.scene.redrawForce();
    plain.scene.redrawPartial(QRect(90, 40, 50, 50));
    QCOMPARE(plain.pixel(100, 50), QColor(0, 0, 90));
    // The result image now shows the new colour, while the frame held since the handover still
    // shows the old red.
    QCOMPARE(held.pixelColor(100, 50), QColor(200, 0, 0));
}

// The Q_OBJECT class is declared in this .cpp file, so the moc include below is needed for its
// meta-object code.
LUMORA_TEST_MAIN(CompositionTest)
#include "tst_composition.moc"
