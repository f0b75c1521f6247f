/*
 * Qt Test suite for the camera holders, run against virtual devices. For the main camera it checks
 * that start and stop requests are debounced before they reach the worker, and that the camera is
 * reopened only when its configuration changes. For the inset camera it checks that the transform
 * manager places the inset in a corner of the visible picture, in view pixels or in the record
 * frame, and that in transform mode a resize handle follows the mouse. Drags report the new
 * geometry through GuiInterface, and hover asks it for a cursor. Virtual devices are switched on
 * once and reset after every test.
 */
#include "camera/cameraholdermain.h"
#include "camera/cameraholderpip.h"
#include "camera/transformmanager.h"
#include "core/guiinterface.h"

#include "support/coarsetimer.h"
#include "support/testmain.h"
#include "support/virtualcamerafixtures.h"

#include <QLoggingCategory>
#include <QSignalSpy>

namespace {

using testsupport::virtualDocumentCamera;

// An 800 x 600 view without recording, so view pixels are frame pixels, and a 640 x 480
// inset camera at the default size 0.3: the inset is 240 x 180.
QSharedPointer<TransformManager> makeTransformManager()
{
    // Returned as a shared pointer because both the holder and the test keep and change the same
    // manager.
    auto manager = QSharedPointer<TransformManager>::create();
    manager->setViewSize(QSize(800, 600));
    manager->setAnnotationWorldSize(QSize(4000, 3000));
    manager->setPipResolution(QSize(640, 480));
    return manager;
}

// Only the corner is set, so the inset keeps its default size of 0.3; values 0 to 3 are top left,
// top right, bottom left and bottom right in the rows below.
nsVideoLM::PipGeometry atCorner(int position)
{
    nsVideoLM::PipGeometry geometry;
    geometry.position = position;
    return geometry;
}

// Lets the inset holder see one picture, which builds its handle in transform mode.
void showPicture(CameraHolderPip& holder, const QImage& picture)
{
    // The frame is passed with a zero offset.
    holder.newVideoFrame(&picture, QPointF());
}

}  // namespace

class TestCameraHolders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void startRequestsCollapseIntoOneWorkerCall();
    void defaultStartDelay();
    void startWithoutCameraOnlyLogs();
    void sameConfigurationIsNotReopened();

    void insetPlacement_data();
    void insetPlacement();
    void insetSitsInThePictureNotOverTheBars_data();
    void insetSitsInThePictureNotOverTheBars();
    void handleDragResizesInset_data();
    void handleDragResizesInset();
    void hoverAsksForCursorInTransformModeOnly();
};

// The debug rule lets startWithoutCameraOnlyLogs match its message with ignoreMessage.
void TestCameraHolders::initTestCase()
{
    // some checks below read the camera library's debug output, which is off by default
    QLoggingCategory::setFilterRules(QStringLiteral("lumora.camera.debug=true"));
    testsupport::useVirtualDevices();
}

void TestCameraHolders::cleanup()
{
    testsupport::resetVirtualDevices();
}

// With a zero delay, a start followed at once by a stop is merged into the stop, so nothing
// starts. The start after that must emit once with the camera's configuration key.
void TestCameraHolders::startRequestsCollapseIntoOneWorkerCall()
{
    CameraHolderMain holder;
    holder.initCamera(virtualDocumentCamera(), nsVideoLM::MicCfg());
    QSignalSpy started(&holder, &CameraHolderMain::mainCameraStarted);

    // Stop follows start before the pending start fires: the worker only sees the stop.
    holder.startCapture(true, 0);
    holder.startCapture(false, 0);
    QTest::qWait(100);
    QCOMPARE(started.count(), 0);
    QVERIFY(!holder.isStarted());

    holder.startCapture(true, 0);
    QVERIFY(started.wait(3000));
    QCOMPARE(started.first().first().toString(), nsVideoLM::cameraCfgKey(virtualDocumentCamera()));
    // The extra wait catches a second, duplicate start signal.
    QTest::qWait(50);
    QCOMPARE(started.count(), 1);
    QVERIFY(holder.isStarted());
    // The first picture may come a little after the start on a busy machine.
    QTRY_VERIFY_WITH_TIMEOUT(!holder.lastFrame().isNull(), 3000);
}

// A delay of -1 selects DefaultStartDelayMs. The lower bound allows for the coarse timer firing a
// little early.
void TestCameraHolders::defaultStartDelay()
{
    CameraHolderMain holder;
    holder.initCamera(virtualDocumentCamera(), nsVideoLM::MicCfg());
    QSignalSpy started(&holder, &CameraHolderMain::mainCameraStarted);
    QElapsedTimer clock;
    clock.start();
    holder.startCapture(true, -1);
    QVERIFY(started.wait(5000));
    // The start waits on a coarse timer, which may fire a little early.
    QVERIFY2(clock.elapsed() >= testsupport::coarseTimerEarliestMs(CameraHolderBase::DefaultStartDelayMs),
             qPrintable(QString::number(clock.elapsed())));
}

// Without initCamera there is no configuration, so the start only logs at debug level and nothing
// is emitted.
void TestCameraHolders::startWithoutCameraOnlyLogs()
{
    CameraHolderMain holder;
    QSignalSpy started(&holder, &CameraHolderMain::mainCameraStarted);
    QTest::ignoreMessage(QtDebugMsg, "camera cfg or cameraWorker is empty");
    holder.startCapture(true, 0);
    QTest::qWait(50);
    QCOMPARE(started.count(), 0);
}

// Passing the same configuration again keeps the camera running, while a new resolution stops it,
// stores the new configuration and needs a fresh start before 1280 x 720 frames arrive.
void TestCameraHolders::sameConfigurationIsNotReopened()
{
    CameraHolderMain holder;
    holder.initCamera(virtualDocumentCamera(), nsVideoLM::MicCfg());
    QSignalSpy started(&holder, &CameraHolderMain::mainCameraStarted);
    holder.startCapture(true, 0);
    QVERIFY(started.wait(3000));

    holder.initCamera(virtualDocumentCamera(), nsVideoLM::MicCfg());
    QTest::qWait(50);
    QVERIFY2(holder.isStarted(), "the same camera keeps running");

    // Another resolution reopens the camera, which then has to be started again.
    holder.initCamera(virtualDocumentCamera(QSize(1280, 720)), nsVideoLM::MicCfg());
    QTRY_VERIFY(!holder.isStarted());
    QCOMPARE(holder.cameraCfg().resolution, QSize(1280, 720));
    holder.startCapture(true, 0);
    QTRY_VERIFY(holder.isStarted());
    QTRY_COMPARE(holder.lastFrame().size(), QSize(1280, 720));
}

void TestCameraHolders::insetPlacement_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QPointF>("drawPosition");
    QTest::addColumn<QPointF>("onHandle");  // frame pixels

    // Inset 240 x 180 in an 800 x 600 frame; the handle's legs are 20 pixels long.
    QTest::newRow("top left") << 0 << QPointF(0, 0) << QPointF(235, 176);
    QTest::newRow("top right") << 1 << QPointF(560, 0) << QPointF(563, 176);
    QTest::newRow("bottom left") << 2 << QPointF(0, 420) << QPointF(235, 423);
    QTest::newRow("bottom right") << 3 << QPointF(560, 420) << QPointF(563, 423);
}

void TestCameraHolders::insetPlacement()
{
    QFETCH(int, position);
    QFETCH(QPointF, drawPosition);
    QFETCH(QPointF, onHandle);

    CameraHolderPip holder;
    holder.setTransformManager(makeTransformManager());
    QSignalSpy redraws(&holder, &CameraHolderPip::redrawScene);
    holder.setGeometry(atCorner(position));
    QCOMPARE(holder.drawPosition(), drawPosition);
    QVERIFY(redraws.count() > 0);

    holder.setTransformMode(true);
    showPicture(holder, QImage(240, 180, QImage::Format_ARGB32_Premultiplied));
    const QPainterPath& handle = holder.resizeHandle();
    // The handle path is in inset coordinates, hence the subtraction; the inset's centre (120, 90)
    // is not on it.
    QVERIFY(handle.contains(onHandle - drawPosition));
    QCOMPARE(handle.boundingRect().size(), QSizeF(20, 20));
    QVERIFY(!handle.contains(QPointF(120, 90)));

    // Floating is not placed: the picture stays where it was and has no handle.
    holder.setGeometry(atCorner(nsVideoLM::PipGeometry::Floating));
    QCOMPARE(holder.drawPosition(), drawPosition);
    showPicture(holder, QImage(240, 180, QImage::Format_ARGB32_Premultiplied));
    QVERIFY(holder.resizeHandle().isEmpty());
}

void TestCameraHolders::insetSitsInThePictureNotOverTheBars_data()
{
    QTest::addColumn<QSize>("view");
    QTest::addColumn<int>("position");
    QTest::addColumn<QPointF>("inView");
    QTest::addColumn<QPointF>("inRecord");

    // A 16:9 camera: 800 x 450 at (0, 75) in an 800 x 600 view, at (100, 0) in a 1000 x 450 one,
    // and 640 x 360 at (0, 60) in a 640 x 480 record frame. The inset takes 0.3 of the picture's
    // width: 240 x 180 in the view, 192 x 144 in the record frame.
    QTest::newRow("bars above and below, top left") << QSize(800, 600) << 0 << QPointF(0, 75) << QPointF(0, 60);
    QTest::newRow("bars above and below, top right") << QSize(800, 600) << 1 << QPointF(560, 75) << QPointF(448, 60);
    QTest::newRow("bars above and below, bottom left") << QSize(800, 600) << 2 << QPointF(0, 345) << QPointF(0, 276);
    QTest::newRow("bars above and below, bottom right")
        << QSize(800, 600) << 3 << QPointF(560, 345) << QPointF(448, 276);
    QTest::newRow("bars left and right, top left") << QSize(1000, 450) << 0 << QPointF(100, 0) << QPointF(0, 60);
    QTest::newRow("bars left and right, top right") << QSize(1000, 450) << 1 << QPointF(660, 0) << QPointF(448, 60);
    QTest::newRow("bars left and right, bottom left") << QSize(1000, 450) << 2 << QPointF(100, 270) << QPointF(0, 276);
    QTest::newRow("bars left and right, bottom right")
        << QSize(1000, 450) << 3 << QPointF(660, 270) << QPointF(448, 276);
}

void TestCameraHolders::insetSitsInThePictureNotOverTheBars()
{
    QFETCH(QSize, view);
    QFETCH(int, position);
    QFETCH(QPointF, inView);
    QFETCH(QPointF, inRecord);

    const QSharedPointer<TransformManager> manager = makeTransformManager();
    manager->setCameraResolution(QSize(1280, 720));
    manager->setViewSize(view);
    CameraHolderPip holder;
    holder.setTransformManager(manager);
    holder.setGeometry(atCorner(position));
    QCOMPARE(manager->pipSize(), QSize(240, 180));
    QCOMPARE(holder.drawPosition(), inView);

    // The record frame announces its size when the recording starts; the inset follows.
    manager->recordStart(QSize(640, 480));
    QCOMPARE(manager->pipSize(), QSize(192, 144));
    QCOMPARE(holder.drawPosition(), inRecord);
    manager->recordStop();
    QCOMPARE(holder.drawPosition(), inView);
}

void TestCameraHolders::handleDragResizesInset_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QPointF>("onHandle");
    QTest::addColumn<qreal>("step");  // away from the anchored side

    // Right-anchored insets grow as the handle moves left, so their step is negative.
    QTest::newRow("anchored left") << 0 << QPointF(235, 176) << qreal(10);
    QTest::newRow("anchored right") << 1 << QPointF(563, 176) << qreal(-10);
}

// Each of the five 10-pixel moves saves the geometry once and widens the inset, from 240 to 240 +
// 50 = 290. The saved size is a fraction of the frame width, 290 / 800. A right-anchored inset
// keeps its right edge, so its x is 800 - 290 = 510. Once the button is released, a move without a
// button only hovers and saves nothing.
void TestCameraHolders::handleDragResizesInset()
{
    QFETCH(int, position);
    QFETCH(QPointF, onHandle);
    QFETCH(qreal, step);

    const QSharedPointer<TransformManager> manager = makeTransformManager();
    GuiInterface gui;
    CameraHolderPip holder;
    holder.initCamera(testsupport::virtualSecondCamera(), nsVideoLM::MicCfg());
    holder.setGuiInterface(&gui);
    holder.setTransformManager(manager);
    holder.setGeometry(atCorner(position));
    holder.setTransformMode(true);
    showPicture(holder, QImage(240, 180, QImage::Format_ARGB32_Premultiplied));
    QSignalSpy saved(&gui, &GuiInterface::savePipGeometry);

    QPointF mouse = onHandle;
    holder.mousePress(mouse, Qt::LeftButton, Qt::NoModifier);
    for (int move = 1; move <= 5; ++move) {
        mouse.rx() += step;
        holder.mouseMove(mouse, Qt::LeftButton, Qt::NoModifier);
        QCOMPARE(saved.count(), move);
    }
    holder.mouseRelease(mouse, Qt::LeftButton, Qt::NoModifier);

    QCOMPARE(manager->pipSize().width(), 240 + 50);
    const auto geometry = saved.last().at(1).value<nsVideoLM::PipGeometry>();
    // The first argument of the save signal must be the holder's own camera key.
    QCOMPARE(saved.last().at(0).toString(), holder.cameraKey());
    QCOMPARE(geometry.position, position);
    QCOMPARE(geometry.size, 290.0 / 800.0);
    // The inset stays in its corner.
    QCOMPARE(holder.drawPosition().x(), position == 0 ? 0.0 : 800.0 - 290.0);

    // Released: moving on only hovers.
    mouse.rx() += step;
    holder.mouseMove(mouse, Qt::NoButton, Qt::NoModifier);
    QCOMPARE(saved.count(), 5);
}

// Outside transform mode, mouse moves ask for no cursor. In transform mode, entering the handle
// asks for Resize together with the inset's region, corners (0, 0) to (240, 180). A move that
// keeps the same cursor asks nothing, and leaving the handle asks for Arrow. With the inset at top
// left, frame and inset coordinates coincide here.
void TestCameraHolders::hoverAsksForCursorInTransformModeOnly()
{
    GuiInterface gui;
    CameraHolderPip holder;
    holder.setGuiInterface(&gui);
    holder.setTransformManager(makeTransformManager());
    holder.setGeometry(atCorner(nsVideoLM::PipGeometry::TopLeft));
    QSignalSpy cursors(&gui, &GuiInterface::setAnnotItemCursor);

    holder.mouseMove(QPointF(235, 176), Qt::NoButton, Qt::NoModifier);
    holder.mouseMove(QPointF(100, 100), Qt::NoButton, Qt::NoModifier);
    QCOMPARE(cursors.count(), 0);

    holder.setTransformMode(true);
    showPicture(holder, QImage(240, 180, QImage::Format_ARGB32_Premultiplied));
    holder.mouseMove(QPointF(235, 176), Qt::NoButton, Qt::NoModifier);
    holder.mouseMove(QPointF(236, 177), Qt::NoButton, Qt::NoModifier);  // same cursor: no request
    QCOMPARE(cursors.count(), 1);
    QCOMPARE(cursors.at(0).at(0).value<CursorTypes>(), CursorTypes(CursorTypes::Resize));
    const auto region = cursors.at(0).at(1).value<TransformParameter>();
    QCOMPARE(region.kind, 0);
    QCOMPARE(region.index, 0);
    QCOMPARE(region.corners[0], QPointF(0, 0));
    QCOMPARE(region.corners[2], QPointF(240, 180));

    holder.mouseMove(QPointF(100, 100), Qt::NoButton, Qt::NoModifier);
    QCOMPARE(cursors.count(), 2);
    QCOMPARE(cursors.at(1).at(0).value<CursorTypes>(), CursorTypes(CursorTypes::Arrow));
}

LUMORA_TEST_MAIN(TestCameraHolders)
#include "tst_cameraholders.moc"
