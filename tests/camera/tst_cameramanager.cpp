#include "camera/cameraholdermain.h"
#include "camera/cameraholderpip.h"
#include "camera/cameramanager.h"
#include "camera/fakecamera.h"
#include "camera/transformmanager.h"
#include "camera/videoframeprocessing.h"
#include "capture/audiodatacontainer.h"
#include "capture/cameraworkerbace.h"
#include "capture/virtualdevices.h"
#include "core/engineinterface.h"
#include "core/guiinterface.h"

#include "support/testmain.h"
#include "support/virtualcamerafixtures.h"

#include <QPainter>
#include <QPointer>
#include <QSignalSpy>

Q_DECLARE_METATYPE(VirtualDevices::Faults)

namespace {

using testsupport::virtualDocumentCamera;
using testsupport::virtualMicrophone;
using testsupport::virtualSecondCamera;

QString documentKey()
{
    return nsVideoLM::cameraCfgKey(virtualDocumentCamera());
}

QString secondKey()
{
    return nsVideoLM::cameraCfgKey(virtualSecondCamera());
}

// The camera manager wired as the engine hub wires it: the buses, an 800 x 600 view, and the
// placeholder ticker that takes over whenever the main camera ends.
struct Rig
{
    QSharedPointer<TransformManager> transforms = QSharedPointer<TransformManager>::create();
    QSharedPointer<audioDataContainer> audio = QSharedPointer<audioDataContainer>::create();
    EngineInterface engine;
    GuiInterface gui;
    CameraManager manager;
    FakeCamera ticker;

    Rig()
    {
        transforms->setViewSize(QSize(800, 600));
        transforms->setAnnotationWorldSize(QSize(4000, 3000));
        manager.setAudioDataContainer(audio);
        manager.setEngineIterface(&engine);
        manager.setGuiInterface(&gui);
        manager.setTransformManager(transforms);
        QObject::connect(&manager, &CameraManager::clearCameraConnections, &manager, [this] {
            manager.releaseMainCamera();
            ticker.delayedStart(0);
        });
    }

    bool startMain(const nsVideoLM::CameraCfg& camera, const nsVideoLM::MicCfg& mic = nsVideoLM::MicCfg())
    {
        if (!manager.addCamera(nsVideoLM::CameraType::Main, camera, mic))
            return false;
        ticker.stop();
        manager.startCapture(nsVideoLM::cameraCfgKey(camera), true, 0);
        return true;
    }

    bool startPip(const nsVideoLM::CameraCfg& camera)
    {
        if (!manager.addCamera(nsVideoLM::CameraType::Pip, camera))
            return false;
        manager.startCapture(nsVideoLM::cameraCfgKey(camera), true, 0);
        return true;
    }
};

}  // namespace

class TestCameraManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void mainCameraStartsAndDraws();
    void repeatedRequestIsIgnoredNewMicrophoneReopens();
    void mainAndInsetConflicts();
    void commandsReachTheRightHolder();
    void viewStateCarriesOverToReplacement();
    void deviceStatusEndsOnlyTheCamera_data();
    void deviceStatusEndsOnlyTheCamera();
    void statusDuringSetUpIsHandledAfterIt();
    void failuresWhileCapturing_data();
    void failuresWhileCapturing();
    void unplugAndStartAgain();
};

void TestCameraManager::initTestCase()
{
    testsupport::useVirtualDevices();
}

void TestCameraManager::cleanup()
{
    testsupport::resetVirtualDevices();
}

void TestCameraManager::mainCameraStartsAndDraws()
{
    Rig rig;
    QSignalSpy started(&rig.manager, &CameraManager::mainCameraStarted);
    QSignalSpy announced(&rig.gui, &GuiInterface::mainCameraStarted);
    QVERIFY(rig.startMain(virtualDocumentCamera()));
    QCOMPARE(rig.transforms->cameraResolution(), QSize(640, 480));
    QVERIFY(!rig.manager.mainCamera()->isStarted());

    QSignalSpy redraws(rig.manager.mainCamera(), &CameraHolderBase::redrawScene);
    QVERIFY(started.wait(3000));
    QTRY_VERIFY(redraws.count() >= 3);
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.first().first().toString(), documentKey());
    QCOMPARE(announced.count(), 1);
    QCOMPARE(rig.manager.lastMainCameraFrame().size(), QSize(640, 480));
    QCOMPARE(rig.manager.mianCameraResolution(), QSize(640, 480));

    // The 4:3 picture fills the 4:3 frame: its centre is the camera's, not the background.
    QImage frame(800, 600, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::magenta);
    QPainter painter(&frame);
    rig.manager.drawMainCamera(painter, QPoint(0, 0));
    painter.end();
    QVERIFY(frame.pixelColor(400, 300) != QColor(Qt::magenta));

    // No inset: the annotations lie over everything.
    QVERIFY(rig.manager.drawAnnotationsOverPip());
}

void TestCameraManager::repeatedRequestIsIgnoredNewMicrophoneReopens()
{
    Rig rig;
    QVERIFY(rig.startMain(virtualDocumentCamera(), virtualMicrophone()));
    QPointer<CameraHolderMain> first = rig.manager.mainCamera();
    QTRY_VERIFY(first->isStarted());
    QVERIFY(rig.manager.isMainCameraPresent(virtualDocumentCamera(), virtualMicrophone()));
    QVERIFY(rig.manager.isMainCameraPresent(nsVideoLM::CameraCfg(), nsVideoLM::MicCfg()));

    QTest::ignoreMessage(QtDebugMsg, "camera and mic is the sames. Ignore");
    QVERIFY(!rig.manager.addCamera(nsVideoLM::CameraType::Main, virtualDocumentCamera(), virtualMicrophone()));
    QCOMPARE(rig.manager.mainCamera(), first.data());
    QVERIFY(first->isStarted());

    // Only the microphone changed: a new holder opens the devices again.
    QVERIFY(rig.manager.addCamera(nsVideoLM::CameraType::Main, virtualDocumentCamera(), virtualMicrophone(44.1f)));
    QVERIFY(first.isNull());
    QVERIFY(rig.manager.mainCamera());
    QCOMPARE(rig.manager.mainCamera()->micCfg().sampleRate, 44.1f);
    QVERIFY(!rig.manager.isMainCameraPresent(virtualDocumentCamera(), virtualMicrophone()));
    rig.manager.startCapture(documentKey(), true, 0);
    QTRY_VERIFY(rig.manager.mainCamera()->isStarted());
}

void TestCameraManager::mainAndInsetConflicts()
{
    Rig rig;

    // The inset's camera requested as main camera: the inset goes first.
    QVERIFY(rig.startPip(virtualSecondCamera()));
    QVERIFY(rig.manager.findPipCamera(secondKey()));
    QTest::ignoreMessage(QtDebugMsg, "pip present -> release it.");
    QVERIFY(rig.startMain(virtualSecondCamera()));
    QVERIFY(!rig.manager.findPipCamera(secondKey()));
    QCOMPARE(rig.manager.mainCamera()->cameraKey(), secondKey());

    // The main camera cannot be an inset as well.
    QVERIFY(!rig.manager.addCamera(nsVideoLM::CameraType::Pip, virtualSecondCamera()));
    QVERIFY(!rig.manager.findPipCamera(secondKey()));
    QCOMPARE(rig.manager.mainCamera()->cameraKey(), secondKey());

    // The same inset twice is refused; a new resolution replaces it.
    QVERIFY(rig.startPip(virtualDocumentCamera()));
    QPointer<CameraHolderBase> inset = rig.manager.findPipCamera(documentKey());
    QVERIFY(inset);
    QVERIFY(!rig.manager.addCamera(nsVideoLM::CameraType::Pip, virtualDocumentCamera()));
    QCOMPARE(rig.manager.findPipCamera(documentKey()), inset.data());
    QVERIFY(rig.manager.addCamera(nsVideoLM::CameraType::Pip, virtualDocumentCamera(QSize(1280, 720))));
    QVERIFY(inset.isNull());
    QCOMPARE(rig.manager.findPipCamera(documentKey())->cameraCfg().resolution, QSize(1280, 720));
    QCOMPARE(rig.transforms->pipResolution(), QSize(1280, 720));

    // Unknown keys and types change nothing.
    rig.manager.startCapture(QStringLiteral("nobody_nothing"), true, 0);
    QVERIFY(!rig.manager.addCamera(nsVideoLM::CameraType(7), virtualDocumentCamera()));
}

void TestCameraManager::commandsReachTheRightHolder()
{
    Rig rig;
    QVERIFY(rig.startMain(virtualDocumentCamera()));
    QVERIFY(rig.startPip(virtualSecondCamera()));
    auto* inset = static_cast<CameraHolderPip*>(rig.manager.findPipCamera(secondKey()));
    QVERIFY(inset);
    VideoFrameProcessing* mainProcessor = rig.manager.videoProcessingMainCamera();
    QCOMPARE(mainProcessor, rig.manager.mainCamera()->frameProcessor());

    // The picture commands name a camera but always mean the main one.
    emit rig.engine.setNegativeCamera(secondKey(), true);
    emit rig.engine.setBlackAndWhiteCamera(secondKey(), true);
    QVERIFY(mainProcessor->viewState().negative);
    QVERIFY(mainProcessor->viewState().blackAndWhite);
    QVERIFY(!inset->frameProcessor()->viewState().negative);
    emit rig.engine.setFreezeCamera(documentKey(), true);
    QCOMPARE(mainProcessor->viewState().freezeMode, 1);
    emit rig.engine.splitScreen(documentKey(), true);
    QCOMPARE(mainProcessor->viewState().freezeMode, 2);
    emit rig.engine.splitScreen(documentKey(), false);
    QCOMPARE(mainProcessor->viewState().freezeMode, 0);

    QSignalSpy configuring(&rig.manager, &CameraManager::pipConfiguration);
    emit rig.engine.beginPipTransform(secondKey());
    QVERIFY(inset->isTransformMode());
    emit rig.engine.endPipTransform(secondKey());
    QVERIFY(!inset->isTransformMode());
    QCOMPARE(configuring.count(), 2);
    QCOMPARE(configuring.at(0).first().toBool(), true);
    QCOMPARE(configuring.at(1).first().toBool(), false);

    nsVideoLM::PipGeometry geometry;
    geometry.position = nsVideoLM::PipGeometry::BottomRight;
    geometry.showOnTop = false;
    emit rig.engine.setPipGeometry(secondKey(), geometry);
    QCOMPARE(inset->drawPosition(), QPointF(800 - 240, 600 - 180));
    QCOMPARE(rig.manager.cameraGeometry(secondKey()), geometry);
    QVERIFY(!rig.manager.drawAnnotationsOverPip());

    emit rig.engine.releasePipCamera(secondKey());
    QVERIFY(!rig.manager.findPipCamera(secondKey()));
    QVERIFY(rig.manager.drawAnnotationsOverPip());
    QCOMPARE(rig.manager.cameraGeometry(secondKey()), nsVideoLM::PipGeometry());
}

void TestCameraManager::viewStateCarriesOverToReplacement()
{
    Rig rig;
    QVERIFY(rig.startMain(virtualDocumentCamera()));
    rig.manager.setNegativeCamera(documentKey(), true);
    rig.manager.setFreezeCamera(documentKey(), true);
    rig.transforms->setZoom(2.0);
    rig.transforms->setMirror(true);
    const nsVideoLM::CameraViewState state = rig.manager.stateMainCamera();
    QVERIFY(state.negative);
    QCOMPARE(state.freezeMode, 1);
    QCOMPARE(state.zoom, 2.0);
    QVERIFY(state.mirror);

    QVERIFY(rig.startMain(virtualSecondCamera(QSize(1280, 720))));
    QVERIFY(!rig.manager.mainCamera()->frameProcessor()->viewState().negative);
    rig.manager.setStateMainCamera(state);
    const nsVideoLM::CameraViewState carried = rig.manager.stateMainCamera();
    QVERIFY(carried.negative);
    QCOMPARE(carried.freezeMode, 1);
    QCOMPARE(carried.zoom, 2.0);
    QVERIFY(carried.mirror);
    QCOMPARE(rig.transforms->cameraResolution(), QSize(1280, 720));
}

void TestCameraManager::deviceStatusEndsOnlyTheCamera_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("ends");

    const QString camera = VirtualDevices::DocumentCameraName;
    const QString mic = VirtualDevices::MicrophoneName;
    QTest::newRow("running") << documentKey() << 0 << QString() << false;
    QTest::newRow("no id") << QString() << -3 << "Capture error code5" << false;
    QTest::newRow("inset camera") << secondKey() << -3 << "Capture error code5" << false;
    QTest::newRow("camera missing") << documentKey() << -1 << "Can't find camera " + camera << true;
    QTest::newRow("camera not opened") << documentKey() << -1 << "Error while get video device " + camera << true;
    QTest::newRow("camera input refused") << documentKey() << -5 << "Cant add input device " + camera << true;
    QTest::newRow("camera output refused") << documentKey() << -6 << "Cant set output for device " + camera << true;
    QTest::newRow("runtime failure") << documentKey() << -3 << "Capture error code19 for device " + camera << true;
    QTest::newRow("no session") << documentKey() << -7 << "Could not init session for capture video, camera name " + camera
                                << true;
    QTest::newRow("start failed") << documentKey() << -8 << "Start Video session error" << true;
    QTest::newRow("mic missing") << documentKey() << -1 << "Can't find mic " + mic << false;
    QTest::newRow("mic not opened") << documentKey() << -1 << "Error while get mic device " + mic << false;
    QTest::newRow("mic input refused") << documentKey() << -5 << "Cant add input device " + mic << false;
    QTest::newRow("mic output refused") << documentKey() << -6 << "Cant set output for device " + mic << false;
    QTest::newRow("sample rate") << documentKey() << -100
                                 << "Cant set sampleRate to 48000 for mic " + mic + ".  Audio may encoded with distortion."
                                 << false;
}

void TestCameraManager::deviceStatusEndsOnlyTheCamera()
{
    QFETCH(QString, id);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(bool, ends);

    Rig rig;
    QVERIFY(rig.manager.addCamera(nsVideoLM::CameraType::Main, virtualDocumentCamera(), virtualMicrophone()));
    QVERIFY(rig.manager.addCamera(nsVideoLM::CameraType::Pip, virtualSecondCamera()));
    QSignalSpy cleared(&rig.manager, &CameraManager::clearCameraConnections);
    rig.manager.videoDeviceStatus(id, code, message);
    QCOMPARE(cleared.count(), ends ? 1 : 0);
    QCOMPARE(rig.manager.mainCamera() == nullptr, ends);
}

void TestCameraManager::statusDuringSetUpIsHandledAfterIt()
{
    Rig rig;
    QSignalSpy statuses(&rig.gui, &GuiInterface::videoDeviceStatus);
    QSignalSpy cleared(&rig.manager, &CameraManager::clearCameraConnections);

    // The camera fails while the holder opens it; the holder survives its own set-up.
    VirtualDevices::Faults faults;
    faults.failOpen = true;
    VirtualDevices::setFaults(VirtualDevices::DocumentCameraId, faults);
    QVERIFY(rig.manager.addCamera(nsVideoLM::CameraType::Main, virtualDocumentCamera()));
    QVERIFY(rig.manager.mainCamera());
    QCOMPARE(cleared.count(), 0);
    QTRY_VERIFY(!rig.manager.mainCamera());
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(statuses.count(), 1);
    QCOMPARE(statuses.first().at(0).toString(), documentKey());
    QCOMPARE(statuses.first().at(1).toInt(), int(CameraWorkerBace::StatusNotFound));
    QCOMPARE(statuses.first().at(2).toString(), "Error while get video device " + VirtualDevices::DocumentCameraName);
    QTRY_VERIFY(rig.ticker.isTicking());

    // A status still on its way from a holder that has been replaced is dropped.
    QVERIFY(rig.manager.addCamera(nsVideoLM::CameraType::Main, virtualDocumentCamera()));
    testsupport::resetVirtualDevices();
    QVERIFY(rig.startMain(virtualDocumentCamera(), virtualMicrophone()));
    QTRY_VERIFY(rig.manager.mainCamera()->isStarted());
    QTest::qWait(20);
    QCOMPARE(cleared.count(), 1);
    QVERIFY(rig.manager.mainCamera());
    QVERIFY(!rig.ticker.isTicking());
}

void TestCameraManager::failuresWhileCapturing_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<VirtualDevices::Faults>("faults");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("cameraEnds");

    VirtualDevices::Faults vanish;
    vanish.vanishAfter = 5;
    VirtualDevices::Faults sampleRate;
    sampleRate.refuseSampleRate = true;
    QTest::newRow("camera unplugged") << VirtualDevices::DocumentCameraId << vanish << -3 << true;
    QTest::newRow("sample rate refused") << VirtualDevices::MicrophoneId << sampleRate << -100 << false;
    QTest::newRow("microphone unplugged") << VirtualDevices::MicrophoneId << vanish << -1 << false;
}

void TestCameraManager::failuresWhileCapturing()
{
    QFETCH(QString, device);
    QFETCH(VirtualDevices::Faults, faults);
    QFETCH(int, code);
    QFETCH(bool, cameraEnds);

    Rig rig;
    QSignalSpy statuses(&rig.gui, &GuiInterface::videoDeviceStatus);
    VirtualDevices::setFaults(device, faults);
    QVERIFY(rig.startMain(virtualDocumentCamera(), virtualMicrophone()));
    QSignalSpy redraws(rig.manager.mainCamera(), &CameraHolderBase::redrawScene);
    const auto reported = [&] {
        for (const QList<QVariant>& status : qAsConst(statuses)) {
            if (status.at(1).toInt() == code)
                return true;
        }
        return false;
    };
    QTRY_VERIFY(reported());
    if (cameraEnds) {
        QTRY_VERIFY(!rig.manager.mainCamera());
        QTRY_VERIFY(rig.ticker.isTicking());
        return;
    }
    // The camera goes on, without sound.
    const int before = redraws.count();
    QTRY_VERIFY(redraws.count() > before + 2);
    QVERIFY(rig.manager.mainCamera());
    QVERIFY(rig.manager.mainCamera()->isStarted());
    QVERIFY(!rig.ticker.isTicking());
    QVERIFY(!rig.ticker.isStartPending());
}

void TestCameraManager::unplugAndStartAgain()
{
    Rig rig;
    QSignalSpy cleared(&rig.manager, &CameraManager::clearCameraConnections);
    VirtualDevices::Faults vanish;
    vanish.vanishAfter = 2;
    for (int round = 1; round <= 50; ++round) {
        VirtualDevices::setFaults(VirtualDevices::DocumentCameraId, vanish);
        QVERIFY(rig.startMain(virtualDocumentCamera(), virtualMicrophone()));
        QVERIFY(!rig.ticker.isTicking());
        QTRY_COMPARE(cleared.count(), round);
        QVERIFY(!rig.manager.mainCamera());
        QVERIFY(rig.ticker.isStartPending() || rig.ticker.isTicking());
    }

    testsupport::resetVirtualDevices();
    QVERIFY(rig.startMain(virtualDocumentCamera(), virtualMicrophone()));
    QSignalSpy redraws(rig.manager.mainCamera(), &CameraHolderBase::redrawScene);
    QTRY_VERIFY(redraws.count() >= 3);
    QVERIFY(rig.manager.mainCamera()->isStarted());
    QVERIFY(!rig.ticker.isTicking());
}

LUMORA_TEST_MAIN(TestCameraManager)
#include "tst_cameramanager.moc"
