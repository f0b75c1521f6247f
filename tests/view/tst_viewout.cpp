/*
 * Tests ViewOut: how its resizes reach the scene as device sizes, its mouse signals, attaching a
 * scene and a presenter manager, and how it paints the scene's composed picture with overlays.
 * ViewOnScene ties a real DrawEngineScene, a flat-colour camera painter and an optional
 * TransformManager to a shown 320 x 240 view. Picture tests wait for the scene to compose and then
 * compare the view's grab pixel by pixel. deviceRatioTwo reruns a subset in a child process at
 * scale factor 2, where runsAtRequestedRatio confirms the ratio.
 */
#include "camera/transformmanager.h"
#include "engine/presenterinterface.h"
#include "recording/countdownrecorddrawer.h"
#include "engine/drawenginescene.h"
#include "engine/presentermanager.h"
#include "support/enginefixtures.h"
#include "support/scalefactorrun.h"
#include "support/testmain.h"
#include "view/viewout.h"

#include <QPainter>
#include <QSignalSpy>

#include <memory>

using testsupport::FlatCameraPainter;

// Lets QTest::addColumn and QFETCH carry Qt::MouseButtons in the data rows.
Q_DECLARE_METATYPE(Qt::MouseButtons)

namespace {

// 1 in a plain run, 2 in the child run at QT_SCALE_FACTOR=2; expected device sizes are logical
// sizes times this.
int ratio()
{
    return qRound(qApp->devicePixelRatio());
}

// A view showing a real scene whose cameras are flat colours, the inset at the frame's
// top-left corner.
struct ViewOnScene
{
    // With false, neither scene nor view gets a transform manager; the scene and view are linked
    // both ways before the resize and show that make it compose.
    explicit ViewOnScene(bool withTransformManager = true)
    {
        camera->pipRect = QRect(0, 0, 40, 30);
        scene.setCameraPainter(camera);
        if (withTransformManager) {
            scene.setTransformManager(transforms);
            view.setTransformManager(transforms);
        }
        scene.setView(&view);
        view.setScene(&scene);
        view.resize(320, 240);
        view.show();
    }
    // Waits until the scene has composed a picture of the view's device size.
    bool composed(const QSize& frame)
    {
        // False on qWaitFor's timeout, so callers wrap it in QVERIFY; the main-camera call count
        // shows the frame really came from the painter.
        return QTest::qWaitFor([&] {
            const QImage* image = scene.resultImage();
            return image && image->size() == frame && camera->mainCalls > 0;
        });
    }
    // In device pixels, ratio 1.
    QImage grabbed()
    {
        // Setting the ratio to 1 makes pixel coordinates index device pixels, e.g. a 640 x 480
        // image for the 320 x 240 view at ratio 2.
        QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        image.setDevicePixelRatio(1);
        return image;
    }

    QSharedPointer<TransformManager> transforms = QSharedPointer<TransformManager>::create();
    std::shared_ptr<FlatCameraPainter> camera = std::make_shared<FlatCameraPainter>();
    DrawEngineScene scene;
    ViewOut view;
};

// A presenter tool whose view layer is a flat rectangle, in view device pixels.
class FlatViewLayerTool : public PresenterInterface
{
public:
    // Connecting and disconnecting do nothing, so only drawOnView shapes what the view shows.
    FlatViewLayerTool(const QRect& rect, const QColor& color)
        : PresenterInterface(PresenterToolType::Laser)
        , rect(rect)
        , color(color)
    {
    }
    void connectServer(const EngineInterface*) override {}
    void disconnectServer(const EngineInterface*) override {}
    void drawOnView(QPainter& painter) override { painter.fillRect(rect, color); }

    QRect rect;
    QColor color;
};

// Counts its paints and, on request, asks for a repaint while its own painter is open.
class ReentrantView : public ViewOut
{
public:
    int paints = 0;
    bool reenter = false;

protected:
    // The flag is cleared before the nested request, so only one paint asks again; the extra
    // QPainter keeps a painter open on the widget while forceUpdateView is called.
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        ViewOut::paintEvent(event);
        if (reenter) {
            reenter = false;
            QPainter painter(this);
            forceUpdateView();
        }
    }
};

}  // namespace

class ViewOutTest : public QObject
{
    Q_OBJECT

private slots:
    void sizeReachesSceneOnceAfterBurstOfResizes();
    void emptyWidgetSendsNoSize();
    void applyResizeSendsPendingSizeAtOnce();
    void mouseSignalsCarryRoundedPositionsAndButtons_data();
    void mouseSignalsCarryRoundedPositionsAndButtons();
    void sceneAttachIsIdempotentAndDetachCutsInput();
    void presenterManagerConnectsOnce();
    void withoutSceneViewStaysBlack();
    void pictureIsPaintedOneImagePixelPerDevicePixel();
    void recordFrameIsFittedIntoView();
    void withoutTransformManagerPictureIsPaintedOneToOne();
    void presenterLayerStaysVisibleOverTheCountdown();
    void redrawRequestedWhilePaintingIsScheduled();
    void deviceRatioTwo();
    void runsAtRequestedRatio();
};

// The first signal comes from construction alone; after it settles, three quick resizes must give
// one signal with the last size, and none more after 30 ms.
void ViewOutTest::sizeReachesSceneOnceAfterBurstOfResizes()
{
    ViewOut view;
    QSignalSpy sizes(&view, &ViewOut::changeView);
    QTRY_COMPARE(sizes.count(), 1);  // the size computed after construction, without a resize
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::qWait(20);
    sizes.clear();

    view.resize(640, 480);
    view.resize(641, 480);
    view.resize(642, 481);
    QTRY_COMPARE(sizes.count(), 1);
    QTest::qWait(30);
    QCOMPARE(sizes.count(), 1);
    QCOMPARE(sizes.at(0).at(0).toSize(), QSize(642, 481) * ratio());
    QCOMPARE(view.paintedSize(), QSize(642, 481) * ratio());
}

// A zero-width view sends nothing even after 40 ms; the first real width sends one device size.
void ViewOutTest::emptyWidgetSendsNoSize()
{
    ViewOut view;
    view.resize(0, 50);
    view.show();
    QSignalSpy sizes(&view, &ViewOut::changeView);
    QTest::qWait(40);
    QCOMPARE(sizes.count(), 0);

    view.resize(200, 50);
    QTRY_COMPARE(sizes.count(), 1);
    QCOMPARE(sizes.at(0).at(0).toSize(), QSize(200, 50) * ratio());
}

// applyResize sends the pending size synchronously, and the delayed send then adds nothing.
void ViewOutTest::applyResizeSendsPendingSizeAtOnce()
{
    ViewOut view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::qWait(20);
    QSignalSpy sizes(&view, &ViewOut::changeView);
    view.resize(300, 200);
    view.applyResize();
    QCOMPARE(sizes.count(), 1);
    QTest::qWait(40);
    QCOMPARE(sizes.count(), 1);

    view.applyResize();  // nothing pending
    QCOMPARE(sizes.count(), 1);
}

void ViewOutTest::mouseSignalsCarryRoundedPositionsAndButtons_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("button");
    QTest::addColumn<Qt::MouseButtons>("held");
    QTest::addColumn<Qt::MouseButtons>("reported");

    // Press and double click report every held button; release reports the released one, not those
    // still held; move reports what is held.
    QTest::newRow("press reports all held") << int(QEvent::MouseButtonPress) << int(Qt::LeftButton)
                                            << Qt::MouseButtons(Qt::LeftButton | Qt::RightButton)
                                            << Qt::MouseButtons(Qt::LeftButton | Qt::RightButton);
    QTest::newRow("release reports the released button")
        << int(QEvent::MouseButtonRelease) << int(Qt::LeftButton) << Qt::MouseButtons(Qt::RightButton)
        << Qt::MouseButtons(Qt::LeftButton);
    QTest::newRow("move") << int(QEvent::MouseMove) << int(Qt::NoButton) << Qt::MouseButtons(Qt::LeftButton)
                          << Qt::MouseButtons(Qt::LeftButton);
    QTest::newRow("double click") << int(QEvent::MouseButtonDblClick) << int(Qt::LeftButton)
                                  << Qt::MouseButtons(Qt::LeftButton) << Qt::MouseButtons(Qt::LeftButton);
}

void ViewOutTest::mouseSignalsCarryRoundedPositionsAndButtons()
{
    QFETCH(int, type);
    QFETCH(int, button);
    QFETCH(Qt::MouseButtons, held);
    QFETCH(Qt::MouseButtons, reported);

    ViewOut view;
    view.resize(100, 100);
    QPointF position;
    Qt::MouseButtons buttons;
    int emitted = 0;
    const auto record = [&](const QPointF& pos, Qt::MouseButtons b) {
        position = pos;
        buttons = b;
        ++emitted;
    };
    connect(&view, &ViewOut::mousePress, [&](const QPointF& p, Qt::MouseButtons b) { record(p, b); });
    connect(&view, &ViewOut::mouseMove, [&](const QPointF& p, Qt::MouseButtons b) { record(p, b); });
    connect(&view, &ViewOut::mouseRelease, [&](const QPointF& p, Qt::MouseButtons b) { record(p, b); });
    connect(&view, &ViewOut::mouseDoubleClick, [&](const QPointF& p, Qt::MouseButtons b) { record(p, b); });

    // 10.4, 20.6 must arrive rounded to 10, 21, and exactly one of the four signals fires for each
    // event type.
    QMouseEvent event(QEvent::Type(type), QPointF(10.4, 20.6), Qt::MouseButton(button), held, Qt::ShiftModifier);
    QApplication::sendEvent(&view, &event);
    QCOMPARE(emitted, 1);
    QCOMPARE(position, QPointF(10, 21));
    QCOMPARE(buttons, reported);
}

// Attaching sends the size at once; attaching the same scene again sends nothing; after detaching,
// a resize no longer changes the scene's size.
void ViewOutTest::sceneAttachIsIdempotentAndDetachCutsInput()
{
    DrawEngineScene scene;
    ViewOut view;
    view.resize(200, 100);
    QSignalSpy sizes(&view, &ViewOut::changeView);
    view.setScene(&scene);
    QCOMPARE(sizes.count(), 1);  // sent at once on attach
    QCOMPARE(scene.viewSize(), QSize(200, 100) * ratio());
    view.setScene(&scene);
    QCOMPARE(sizes.count(), 1);

    view.setScene(nullptr);
    view.show();
    view.resize(300, 100);
    view.applyResize();
    QCOMPARE(scene.viewSize(), QSize(200, 100) * ratio());
}

void ViewOutTest::presenterManagerConnectsOnce()
{
    ReentrantView view;
    view.resize(50, 50);
    {
        // A scene deleted while still attached leaves the view, which then paints black.
        auto gone = std::make_unique<DrawEngineScene>();
        // The scene is destroyed at the end of this block while still attached, and the view must
        // then report no scene.
        view.setScene(gone.get());
    }
    QVERIFY(!view.scene());
    DrawEngineScene scene;
    view.setScene(&scene);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto manager = QSharedPointer<PresenterManager>::create();
    // Setting the same manager twice and connecting must still leave a single connection; clearing
    // it must cut that connection.
    view.setPresenterManager(manager);
    view.setPresenterManager(manager);
    view.connectPresenterManager();

    const int before = view.paints;
    emit manager->redrawView();
    QCOMPARE(view.paints, before + 1);  // one connection, one synchronous repaint

    view.setPresenterManager(nullptr);
    emit manager->redrawView();
    QCOMPARE(view.paints, before + 1);
}

void ViewOutTest::withoutSceneViewStaysBlack()
{
    ViewOut view;
    view.resize(40, 30);
    // With no scene the view paints black.
    const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::black));
}

void ViewOutTest::pictureIsPaintedOneImagePixelPerDevicePixel()
{
    ViewOnScene fixture;
    const QSize device = QSize(320, 240) * ratio();
    QVERIFY(fixture.composed(device));
    // 20, 15 lies inside the 40 x 30 inset, so finding its colour there shows the inset has been
    // composed before the grab.
    QTRY_COMPARE(fixture.scene.resultImage()->pixelColor(20, 15), fixture.camera->pipColor);

    const QImage shown = fixture.grabbed();
    QCOMPARE(shown.size(), device);
    // The grab equals the result image exactly: nothing is scaled between the scene's picture and
    // the screen.
    QCOMPARE(shown, fixture.scene.resultImage()->convertToFormat(QImage::Format_RGB32));
}

void ViewOutTest::recordFrameIsFittedIntoView()
{
    ViewOnScene fixture;
    fixture.view.resize(640, 480);
    fixture.view.applyResize();
    // In record mode the scene composes at the record size, not the view's, which composed checks.
    fixture.transforms->recordStart(QSize(1920, 1080));
    QVERIFY(fixture.transforms->isRecordMode());
    QVERIFY(fixture.composed(QSize(1920, 1080)));
    QTRY_COMPARE(fixture.scene.resultImage()->pixelColor(20, 15), fixture.camera->pipColor);

    // 1920 x 1080 into 640 x 480 (times the ratio): a third (times the ratio), bands of 60 above and below.
    const int r = ratio();
    const QImage shown = fixture.grabbed();
    QCOMPARE(shown.size(), QSize(640, 480) * r);
    QCOMPARE(shown.pixelColor(320 * r, 30 * r), QColor(Qt::black));
    QCOMPARE(shown.pixelColor(320 * r, 450 * r), QColor(Qt::black));
    // The 40 x 30 inset shrinks to about 13 x 10 times the ratio below the top band, so 5, 65
    // falls inside it.
    QCOMPARE(shown.pixelColor(5 * r, 65 * r), fixture.camera->pipColor);
    QCOMPARE(shown.pixelColor(320 * r, 240 * r), fixture.camera->mainColor);
    fixture.transforms->recordStop();
}

void ViewOutTest::withoutTransformManagerPictureIsPaintedOneToOne()
{
    ViewOnScene fixture(false);
    DrawEngineScene& scene = fixture.scene;
    // Without a transform manager the scene composes at the size it is given.
    scene.bufferSizeChange(QSize(100, 80));
    scene.redrawForce();
    QVERIFY(fixture.composed(QSize(100, 80)));

    const QImage shown = fixture.grabbed();
    QCOMPARE(shown.pixelColor(10, 10), fixture.camera->pipColor);
    QCOMPARE(shown.pixelColor(60, 50), fixture.camera->mainColor);
    QCOMPARE(shown.pixelColor(150, 100), QColor(Qt::black));
}

// The overlays paint in the order snapshot region, countdown, presenter layer: the laser and
// the time stamp stay clear over the countdown's darkening.
void ViewOutTest::presenterLayerStaysVisibleOverTheCountdown()
{
    ViewOnScene fixture;
    const int r = ratio();
    QVERIFY(fixture.composed(QSize(320, 240) * r));
    auto countdown = QSharedPointer<CountdownRecordDrawer>::create();
    // Given the view's device size and 5 seconds, the countdown is still active when the grab is
    // taken.
    countdown->changeView(QSize(320, 240) * r);
    countdown->startRecordTimeOut(std::chrono::seconds(5));
    QVERIFY(countdown->isActive());
    fixture.view.setCountdownRecordDrawer(countdown);
    auto presenter = QSharedPointer<PresenterManager>::create();
    // A 20 x 20 red square at 200, 40 in logical pixels, placed in device pixels.
    presenter->pushTool(new FlatViewLayerTool(QRect(QPoint(200, 40) * r, QSize(20, 20) * r), Qt::red));
    fixture.view.setPresenterManager(presenter);

    const QImage shown = fixture.grabbed();
    // The square's centre is pure red, so the presenter layer is painted after the countdown's
    // darkening.
    QCOMPARE(shown.pixelColor(QPoint(210, 50) * r), QColor(Qt::red));
    // Beside it the countdown has darkened the camera picture.
    const QColor beside = shown.pixelColor(QPoint(240, 50) * r);
    QVERIFY2(beside.lightness() < fixture.camera->mainColor.lightness(), qPrintable(beside.name()));
    // The countdown and presenter manager are taken off before the fixture is destroyed.
    countdown->stopRecordTimeOut();
    fixture.view.setPresenterManager(nullptr);
    fixture.view.resetCountdownRecordDrawer();
}

void ViewOutTest::redrawRequestedWhilePaintingIsScheduled()
{
    ReentrantView view;
    DrawEngineScene scene;
    view.setScene(&scene);
    view.resize(60, 40);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(view.paints > 0);

    const int before = view.paints;
    view.reenter = true;
    // The paint count rises by one right after the call, so forceUpdateView paints synchronously
    // outside a paint.
    view.forceUpdateView();
    QCOMPARE(view.paints, before + 1);
    // The request made inside that paint comes as a later paint of its own.
    QTRY_COMPARE(view.paints, before + 2);
}

// Runs only at ratio 1 and reruns the listed tests in a child at scale factor 2, failing with the
// child's output when it returns nonzero.
void ViewOutTest::deviceRatioTwo()
{
    if (ratio() != 1)
        QSKIP("already running at another ratio");
    QString output;
    const int result = testsupport::runAtScaleFactor(2,
        {"runsAtRequestedRatio", "sizeReachesSceneOnceAfterBurstOfResizes", "emptyWidgetSendsNoSize",
         "pictureIsPaintedOneImagePixelPerDevicePixel", "recordFrameIsFittedIntoView"},
        &output);
    QVERIFY2(result == 0, qPrintable(output));
}

void ViewOutTest::runsAtRequestedRatio()
{
    // The variable is set only in the child run; the plain run skips this test.
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        QSKIP("runs in the child started by deviceRatioTwo");
    QCOMPARE(ratio(), qEnvironmentVariableIntValue("QT_SCALE_FACTOR"));
}

LUMORA_TEST_MAIN(ViewOutTest)
#include "tst_viewout.moc"
