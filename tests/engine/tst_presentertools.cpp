/*
 * Tests the presenter tools (laser dot, spotlight hole, magnifying lens and time stamp) and the
 * manager that holds them, through the engine hub on an 800 x 600 view. ToolRig builds the hub,
 * answers the tools' option requests the way the GUI would and sends the starting options, so each
 * test only enables a tool and moves the pointer. Results are read from the composed frame through
 * viewToFrame, so each check holds under the zoom, turn and mirror of its row. The time stamp
 * tests also follow the text into the view overlay, a snapshot and an encoded recording decoded by
 * the ffmpeg program.
 */
#include "camera/transformmanager.h"
#include "camera/videoframeprocessing.h"
#include "engine/annotguiproxyacceptor.h"
#include "engine/drawenginescene.h"
#include "engine/lasertool.h"
#include "engine/magnifytool.h"
#include "engine/presentermanager.h"
#include "engine/scenecamerapainter.h"
#include "engine/spotlighttool.h"
#include "engine/timestamptool.h"
#include "capture/audiodatacontainer.h"
#include "recording/recordhelper.h"
#include "recording/videoencoder.h"

#include "support/enginefixtures.h"
#include "support/generatedframes.h"
#include "support/hubfixtures.h"
#include "support/testmain.h"

#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QSignalSpy>

#include <memory>

#include <libavcodec/codec_id.h>

namespace {

using testsupport::HubRig;

// Starting laser colour; the dot is expected at 80 % of its red over the frame.
const QColor kLaser(255, 0, 0);
// Spotlight shade colour, read back exactly outside the hole.
const QColor kShade(0, 0, 255);
// Mid grey for camera and overlay fills, on which both white and black text differ from the
// background.
const QColor kGrey(128, 128, 128);
// Colours of the left and right halves of the camera frame in the lens test, compared as whole
// ARGB values.
constexpr QRgb kLeft = 0xFFFF0000;
constexpr QRgb kRight = 0xFF0000FF;

// Paints the main camera from a frame processor, as the camera manager does.
class ProcessorPainter : public SceneCameraPainter
{
public:
    explicit ProcessorPainter(VideoFrameProcessing& processor)
    {
        // Keeps a deep copy of each frame so the picture no longer depends on the processor's
        // buffer; with the processor as the connection's context the lambda is disconnected when
        // the processor is destroyed.
        QObject::connect(&processor, &VideoFrameProcessing::newFrame, &processor,
                         [this](const QImage* img, QPointF) { picture = img->copy(); });
    }
    void drawMainCamera(QPainter& painter, const QPoint& offset) override
    {
        // Draws nothing until the first frame has arrived.
        if (!picture.isNull())
            painter.drawImage(offset, picture);
    }
    void drawPip(QPainter&) override {}
    bool drawAnnotationsOverPip() const override { return true; }

    QImage picture;
};

// A flat grey camera, so that both the white and the black time stamp show.
class GreyCamera : public SceneCameraPainter
{
public:
    explicit GreyCamera(const QRect& area)
        : area(area)
    {
    }
    // Ignores the offset and fills the fixed area, which the recording test makes large enough to
    // cover any frame size.
    void drawMainCamera(QPainter& painter, const QPoint&) override { painter.fillRect(area, kGrey); }
    void drawPip(QPainter&) override {}
    bool drawAnnotationsOverPip() const override { return true; }
    QRect area;
};

// The engine hub of 800 x 600 view pixels, with the GUI's answers to the tools' option requests.
struct ToolRig
{
    ToolRig()
    {
        // Only laser, spotlight and lens requests whose flag is false are answered, with the
        // options stored in this rig; the spotlight test sees a request with true and a toolbar
        // rectangle that gets no answer.
        QObject::connect(&rig.guiServer, &GuiInterface::getLaserProperties, &rig.guiServer, [this](bool request) {
            if (!request)
                emit rig.client.setLaserProperties(laserOptions);
        });
        QObject::connect(&rig.guiServer, &GuiInterface::getSpotLightProperties, &rig.guiServer,
                         [this](bool request) {
                             if (!request)
                                 emit rig.client.setSpotLightProperties(spotOptions);
                         });
        QObject::connect(&rig.guiServer, &GuiInterface::getMagnifyProperties, &rig.guiServer,
                         [this](bool request) {
                             if (!request)
                                 emit rig.client.setMagnifyProperties(lensOptions);
                         });
        // The time stamp request is always answered, with stampMode, a fixed font description and
        // an hours:minutes format.
        QObject::connect(&rig.guiServer, &GuiInterface::getTimeStampProperties, &rig.guiServer, [this] {
            emit rig.client.setTimeStampProperties(
                TimeStampProperties{stampMode, QStringLiteral("Sans,14,-1,5,75,0,0,0,0,0"), QStringLiteral("HH:mm")});
        });
        // The tools hear of the view's size first when the view reports it.
        emit rig.view.changeView(QSize(HubRig::ViewWidth, HubRig::ViewHeight));
        // The starting options are also sent directly, so the tools receive them even when they
        // never ask.
        emit rig.client.setLaserProperties(laserOptions);
        emit rig.client.setSpotLightProperties(spotOptions);
        emit rig.client.setMagnifyProperties(lensOptions);
    }

    PresenterManager* presenter() const { return rig.hub->presenterManager().data(); }
    template <typename Tool>
    Tool* tool(PresenterToolType type) const
    {
        // The caller must pair the type with the matching class, since static_cast does not check
        // it; a type with no tool gives null, as the manager test shows.
        return static_cast<Tool*>(presenter()->getToolByType(type));
    }
    TransformManager* transforms() const { return rig.hub->transformManager().data(); }
    // A view point in the composed frame.
    QPoint inFrame(const QPointF& viewPos) const { return rig.scene()->viewToFrame().map(viewPos).toPoint(); }
    // Reads the composed frame at the view point mapped through inFrame, rounded to whole pixels
    // by toPoint.
    QColor framePixel(const QPointF& viewPos) const
    {
        return rig.scene()->resultImage()->pixelColor(inFrame(viewPos));
    }
    void applyView(double zoom, int rotation, bool mirror)
    {
        // Zoom anchored at the view's origin, rotation in quarter turns; redrawForce composes a
        // fresh frame so the checks that follow see the new view.
        emit rig.client.setZoom(zoom, QPointF(0, 0));
        transforms()->setRotation(OrthogonalRotation(rotation));
        transforms()->setMirror(mirror);
        rig.scene()->redrawForce();
    }

    HubRig rig;
    // Size 12 is the dot radius the laser test checks.
    LaserProperties laserOptions{kLaser, 12};
    // The first value is the shape, 1 round and 0 square; 30 gives a hole of 30 % of the smaller
    // side.
    SpotLightProperties spotOptions{1, kShade, 30, 1.0};
    // These give the 180-pixel lens and the zoom of 2 that the lens test relies on.
    MagnifyProperties lensOptions{1, 30, 2.0};
    // Sent whenever a time stamp request comes in.
    TimeStampProperties::ShowMode stampMode = TimeStampProperties::ShowMode::WhiteText;
};

// Bounding box of the pixels of `color` in `picture` within `area`.
QRect boxOf(const QImage& picture, const QColor& color, const QRect& area)
{
    // Empty until a match is found; the union of 1 x 1 rectangles grows to the smallest box
    // covering all exact matches. Clipping the area to the picture keeps pixelColor in range.
    QRect box;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (picture.pixelColor(x, y) == color)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

void addViewTransformRows()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<bool>("mirror");
    // Rows shared by tests that must hold for any view: plain, zoomed, quarter-turned, and
    // half-turned, mirrored and zoomed together.
    QTest::newRow("zoom 1") << 1.0 << 0 << false;
    QTest::newRow("zoom 2") << 2.0 << 0 << false;
    QTest::newRow("rotated 90") << 1.0 << 1 << false;
    QTest::newRow("rotated 180, mirrored, zoom 2") << 2.0 << 2 << true;
}

}  // namespace

class TestPresenterTools : public QObject
{
    Q_OBJECT

private slots:
    void managerKeepsOneEntryPerToolAndFindsByType();
    void managerInterceptsOnlyForPointerTools_data();
    void managerInterceptsOnlyForPointerTools();
    void viewRepaintWaitsForTheEventLoop();

    void laserDotFollowsThePointer_data();
    void laserDotFollowsThePointer();
    void laserMoveRepaintsOnlyItsRectangle();
    void laserOffDrawsAndEmitsNothing();

    void spotlightHole_data();
    void spotlightHole();
    void spotlightHoleIsDraggedAndPulledBack();
    void spotlightPressOutsideOrRightKeepsTheHole();

    void lensShowsEnlargedCameraAndDrawing_data();
    void lensShowsEnlargedCameraAndDrawing();
    void lensIsDraggedAndPulledBack();
    void lensIgnoresZoomOutOfRangeAndGoesBlackWithoutCamera();

    void timeStampCornerAndColour_data();
    void timeStampCornerAndColour();
    void timeStampFollowsTheCameraCorner();
    void timeStampInSnapshot();
    void timeStampInRecordedFrame();
    void timeStampInRecordingKeepsToTheFrameCorner();
};

void TestPresenterTools::managerKeepsOneEntryPerToolAndFindsByType()
{
    PresenterManager manager;
    auto* laser = new LaserTool;
    manager.pushTool(laser);
    // Pushing the same tool twice must leave one entry.
    manager.pushTool(laser);
    QCOMPARE(manager.toolCount(), 1);
    QSignalSpy partial(&manager, &PresenterManager::redrawPartial);
    // The laser must be on for a move to trigger a redraw, as laserOffDrawsAndEmitsNothing shows.
    laser->setEnabled(true);
    laser->mouseChange(QPointF(50, 50), Qt::NoButton, Qt::NoModifier);
    QCOMPARE(partial.count(), 1);  // one set of connections
    QCOMPARE(manager.getToolByType(PresenterToolType::Laser), laser);
    QVERIFY(!manager.getToolByType(PresenterToolType::Magnify));
    // Types 0 and 5 find no tool.
    QVERIFY(!manager.getToolByType(PresenterToolType(0)));
    QVERIFY(!manager.getToolByType(PresenterToolType(5)));
}

void TestPresenterTools::managerInterceptsOnlyForPointerTools_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<bool>("intercepts");
    // The switch in the test maps each number to the tool it enables; only the time stamp leaves
    // the pointer to the scene.
    QTest::newRow("laser") << 4 << true;
    QTest::newRow("spotlight") << 3 << true;
    QTest::newRow("magnifier") << 2 << true;
    QTest::newRow("time stamp") << 1 << false;
}

// While a pointer tool is on, the scene hands the pointer to the tools and draws nothing.
void TestPresenterTools::managerInterceptsOnlyForPointerTools()
{
    QFETCH(int, tool);
    QFETCH(bool, intercepts);
    ToolRig t;
    QVERIFY(!t.presenter()->interceptMouseMove());
    switch (tool) {
    case 4: emit t.rig.client.enableLaser(true); break;
    case 3: emit t.rig.client.enableSpotLight(true); break;
    case 2: emit t.rig.client.enableMagnify(true); break;
    default: emit t.rig.client.enableTimeStamp(TimeStampProperties::ShowMode::WhiteText); break;
    }
    QCOMPARE(t.presenter()->interceptMouseMove(), intercepts);
    // A rectangle prototype in draw mode: without interception, the press, move and release draw
    // one item.
    testsupport::RectItem prototype;
    t.rig.scene()->drawItemTypeChange(&prototype, DrawEngineScene::Draw);
    t.rig.scene()->mousePress(QPointF(100, 100), Qt::LeftButton, Qt::NoModifier);
    t.rig.scene()->mouseMove(QPointF(200, 150), Qt::LeftButton, Qt::NoModifier);
    t.rig.scene()->mouseRelease(QPointF(200, 150), Qt::NoButton, Qt::NoModifier);
    // The scene stays empty exactly when a pointer tool took the mouse.
    QCOMPARE(t.rig.scene()->sceneItems().empty(), intercepts);
}

void TestPresenterTools::viewRepaintWaitsForTheEventLoop()
{
    ToolRig t;
    QCoreApplication::processEvents();  // the repaint of the start-up options
    QSignalSpy repaint(t.presenter(), &PresenterManager::redrawView);
    emit t.rig.client.enableTimeStamp(TimeStampProperties::ShowMode::BlackText);
    // Enabling only schedules the repaint: redrawView comes once the event loop runs, and just
    // once.
    QCOMPARE(repaint.count(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(repaint.count(), 1);
}

void TestPresenterTools::laserDotFollowsThePointer_data()
{
    addViewTransformRows();
}

// The dot is the laser colour at 80 % over the black frame, of the radius asked for.
void TestPresenterTools::laserDotFollowsThePointer()
{
    QFETCH(double, zoom);
    QFETCH(int, rotation);
    QFETCH(bool, mirror);
    ToolRig t;
    t.applyView(zoom, rotation, mirror);
    emit t.rig.client.enableLaser(true);
    const QPointF at(300, 200);
    t.rig.scene()->mouseMove(at, Qt::NoButton, Qt::NoModifier);
    // Sampled at the pointer itself under the row's view transform, since framePixel maps the view
    // point into the frame.
    const QColor dot = t.framePixel(QPointF(at));
    // 204 is 80 % of 255, the laser red blended over the black background.
    QVERIFY2(qAbs(dot.red() - 204) <= 1 && dot.green() == 0 && dot.blue() == 0, qPrintable(dot.name()));
    QCOMPARE(t.framePixel(at), dot);
    const int r = t.laserOptions.size;
    // Two pixels inside and outside radius 12 along both axes bound the dot's size at every zoom
    // and turn, so the dot keeps its size in view pixels.
    QCOMPARE(t.framePixel(at + QPointF(r - 2, 0)), dot);
    QCOMPARE(t.framePixel(at + QPointF(0, -(r - 2))), dot);
    QCOMPARE(t.framePixel(at + QPointF(r + 2, 0)), DrawEngineScene::FillBackgroundColor);
    QCOMPARE(t.framePixel(at + QPointF(0, r + 2)), DrawEngineScene::FillBackgroundColor);

    // Moving the pointer clears the old dot and draws the new one.
    t.rig.scene()->mouseMove(QPointF(500, 400), Qt::NoButton, Qt::NoModifier);
    QCOMPARE(t.framePixel(at), DrawEngineScene::FillBackgroundColor);
    QCOMPARE(t.framePixel(QPointF(500, 400)), dot);
}

// A move renders the old and new dot with the margin of a tenth of the view's sides, and
// nothing else: a stale pixel outside that rectangle stays.
void TestPresenterTools::laserMoveRepaintsOnlyItsRectangle()
{
    ToolRig t;
    emit t.rig.client.enableLaser(true);
    t.rig.scene()->mouseMove(QPointF(100, 100), Qt::NoButton, Qt::NoModifier);
    QSignalSpy partial(t.presenter(), &PresenterManager::redrawPartial);
    QImage* frame = const_cast<QImage*>(t.rig.scene()->resultImage());
    // Two stale pixels painted straight into the frame: (200, 100) lies inside the expected
    // repaint rectangle, (700, 550) outside it.
    frame->setPixelColor(700, 550, Qt::green);
    frame->setPixelColor(200, 100, Qt::green);
    t.rig.scene()->mouseMove(QPointF(110, 100), Qt::NoButton, Qt::NoModifier);
    QCOMPARE(partial.count(), 1);
    // 140 for the 800 x 600 view.
    const int margin = (800 + 600) / 10;
    // Old dot centred at (100, 100) and new at (110, 100), radius 12: their union spans x 88 to
    // 121 and y 88 to 111. With 143 more on each side it reaches about x 264, covering (200, 100)
    // but not (700, 550).
    const QRect dots = QRect(QPoint(110 - 12, 100 - 12), QSize(24, 24)) | QRect(QPoint(100 - 12, 88), QSize(24, 24));
    QCOMPARE(partial.at(0).at(0).toRect(), dots.adjusted(-3 - margin, -3 - margin, 3 + margin, 3 + margin));
    QCOMPARE(frame->pixelColor(200, 100), DrawEngineScene::FillBackgroundColor);
    QCOMPARE(frame->pixelColor(700, 550), QColor(Qt::green));
}

void TestPresenterTools::laserOffDrawsAndEmitsNothing()
{
    ToolRig t;
    QSignalSpy partial(t.presenter(), &PresenterManager::redrawPartial);
    t.rig.scene()->mouseMove(QPointF(300, 200), Qt::NoButton, Qt::NoModifier);
    // Changing the options while off must still produce no redraw.
    emit t.rig.client.setLaserProperties(LaserProperties{Qt::green, 30});
    QCOMPARE(partial.count(), 0);
    // Every pixel of the composed frame is background, so no dot was drawn at the earlier pointer
    // position.
    QCOMPARE(testsupport::fractionOf(t.rig.composeNow(), DrawEngineScene::FillBackgroundColor), 1.0);
    // The new colour and size show once it is on, where the pointer last was while on.
    emit t.rig.client.enableLaser(true);
    t.rig.scene()->mouseMove(QPointF(300, 200), Qt::NoButton, Qt::NoModifier);
    // 327 is 27 pixels right of the pointer: inside the new radius of 30, outside the old 12, and
    // green at 80 %.
    QVERIFY(qAbs(t.framePixel(QPointF(327, 200)).green() - 204) <= 1);
}

void TestPresenterTools::spotlightHole_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<int>("shape");
    // Each view transform with both hole shapes, 1 round and 0 square.
    for (int shape : {1, 0}) {
        const char* name = shape ? "round" : "square";
        QTest::addRow("%s, zoom 1", name) << 1.0 << 0 << false << shape;
        QTest::addRow("%s, zoom 2", name) << 2.0 << 0 << false << shape;
        QTest::addRow("%s, rotated 90", name) << 1.0 << 1 << false << shape;
        QTest::addRow("%s, rotated 180, mirrored, zoom 2", name) << 2.0 << 2 << true << shape;
    }
}

// Hole of 30 % of the smaller side (180 view pixels) in the middle of the view; the shade
// covers the rest. The corner of the bounding square is shaded only around a round hole.
void TestPresenterTools::spotlightHole()
{
    QFETCH(double, zoom);
    QFETCH(int, rotation);
    QFETCH(bool, mirror);
    QFETCH(int, shape);
    ToolRig t;
    t.spotOptions.shape = shape;
    // The shape is sent before enabling, so the hole has that shape from its first frame.
    emit t.rig.client.setSpotLightProperties(t.spotOptions);
    t.applyView(zoom, rotation, mirror);
    emit t.rig.client.enableSpotLight(true);
    t.rig.composeNow();
    const QColor open = DrawEngineScene::FillBackgroundColor;
    QCOMPARE(t.framePixel(QPointF(400, 300)), open);
    // The hole's radius or half side is 90: 85 lies inside along both axes, 95 outside.
    QCOMPARE(t.framePixel(QPointF(400 + 85, 300)), open);
    QCOMPARE(t.framePixel(QPointF(400, 300 - 85)), open);
    QCOMPARE(t.framePixel(QPointF(400 + 95, 300)), kShade);
    QCOMPARE(t.framePixel(QPointF(400, 300 + 95)), kShade);
    QCOMPARE(t.framePixel(QPointF(10, 10)), kShade);
    // (480, 380) is 80 from the centre on each axis: inside the square, but about 113 from the
    // centre and so outside the circle.
    QCOMPARE(t.framePixel(QPointF(400 + 80, 300 + 80)), shape == 1 ? kShade : open);
}

void TestPresenterTools::spotlightHoleIsDraggedAndPulledBack()
{
    ToolRig t;
    emit t.rig.client.enableSpotLight(true);
    DrawEngineScene* scene = t.rig.scene();
    QSignalSpy hide(&t.rig.guiServer, &GuiInterface::hideSpotLightProperties);
    // A press in the corner of the bounding square, outside the circle, still drags.
    scene->mousePress(QPointF(400 + 85, 300 + 85), Qt::LeftButton, Qt::NoModifier);
    // The press hides the option toolbar once.
    QCOMPARE(hide.count(), 1);
    // The move shifts the hole by the pointer's (100, 50), so its centre goes from (400, 300) to
    // (500, 350).
    scene->mouseMove(QPointF(400 + 85 + 100, 300 + 85 + 50), Qt::LeftButton, Qt::NoModifier);
    QCOMPARE(t.framePixel(QPointF(500, 350)), DrawEngineScene::FillBackgroundColor);  // partial redraw
    // 340 was inside the old hole and is 160 from the new centre, so the old place is shaded
    // again.
    QCOMPARE(t.framePixel(QPointF(400 - 60, 300)), kShade);
    // The release is at the last move point, so the centre stays at (500, 350).
    scene->mouseRelease(QPointF(585, 435), Qt::NoButton, Qt::NoModifier);
    QCOMPARE(t.tool<SpotLightTool>(PresenterToolType::SpotLight)->hole().controlPointRect().center(),
             QPointF(500, 350));

    // Dragged past the right edge: the release pulls the centre back onto the edge.
    scene->mousePress(QPointF(500, 350), Qt::LeftButton, Qt::NoModifier);
    // A move to x = 1000 would put the centre past the 800-pixel view; after the release half the
    // hole hangs outside, so 799 is open and 700, 100 from the centre, is shaded.
    scene->mouseMove(QPointF(1000, 350), Qt::LeftButton, Qt::NoModifier);
    scene->mouseRelease(QPointF(1000, 350), Qt::NoButton, Qt::NoModifier);
    QCOMPARE(t.tool<SpotLightTool>(PresenterToolType::SpotLight)->hole().controlPointRect().center(),
             QPointF(800, 350));
    t.rig.composeNow();
    QCOMPARE(t.framePixel(QPointF(799, 350)), DrawEngineScene::FillBackgroundColor);
    QCOMPARE(t.framePixel(QPointF(700, 350)), kShade);

    // The double click asks for the option toolbar at the hole.
    QSignalSpy ask(&t.rig.guiServer, &GuiInterface::getSpotLightProperties);
    scene->mouseDoubleClick(QPointF(790, 350), Qt::LeftButton, Qt::NoModifier);
    QCOMPARE(ask.count(), 1);
    QCOMPARE(ask.at(0).at(0).toBool(), true);
    // The toolbar is asked for at the hole's bounding square, 180 x 180 around (800, 350), which
    // starts at (710, 260).
    QCOMPARE(ask.at(0).at(1).toRectF(), QRectF(710, 260, 180, 180));
}

void TestPresenterTools::spotlightPressOutsideOrRightKeepsTheHole()
{
    ToolRig t;
    emit t.rig.client.enableSpotLight(true);
    DrawEngineScene* scene = t.rig.scene();
    SpotLightTool* spot = t.tool<SpotLightTool>(PresenterToolType::SpotLight);
    const QRectF before = spot->hole().controlPointRect();
    QSignalSpy partial(t.presenter(), &PresenterManager::redrawPartial);
    // A right press inside the hole and a left press at (50, 50), outside the square from 310 to
    // 490, must both leave the hole in place without any redraw.
    scene->mousePress(QPointF(400, 300), Qt::RightButton, Qt::NoModifier);
    scene->mouseMove(QPointF(600, 300), Qt::RightButton, Qt::NoModifier);
    scene->mousePress(QPointF(50, 50), Qt::LeftButton, Qt::NoModifier);
    scene->mouseMove(QPointF(150, 50), Qt::LeftButton, Qt::NoModifier);
    QCOMPARE(partial.count(), 0);
    QCOMPARE(spot->hole().controlPointRect(), before);
}

void TestPresenterTools::lensShowsEnlargedCameraAndDrawing_data()
{
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QRgb>("beyondMiddle");  // the colour just left of the middle
    // Without mirror or turn red stays left of the middle; a mirror or a half turn brings blue
    // there.
    QTest::newRow("plain") << false << 0 << kLeft;
    QTest::newRow("mirrored") << true << 0 << kRight;
    QTest::newRow("rotated 180") << false << 2 << kRight;
}

// The camera shows red left of the view's middle (x = 400) and blue right of it. A lens of zoom
// 2 centred at x = 380 shows at x = 410 what lies at x = 395: the colour left of the middle.
// A drawing at view x 384..390 shows enlarged at 388..400.
void TestPresenterTools::lensShowsEnlargedCameraAndDrawing()
{
    QFETCH(bool, mirror);
    QFETCH(int, rotation);
    QFETCH(QRgb, beyondMiddle);
    ToolRig t;
    TransformManager* transforms = t.transforms();
    // Rotation and mirror go to the transform manager that the processor is given below, so they
    // turn the camera picture as well as the view.
    transforms->setRotation(OrthogonalRotation(rotation));
    transforms->setMirror(mirror);
    VideoFrameProcessing processor;
    auto camera = std::make_shared<ProcessorPainter>(processor);
    processor.setTransformManager(t.rig.hub->transformManager());
    transforms->setCameraResolution(QSize(800, 600));
    // The camera and its buffer match the 800 x 600 view and frame, so the two halves are expected
    // to meet at the view's middle.
    processor.bufferSizeChange(t.rig.scene()->frameSize());
    t.rig.scene()->setCameraPainter(camera);
    t.presenter()->setVideoProcessing(&processor);
    const QImage picture = testsupport::halvesFrame(QSize(800, 600), kLeft, kRight);
    processor.newVideoFrame(&picture);
    // Lets the processor's newFrame reach ProcessorPainter before the drawing is added.
    QCoreApplication::processEvents();

    // The green strip is given in view pixels, 384 to 390 wide and 250 to 550 high, then mapped
    // into world units for the item.
    const QRectF world = t.rig.scene()->viewToAnnotationTransform().mapRect(QRectF(384, 250, 6, 300));
    t.rig.scene()->addItem(testsupport::RectItem::make(world, QPen(Qt::NoPen), QBrush(Qt::green)));
    emit t.rig.client.enableMagnify(true);
    MagnifyTool* lens = t.tool<MagnifyTool>(PresenterToolType::Magnify);
    QCOMPARE(lens->lensSide(), 180);
    DrawEngineScene* scene = t.rig.scene();
    // Press, move and release at one point put the lens centre at (380, 300) without dragging it.
    scene->mousePress(QPointF(380, 300), Qt::LeftButton, Qt::NoModifier);
    scene->mouseMove(QPointF(380, 300), Qt::LeftButton, Qt::NoModifier);
    scene->mouseRelease(QPointF(380, 300), Qt::NoButton, Qt::NoModifier);
    // Waits until the lens has cut a non-transparent camera picture, tested at the centre (90, 90)
    // of its 180 x 180 buffer.
    QTRY_VERIFY(!lens->videoCut().isNull() && lens->videoCut().pixel(90, 90) != 0);
    QTest::qWait(30);  // the settle debounce makes the antialiased cut
    t.rig.composeNow();

    const QRgb other = beyondMiddle == kLeft ? kRight : kLeft;
    // At x = 410 the lens shows 380 + 30 / 2 = 395 and at x = 360 it shows 370, both left of the
    // middle.
    QCOMPARE(t.framePixel(QPointF(410, 300)).rgba(), beyondMiddle);
    QCOMPARE(t.framePixel(QPointF(360, 300)).rgba(), beyondMiddle);
    // 396 shows 388, inside the strip from 384 to 390; 385 shows 382.5, left of the strip, where
    // only the camera is.
    QCOMPARE(t.framePixel(QPointF(396, 300)), QColor(Qt::green));
    QCOMPARE(t.framePixel(QPointF(385, 300)).rgba(), beyondMiddle);  // under the lens, not the drawing
    // Outside the lens the plain picture and drawing.
    QCOMPARE(t.framePixel(QPointF(600, 300)).rgba(), other);
    // The lens spans y 210 to 390, so y = 500 shows the unmagnified strip.
    QCOMPARE(t.framePixel(QPointF(387, 500)), QColor(Qt::green));
    // Detaches the local processor before it is destroyed at the end of the test.
    t.presenter()->setVideoProcessing(nullptr);
}

void TestPresenterTools::lensIsDraggedAndPulledBack()
{
    ToolRig t;
    emit t.rig.client.enableMagnify(true);
    MagnifyTool* lens = t.tool<MagnifyTool>(PresenterToolType::Magnify);
    DrawEngineScene* scene = t.rig.scene();
    // The lens starts at the view's middle.
    QCOMPARE(lens->centre(), QPoint(400, 300));
    scene->mousePress(QPointF(400, 300), Qt::LeftButton, Qt::NoModifier);
    scene->mouseMove(QPointF(250, 200), Qt::LeftButton, Qt::NoModifier);
    QCOMPARE(lens->centre(), QPoint(250, 200));
    QCOMPARE(lens->lensRect().center(), QPoint(250, 200));
    scene->mouseMove(QPointF(-100, 700), Qt::LeftButton, Qt::NoModifier);
    scene->mouseRelease(QPointF(-100, 700), Qt::NoButton, Qt::NoModifier);
    // A move past the bottom-left corner ends with the centre on the view's corner (0, 600), and
    // the lens keeps its size.
    QCOMPARE(lens->centre(), QPoint(0, 600));
    QCOMPARE(lens->lensRect().size(), QSize(180, 180));

    // A right press starts no drag.
    scene->mousePress(QPointF(0, 600), Qt::RightButton, Qt::NoModifier);
    scene->mouseMove(QPointF(300, 300), Qt::RightButton, Qt::NoModifier);
    QCOMPARE(lens->centre(), QPoint(0, 600));
}

void TestPresenterTools::lensIgnoresZoomOutOfRangeAndGoesBlackWithoutCamera()
{
    ToolRig t;
    MagnifyTool* lens = t.tool<MagnifyTool>(PresenterToolType::Magnify);
    const MagnifyProperties before = lens->properties();
    // Zoom 5.5 and 0.5 are rejected as a whole: the other values sent with them do not apply
    // either.
    emit t.rig.client.setMagnifyProperties(MagnifyProperties{0, 45, 5.5});
    emit t.rig.client.setMagnifyProperties(MagnifyProperties{0, 45, 0.5});
    QCOMPARE(lens->properties(), before);
    QCOMPARE(lens->lensSide(), 180);
    // The cut buffer is there, transparent, before any camera picture.
    QCOMPARE(lens->videoCut().size(), QSize(180, 180));
    QCOMPARE(lens->videoCut().pixel(90, 90), QRgb(0));

    VideoFrameProcessing processor;
    t.presenter()->setVideoProcessing(&processor);
    t.presenter()->setVideoProcessing(nullptr);
    // Once a processor has been attached and detached, the cut holds the background colour instead
    // of transparency.
    QCOMPARE(lens->videoCut().pixelColor(90, 90), DrawEngineScene::FillBackgroundColor);
}

void TestPresenterTools::timeStampCornerAndColour_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QColor>("text");
    // Modes 0, 1 and 2 are white, black and hidden text; hidden has no colour to look for.
    QTest::newRow("white") << 0 << QColor(Qt::white);
    QTest::newRow("black") << 1 << QColor(Qt::black);
    QTest::newRow("hidden") << 2 << QColor();
}

// On the view the text is an overlay near the top-left corner; hidden, it shows nowhere and
// the clock stands still.
void TestPresenterTools::timeStampCornerAndColour()
{
    QFETCH(int, mode);
    QFETCH(QColor, text);
    ToolRig t;
    emit t.rig.client.enableTimeStamp(TimeStampProperties::ShowMode(mode));
    TimeStampTool* stamp = t.tool<TimeStampTool>(PresenterToolType::TimeStamp);
    // The clock runs only while the text is shown.
    QCOMPARE(stamp->clockRunning(), mode != 2);
    QImage overlay(800, 600, QImage::Format_ARGB32_Premultiplied);
    overlay.fill(kGrey);
    {
        QPainter painter(&overlay);
        // drawOnView paints only the view overlay onto the grey picture.
        t.presenter()->drawOnView(painter);
    }
    const QPointF origin = stamp->textOrigin();
    if (!text.isValid()) {
        QCOMPARE(testsupport::fractionOf(overlay, kGrey), 1.0);
        return;
    }
    const QRect box = boxOf(overlay, text, overlay.rect());
    QVERIFY(!box.isEmpty());
    // The text starts at or right of its origin, ends at or above the origin's height, and stays
    // within the left half of the top of the view.
    QVERIFY2(box.left() >= origin.x() - 1 && box.bottom() <= origin.y() + 1 && box.top() > 0 && box.right() < 400,
             qPrintable(QStringLiteral("text at %1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
    // The view shows it, the composed frame does not while nothing is recorded.
    overlay.fill(kGrey);
    // The composed frame's background is black, as the laser test notes, so a search for black
    // finds background pixels; only the white row shows that the text is kept out of the frame.
    QCOMPARE(boxOf(t.rig.composeNow(), text, QRect(0, 0, 400, 100)).isEmpty(), text != QColor(Qt::black));
}

// With the camera picture narrower than the view (4:3 in 16:9), the text moves to the picture's
// corner; a picture narrower than the text leaves it at the view's corner.
void TestPresenterTools::timeStampFollowsTheCameraCorner()
{
    ToolRig t;
    TimeStampTool* stamp = t.tool<TimeStampTool>(PresenterToolType::TimeStamp);
    // A 600 x 600 camera in the 800 x 600 view is narrower than the view.
    t.transforms()->setCameraResolution(QSize(600, 600));
    const QPointF corner(100, 0);
    stamp->videoLoptLeftPosChange(corner);
    const QPointF atCorner = stamp->textOrigin();
    // A 20-pixel-wide picture is narrower than the text, so the text returns to the view's corner
    // despite the 390 offset; the two origins then differ by exactly the first corner.
    t.transforms()->setCameraResolution(QSize(20, 600));
    stamp->videoLoptLeftPosChange(QPointF(390, 0));
    QCOMPARE(atCorner - stamp->textOrigin(), corner);
}

void TestPresenterTools::timeStampInSnapshot()
{
    ToolRig t;
    // A grey camera over the whole view so black text stands out in the snapshot.
    t.rig.scene()->setCameraPainter(std::make_shared<GreyCamera>(QRect(0, 0, 800, 600)));
    QSignalSpy snapshots(&t.rig.guiServer, &GuiInterface::takeSnapshot);
    emit t.rig.client.enableTimeStamp(TimeStampProperties::ShowMode::BlackText);
    emit t.rig.client.getSnapshot(QUuid::createUuid());
    QTRY_COMPARE(snapshots.count(), 1);
    // The snapshot arrives with takeSnapshot, whose second argument is the picture.
    const QImage picture = snapshots.at(0).at(1).value<QImage>();
    const QRect box = boxOf(picture, Qt::black, picture.rect());
    QVERIFY(!box.isEmpty());
    // The text is found only within the top-left 400 x 100.
    QVERIFY(box.right() < 400 && box.bottom() < 100);
}

// A short recording over a grey camera: the composed frames the scene hands to the recorder
// go through the encoder into a file, and the decoded frame carries the white text in its
// top-left corner and nothing white elsewhere.
void TestPresenterTools::timeStampInRecordedFrame()
{
    ToolRig t;
    t.rig.scene()->setCameraPainter(std::make_shared<GreyCamera>(QRect(0, 0, 4000, 4000)));
    emit t.rig.client.enableTimeStamp(TimeStampProperties::ShowMode::WhiteText);
    QTemporaryDir dir;
    // Options for a small MPEG-4 file with AAC audio; this encoder is set up and started by the
    // test itself.
    record::RecordOptions options;
    options.resolution = 0;
    options.size = QSize(640, 360);
    options.fileName = dir.filePath(QStringLiteral("stamp.mp4"));
    options.videoCodecId = AV_CODEC_ID_MPEG4;
    options.videoCodecName = QStringLiteral("mpeg4");
    options.audioCodecId = AV_CODEC_ID_AAC;
    options.audio.sampleRate = 48.0f;
    options.audio.bitRate = 64;
    options.audio.stereo = 1;
    VideoEncoder encoder;
    QVERIFY(encoder.init(options));
    encoder.setAudioDataContainer(QSharedPointer<audioDataContainer>::create());
    encoder.startRecord();
    QTest::qWait(300);  // the worker opens its output
    // Frames the hub composes for recording are handed to the encoder from here.
    connect(t.rig.hub->recordHelper().data(), &RecordHelper::encoderFrame, &encoder,
            [&encoder](const QImage& frame) { encoder.addVideoFrame(frame); });
    // The hub records at the size the encoder settled on, so the frames match the file.
    options.size = encoder.size();
    emit t.rig.client.startRecord(options);
    // Waits until the scene composes frames at the recording size.
    QTRY_VERIFY(t.rig.scene()->resultImage()->size() == options.size);
    // Fifteen forced redraws 40 ms apart hand the encoder about 600 ms of frames.
    for (int i = 0; i < 15; ++i) {
        t.rig.scene()->redrawForce();
        QTest::qWait(40);
    }
    emit t.rig.client.stopRecord();
    // The pause lets the last frames reach the encoder before it stops.
    QTest::qWait(100);
    encoder.stopRecord();

    const QString still = dir.filePath(QStringLiteral("frame.png"));
    QProcess ffmpeg;
    // Needs the ffmpeg program on the path; it writes the first decoded frame as PNG.
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", options.fileName, "-frames:v", "1", still});
    QVERIFY(ffmpeg.waitForFinished(60000));
    QVERIFY2(ffmpeg.exitCode() == 0, ffmpeg.readAllStandardError().constData());
    QImageReader reader(still);
    const QImage frame = reader.read();
    QVERIFY2(!frame.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(frame.size(), options.size);
    // Decoded colours are near, not equal: count bright pixels.
    const QRect corner(0, 0, frame.width() / 2, frame.height() / 4);
    int cornerBright = 0;
    int elsewhereBright = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if (qGray(frame.pixel(x, y)) >= 230)
                (corner.contains(x, y) ? cornerBright : elsewhereBright) += 1;
        }
    }
    // More than 30 bright pixels in the corner show that the text was recorded.
    QVERIFY2(cornerBright > 30, qPrintable(QString::number(cornerBright)));
    QCOMPARE(elsewhereBright, 0);
}

// On the view the text follows a narrow camera picture's corner; in the recorded frame it keeps
// to the frame's own corner.
void TestPresenterTools::timeStampInRecordingKeepsToTheFrameCorner()
{
    ToolRig t;
    emit t.rig.client.enableTimeStamp(TimeStampProperties::ShowMode::WhiteText);
    TimeStampTool* stamp = t.tool<TimeStampTool>(PresenterToolType::TimeStamp);
    // A 600 x 600 camera with its left edge at x = 100, so on the view the text sits right of 100
    // device pixels.
    t.transforms()->setCameraResolution(QSize(600, 600));
    stamp->videoLoptLeftPosChange(QPointF(100, 0));
    const QPointF onView = stamp->textOrigin();
    QVERIFY(onView.x() >= 100 / qApp->devicePixelRatio());

    // Recording at the view size.
    t.transforms()->recordStart(QSize(HubRig::ViewWidth, HubRig::ViewHeight));
    QVERIFY(t.transforms()->isRecordMode());
    QImage frame(HubRig::ViewWidth, HubRig::ViewHeight, QImage::Format_ARGB32_Premultiplied);
    frame.fill(kGrey);
    {
        QPainter painter(&frame);
        // The scene paints the frame through its own transform; the tool starts afresh.
        painter.translate(300, 200);
        stamp->drawOnRecordFrame(painter);
    }
    t.transforms()->recordStop();
    const QRect box = boxOf(frame, Qt::white, frame.rect());
    QVERIFY(!box.isEmpty());
    const qreal ratio = qApp->devicePixelRatio();
    // The recorded text lies within 10 logical pixels of where it would sit without the camera
    // offset, and near the top, both scaled to device pixels.
    QVERIFY2(box.left() < (onView.x() - 100 / ratio + 10) * ratio && box.top() < 60 * ratio,
        qPrintable(QStringLiteral("text at %1,%2").arg(box.x()).arg(box.y())));
}

LUMORA_TEST_MAIN(TestPresenterTools)

#include "tst_presentertools.moc"
