/*
 * Tests the camera manager through a Rig that wires it to a transform manager, audio container,
 * engine and GUI interfaces, with a placeholder ticker that restarts whenever the manager emits
 * clearCameraConnections. Each test builds its own Rig, adds main or inset cameras against virtual
 * devices, and checks which holders exist, the resolutions reported to the transforms, the signals
 * sent to the GUI and the picture state. Faults set through VirtualDevices make devices fail to
 * open, vanish mid-capture or refuse a sample rate. cleanup resets those faults after every test,
 * and initTestCase turns on the debug output that some tests expect through ignoreMessage.
 */
#include "camera/cameraholdermain.h"
#include "camera/cameraholderpip.h"
#include "camera/cameramanager.h"
#include "camera/fakecamera.h"
#include "camera/transformmanager.h"
#include "camera/videoframeprocessing.h"
#include "capture/audiodatacontainer.h"
#include "capture/virtualdevices.h"
#include "core/engineinterface.h"
#include "core/guiinterface.h"

#include "support/testmain.h"
#include "support/virtualcamerafixtures.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>

// Registering the type lets Faults serve as a QTest data column, which addColumn and QFETCH
// require.
Q_DECLARE_METATYPE(VirtualDevices::Faults)

using nsVideoLM::DeviceKind;
using nsVideoLM::DeviceStatus;

namespace {

using testsupport::virtualDocumentCamera;
using testsupport::virtualMicrophone;
using testsupport::virtualSecondCamera;

// Built the same way the manager builds keys, so signal payloads and lookups compare equal to it.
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
    // The transforms are shared with the manager through setTransformManager, so the test reads
    // cameraResolution and pipResolution from the same object the manager updates.
    QSharedPointer<TransformManager> transforms = QSharedPointer<TransformManager>::create();
    QSharedPointer<audioDataContainer> audio = QSharedPointer<audioDataContainer>::create();
    EngineInterface engine;
    GuiInterface gui;
    CameraManager manager;
    FakeCamera ticker;

    Rig()
    {
        // The 800 x 600 view size is what the inset corner position expected in
        // commandsReachTheRightHolder is computed from.
        transforms->setViewSize(QSize(800, 600));
        transforms->setAnnotationWorldSize(QSize(4000, 3000));
        manager.setAudioDataContainer(audio);
        manager.setEngineIterface(&engine);
        manager.setGuiInterface(&gui);
        manager.setTransformManager(transforms);
        // Releasing the main camera and then starting the ticker with no delay is why tests can
        // expect mainCamera() to be null, and the ticker pending or ticking, once
        // clearCameraConnections has fired.
        QObject::connect(&manager, &CameraManager::clearCameraConnections, &manager, [this] {
            manager.releaseMainCamera();
            ticker.delayedStart(0);
        });
    }

    // Returns false and starts nothing when addCamera refuses the request. The ticker is stopped
    // before capture starts, so the placeholder does not tick over a running main camera.
    bool startMain(const nsVideoLM::CameraCfg& camera, const nsVideoLM::MicCfg& mic = nsVideoLM::MicCfg())
    {
        if (!manager.addCamera(nsVideoLM::CameraType::Main, camera, mic))
            return false;
        ticker.stop();
        manager.startCapture(nsVideoLM::cameraCfgKey(camera), true, 0);
        return true;
    }

    // The ticker is left alone here, because only the end of the main camera hands over to the
    // placeholder.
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
    void cameraOpensAtAnOfferedSize_data();
    void cameraOpensAtAnOfferedSize();
    void deviceStatusEndsOnlyTheCamera_data();
    void deviceStatusEndsOnlyTheCamera();
    void statusDuringSetUpIsHandledAfterIt();
    void failuresWhileCapturing_data();
    void failuresWhileCapturing();
    void unplugAndStartAgain();
};

void TestCameraManager::initTestCase()
{
    // some checks below read the camera library's debug output, which is off by default
    QLoggingCategory::setFilterRules(QStringLiteral("lumora.camera.debug=true"));
    // Every test below opens only the virtual devices, whose behaviour can be changed with
    // setFaults.
    testsupport::useVirtualDevices();
}

void TestCameraManager::cleanup()
{
    // Without this reset, faults set by one test would still apply to the devices opened by the
    // next.
    testsupport::resetVirtualDevices();
}

void TestCameraManager::mainCameraStartsAndDraws()
{
    Rig rig;
    QSignalSpy started(&rig.manager, &CameraManager::mainCameraStarted);
    QSignalSpy announced(&rig.gui, &GuiInterface::mainCameraStarted);
    QVERIFY(rig.startMain(virtualDocumentCamera()));
    // The resolution reaches the transforms as soon as startMain returns, while the holder only
    // reports started later.
    QCOMPARE(rig.transforms->cameraResolution(), QSize(640, 480));
    QVERIFY(!rig.manager.mainCamera()->isStarted());

    // The spy is created only here, because the holder does not exist before addCamera.
    QSignalSpy redraws(rig.manager.mainCamera(), &CameraHolderBase::redrawScene);
    QVERIFY(started.wait(3000));
    // Requiring three redraws shows that frames keep arriving, not just that one frame was drawn.
    QTRY_VERIFY(redraws.count() >= 3);
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.first().first().toString(), documentKey());
    QCOMPARE(announced.count(), 1);
    QCOMPARE(rig.manager.lastMainCameraFrame().size(), QSize(640, 480));
    QCOMPARE(rig.manager.mianCameraResolution(), QSize(640, 480));

    // The 4:3 picture fills the 4:3 frame: its centre is the camera's, not the background.
    QImage frame(800, 600, QImage::Format_ARGB32_Premultiplied);
    // Magenta marks every pixel the camera leaves untouched, so the centre check tells a drawn
    // picture from the background.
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
    // QPointer becomes null once the holder is deleted, which is how the test detects that the
    // holder was replaced.
    QPointer<CameraHolderMain> first = rig.manager.mainCamera();
    QTRY_VERIFY(first->isStarted());
    QVERIFY(rig.manager.isMainCameraPresent(virtualDocumentCamera(), virtualMicrophone()));
    // An empty camera and microphone configuration also counts as present while a main camera
    // runs.
    QVERIFY(rig.manager.isMainCameraPresent(nsVideoLM::CameraCfg(), nsVideoLM::MicCfg()));

    // This message only appears because initTestCase enabled the camera debug category.
    QTest::ignoreMessage(QtDebugMsg, "camera and mic is the sames. Ignore");
    QVERIFY(!rig.manager.addCamera(nsVideoLM::CameraType::Main, virtualDocumentCamera(), virtualMicrophone()));
    QCOMPARE(rig.manager.mainCamera(), first.data());
    QVERIFY(first->isStarted());

    // Only the microphone changed: a new holder opens the devices again.
    QVERIFY(rig.manager.addCamera(nsVideoLM::CameraType::Main, virtualDocumentCamera(), virtualMicrophone(44.1f)));
    // A change of sample rate alone is enough to delete the old holder and build a new one.
    QVERIFY(first.isNull());
    QVERIFY(rig.manager.mainCamera());
    QCOMPARE(rig.manager.mainCamera()->micCfg().sampleRate, 44.1f);
    QVERIFY(!rig.manager.isMainCameraPresent(virtualDocumentCamera(), virtualMicrophone()));
    // addCamera only builds the holder, so capture has to be started explicitly, as startMain
    // would do.
    rig.manager.startCapture(documentKey(), true, 0);
    QTRY_VERIFY(rig.manager.mainCamera()->isStarted());
}

void TestCameraManager::mainAndInsetConflicts()
{
    Rig rig;

    // The inset's camera requested as main camera: the inset goes first.
    QVERIFY(rig.startPip(virtualSecondCamera()));
    // findPipCamera looks an inset up by camera key and gives null when there is none.
    QVERIFY(rig.manager.findPipCamera(secondKey()));
    QTest::ignoreMessage(QtDebugMsg, "pip present -> release it.");
    // Asking for the inset's camera as main camera releases the inset first, and the manager logs
    // that.
    QVERIFY(rig.startMain(virtualSecondCamera()));
    QVERIFY(!rig.manager.findPipCamera(secondKey()));
    QCOMPARE(rig.manager.mainCamera()->cameraKey(), secondKey());

    // The main camera cannot be an inset as well.
    QVERIFY(!rig.manager.addCamera(nsVideoLM::CameraType::Pip, virtualSecondCamera()));
    // The refused request left no inset behind for the main camera's key.
    QVERIFY(!rig.manager.findPipCamera(secondKey()));
    QCOMPARE(rig.manager.mainCamera()->cameraKey(), secondKey());

    // The same inset twice is refused; a new resolution replaces it.
    QVERIFY(rig.startPip(virtualDocumentCamera()));
    QPointer<CameraHolderBase> inset = rig.manager.findPipCamera(documentKey());
    QVERIFY(inset);
    // An identical inset request is refused, and the pointer comparison shows the holder was kept
    // rather than rebuilt.
    QVERIFY(!rig.manager.addCamera(nsVideoLM::CameraType::Pip, virtualDocumentCamera()));
    QCOMPARE(rig.manager.findPipCamera(documentKey()), inset.data());
    // A different resolution for the same camera deletes the old inset holder and sends the new
    // size to the transforms.
    QVERIFY(rig.manager.addCamera(nsVideoLM::CameraType::Pip, virtualDocumentCamera(QSize(1280, 720))));
    QVERIFY(inset.isNull());
    QCOMPARE(rig.manager.findPipCamera(documentKey())->cameraCfg().resolution, QSize(1280, 720));
    QCOMPARE(rig.transforms->pipResolution(), QSize(1280, 720));

    // Unknown keys and types change nothing.
    rig.manager.startCapture(QStringLiteral("nobody_nothing"), true, 0);
    // An out-of-range type value is refused without touching any holder.
    QVERIFY(!rig.manager.addCamera(nsVideoLM::CameraType(7), virtualDocumentCamera()));
}

void TestCameraManager::commandsReachTheRightHolder()
{
    Rig rig;
    QVERIFY(rig.startMain(virtualDocumentCamera()));
    QVERIFY(rig.startPip(virtualSecondCamera()));
    // findPipCamera gives the base type, and the cast reaches inset-only members such as
    // isTransformMode and drawPosition.
    auto* inset = static_cast<CameraHolderPip*>(rig.manager.findPipCamera(secondKey()));
    QVERIFY(inset);
    // The manager hands out the main holder's own processor, so the changes checked below are the
    // ones that holder draws with.
    VideoFrameProcessing* mainProcessor = rig.manager.videoProcessingMainCamera();
    QCOMPARE(mainProcessor, rig.manager.mainCamera()->frameProcessor());

    // The picture commands name a camera but always mean the main one.
    emit rig.engine.setNegativeCamera(secondKey(), true);
    // The engine's signals reach the manager only through the connections made when Rig called
    // setEngineIterface.
    emit rig.engine.setBlackAndWhiteCamera(secondKey(), true);
    QVERIFY(mainProcessor->viewState().negative);
    QVERIFY(mainProcessor->viewState().blackAndWhite);
    QVERIFY(!inset->frameProcessor()->viewState().negative);
    emit rig.engine.setFreezeCamera(documentKey(), true);
    // freezeMode holds 1 for a plain freeze and 2 for split screen, and turning split screen off
    // brings it back to 0, not to 1.
    QCOMPARE(mainProcessor->viewState().freezeMode, 1);
    emit rig.engine.splitScreen(documentKey(), true);
    QCOMPARE(mainProcessor->viewState().freezeMode, 2);
    emit rig.engine.splitScreen(documentKey(), false);
    QCOMPARE(mainProcessor->viewState().freezeMode, 0);

    // The configuring signal carries true when an inset transform begins and false when it ends,
    // one emission each.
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
    // BottomRight puts the inset's corner 240 x 180 short of the view's 800 x 600 corner, at (560,
    // 420).
    QCOMPARE(inset->drawPosition(), QPointF(800 - 240, 600 - 180));
    QCOMPARE(rig.manager.cameraGeometry(secondKey()), geometry);
    // With showOnTop false, the annotations are no longer drawn over the inset.
    QVERIFY(!rig.manager.drawAnnotationsOverPip());

    emit rig.engine.releasePipCamera(secondKey());
    QVERIFY(!rig.manager.findPipCamera(secondKey()));
    QVERIFY(rig.manager.drawAnnotationsOverPip());
    // Once the inset is released, its key answers with a default geometry.
    QCOMPARE(rig.manager.cameraGeometry(secondKey()), nsVideoLM::PipGeometry());
}

void TestCameraManager::viewStateCarriesOverToReplacement()
{
    Rig rig;
    QVERIFY(rig.startMain(virtualDocumentCamera()));
    rig.manager.setNegativeCamera(documentKey(), true);
    rig.manager.setFreezeCamera(documentKey(), true);
    // Zoom and mirror live in the transforms, yet stateMainCamera reports them together with the
    // processor's flags.
    rig.transforms->setZoom(2.0);
    rig.transforms->setMirror(true);
    const nsVideoLM::CameraViewState state = rig.manager.stateMainCamera();
    QVERIFY(state.negative);
    QCOMPARE(state.freezeMode, 1);
    QCOMPARE(state.zoom, 2.0);
    QVERIFY(state.mirror);

    // The replacement holder starts with a fresh processor, as the unset negative flag on the next
    // line shows.
    QVERIFY(rig.startMain(virtualSecondCamera(QSize(1280, 720))));
    QVERIFY(!rig.manager.mainCamera()->frameProcessor()->viewState().negative);
    // The state is carried over only when the caller reapplies it.
    rig.manager.setStateMainCamera(state);
    const nsVideoLM::CameraViewState carried = rig.manager.stateMainCamera();
    QVERIFY(carried.negative);
    QCOMPARE(carried.freezeMode, 1);
    QCOMPARE(carried.zoom, 2.0);
    QVERIFY(carried.mirror);
    QCOMPARE(rig.transforms->cameraResolution(), QSize(1280, 720));
}

void TestCameraManager::cameraOpensAtAnOfferedSize_data()
{
    QTest::addColumn<QSize>("configured");
    QTest::addColumn<QSize>("opened");
    // Each row gives the requested size and the size the camera must open at: offered and
    // renderable sizes are kept, a size far too large drops to the nearest offered one, and a
    // missing or negative size falls back to 1920 x 1080.
    QTest::newRow("offered") << QSize(1280, 720) << QSize(1280, 720);
    QTest::newRow("any size a virtual camera can render") << QSize(1000, 700) << QSize(1000, 700);
    QTest::newRow("far too large: the nearest offered") << QSize(20000, 20000) << QSize(3840, 2160);
    QTest::newRow("missing: full HD") << QSize(-1, -1) << QSize(1920, 1080);
    QTest::newRow("negative: full HD") << QSize(-640, 480) << QSize(1920, 1080);
}

void TestCameraManager::cameraOpensAtAnOfferedSize()
{
    QFETCH(QSize, configured);
    QFETCH(QSize, opened);

    Rig rig;
    QSignalSpy statuses(&rig.gui, &GuiInterface::videoDeviceStatus);
    const nsVideoLM::CameraCfg request = virtualDocumentCamera(configured);
    QVERIFY(rig.startMain(request));
    QCOMPARE(rig.manager.mainCamera()->cameraCfg().resolution, opened);
    QCOMPARE(rig.manager.mianCameraResolution(), opened);
    QCOMPARE(rig.transforms->cameraResolution(), opened);
    QTRY_COMPARE(rig.manager.lastMainCameraFrame().size(), opened);
    // Every status sent to the GUI while the camera opened must be Running, so fitting the size
    // never counts as an error.
    for (const QList<QVariant>& status : qAsConst(statuses))
        QCOMPARE(status.at(2).value<DeviceStatus>(), DeviceStatus::Running);

    // The same request again is the camera that runs.
    QVERIFY(rig.manager.isMainCameraPresent(request, nsVideoLM::MicCfg()));
    // In the too-large row the holder's size is 3840 x 2160, yet the original 20000 x 20000
    // request still matches it and is refused.
    QVERIFY(!rig.manager.addCamera(nsVideoLM::CameraType::Main, request));

    // An inset camera is sized the same way.
    QVERIFY(rig.startPip(virtualSecondCamera(configured)));
    QCOMPARE(rig.manager.findPipCamera(secondKey())->cameraCfg().resolution, opened);
    QCOMPARE(rig.transforms->pipResolution(), opened);
}

void TestCameraManager::deviceStatusEndsOnlyTheCamera_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<DeviceKind>("kind");
    QTest::addColumn<DeviceStatus>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("ends");

    // A webcam whose camera and microphone have one name: the texts alone cannot tell them apart.
    const QString shared = QStringLiteral("USB Webcam");
    const DeviceKind camera = DeviceKind::Camera;
    const DeviceKind mic = DeviceKind::Microphone;
    // Only failures of the main camera's own video device end it, while running, empty-id and
    // inset-key statuses leave it alone.
    QTest::newRow("running") << documentKey() << camera << DeviceStatus::Running << QString() << false;
    QTest::newRow("no id") << QString() << camera << DeviceStatus::RuntimeError << "Capture error code5" << false;
    QTest::newRow("inset camera") << secondKey() << camera << DeviceStatus::RuntimeError << "Capture error code5"
                                  << false;
    QTest::newRow("camera missing") << documentKey() << camera << DeviceStatus::NotFound << "Can't find camera " + shared
                                    << true;
    QTest::newRow("camera input refused") << documentKey() << camera << DeviceStatus::InputRefused
                                          << "Cant add input device " + shared << true;
    QTest::newRow("camera output refused") << documentKey() << camera << DeviceStatus::OutputRefused
                                           << "Cant set output for device " + shared << true;
    QTest::newRow("runtime failure") << documentKey() << camera << DeviceStatus::RuntimeError
                                     << "Capture error code19 for device " + shared << true;
    QTest::newRow("no session") << documentKey() << camera << DeviceStatus::NoSession
                                << "Could not init session for capture video, camera name " + shared << true;
    QTest::newRow("start failed") << documentKey() << camera << DeviceStatus::StartFailed << "Start Video session error"
                                  << true;
    // The microphone rows carry the same key and the same texts, so only the kind column can keep
    // them from ending the camera.
    QTest::newRow("mic missing") << documentKey() << mic << DeviceStatus::NotFound << "Can't find mic " + shared
                                 << false;
    QTest::newRow("mic input refused, same text as the camera's") << documentKey() << mic << DeviceStatus::InputRefused
                                                                   << "Cant add input device " + shared << false;
    QTest::newRow("mic output refused, same text as the camera's")
        << documentKey() << mic << DeviceStatus::OutputRefused << "Cant set output for device " + shared << false;
    QTest::newRow("sample rate") << documentKey() << mic << DeviceStatus::SampleRateWarning
                                 << "Cant set sampleRate to 48000 for mic " + shared
                                        + ".  Audio may encoded with distortion."
                                 << false;
}

void TestCameraManager::deviceStatusEndsOnlyTheCamera()
{
    QFETCH(QString, id);
    QFETCH(DeviceKind, kind);
    QFETCH(DeviceStatus, code);
    QFETCH(QString, message);
    QFETCH(bool, ends);

    Rig rig;
    // The holders are added without starting capture, and the status is delivered by calling
    // videoDeviceStatus directly.
    QVERIFY(rig.manager.addCamera(nsVideoLM::CameraType::Main, virtualDocumentCamera(), virtualMicrophone()));
    QVERIFY(rig.manager.addCamera(nsVideoLM::CameraType::Pip, virtualSecondCamera()));
    QSignalSpy cleared(&rig.manager, &CameraManager::clearCameraConnections);
    rig.manager.videoDeviceStatus(id, kind, code, message);
    QCOMPARE(cleared.count(), ends ? 1 : 0);
    // The main camera is gone exactly when the clear signal fired, because the Rig's handler
    // released it.
    QCOMPARE(rig.manager.mainCamera() == nullptr, ends);
}

void TestCameraManager::statusDuringSetUpIsHandledAfterIt()
{
    Rig rig;
    QSignalSpy statuses(&rig.gui, &GuiInterface::videoDeviceStatus);
    QSignalSpy cleared(&rig.manager, &CameraManager::clearCameraConnections);

    // The camera fails while the holder opens it; the holder survives its own set-up.
    VirtualDevices::Faults faults;
    // failOpen makes the document camera fail while its holder opens it.
    faults.failOpen = true;
    VirtualDevices::setFaults(VirtualDevices::DocumentCameraId, faults);
    // addCamera still succeeds and the holder exists on return, because the failure is only
    // handled after set-up.
    QVERIFY(rig.manager.addCamera(nsVideoLM::CameraType::Main, virtualDocumentCamera()));
    QVERIFY(rig.manager.mainCamera());
    QCOMPARE(cleared.count(), 0);
    QTRY_VERIFY(!rig.manager.mainCamera());
    QCOMPARE(cleared.count(), 1);
    // Exactly one status reaches the GUI: NotFound for the camera, with the virtual device's name
    // in the text.
    QCOMPARE(statuses.count(), 1);
    QCOMPARE(statuses.first().at(0).toString(), documentKey());
    QCOMPARE(statuses.first().at(1).value<DeviceKind>(), DeviceKind::Camera);
    QCOMPARE(statuses.first().at(2).value<DeviceStatus>(), DeviceStatus::NotFound);
    QCOMPARE(statuses.first().at(3).toString(), "Error while get video device " + VirtualDevices::DocumentCameraName);
    // The Rig's handler started the ticker with no delay, and QTRY waits for that start to happen.
    QTRY_VERIFY(rig.ticker.isTicking());

    // A status still on its way from a holder that has been replaced is dropped.
    QVERIFY(rig.manager.addCamera(nsVideoLM::CameraType::Main, virtualDocumentCamera()));
    testsupport::resetVirtualDevices();
    // A new microphone replaces the failing holder before its status is handled.
    QVERIFY(rig.startMain(virtualDocumentCamera(), virtualMicrophone()));
    QTRY_VERIFY(rig.manager.mainCamera()->isStarted());
    // The wait lets the stale status arrive, and the clear count staying at 1 shows it was
    // dropped.
    QTest::qWait(20);
    QCOMPARE(cleared.count(), 1);
    QVERIFY(rig.manager.mainCamera());
    QVERIFY(!rig.ticker.isTicking());
}

void TestCameraManager::failuresWhileCapturing_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<VirtualDevices::Faults>("faults");
    QTest::addColumn<DeviceKind>("kind");
    QTest::addColumn<DeviceStatus>("code");
    QTest::addColumn<bool>("cameraEnds");

    VirtualDevices::Faults vanish;
    // The same vanish fault on either device ends the capture only when it hits the camera.
    vanish.vanishAfter = 5;
    VirtualDevices::Faults sampleRate;
    sampleRate.refuseSampleRate = true;
    QTest::newRow("camera unplugged") << VirtualDevices::DocumentCameraId << vanish << DeviceKind::Camera
                                      << DeviceStatus::RuntimeError << true;
    QTest::newRow("sample rate refused") << VirtualDevices::MicrophoneId << sampleRate << DeviceKind::Microphone
                                         << DeviceStatus::SampleRateWarning << false;
    QTest::newRow("microphone unplugged") << VirtualDevices::MicrophoneId << vanish << DeviceKind::Microphone
                                          << DeviceStatus::NotFound << false;
}

void TestCameraManager::failuresWhileCapturing()
{
    QFETCH(QString, device);
    QFETCH(VirtualDevices::Faults, faults);
    QFETCH(DeviceKind, kind);
    QFETCH(DeviceStatus, code);
    QFETCH(bool, cameraEnds);

    Rig rig;
    QSignalSpy statuses(&rig.gui, &GuiInterface::videoDeviceStatus);
    VirtualDevices::setFaults(device, faults);
    QVERIFY(rig.startMain(virtualDocumentCamera(), virtualMicrophone()));
    QSignalSpy redraws(rig.manager.mainCamera(), &CameraHolderBase::redrawScene);
    // Scans every status received so far, since Running reports may come before the awaited kind
    // and code.
    const auto reported = [&] {
        for (const QList<QVariant>& status : qAsConst(statuses)) {
            if (status.at(1).value<DeviceKind>() == kind && status.at(2).value<DeviceStatus>() == code)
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
    // At least three more redraws after the report show that frames keep coming.
    QTRY_VERIFY(redraws.count() > before + 2);
    QVERIFY(rig.manager.mainCamera());
    QVERIFY(rig.manager.mainCamera()->isStarted());
    QVERIFY(!rig.ticker.isTicking());
    // Neither a running ticker nor a pending start may exist while the camera goes on.
    QVERIFY(!rig.ticker.isStartPending());
}

void TestCameraManager::unplugAndStartAgain()
{
    Rig rig;
    QSignalSpy cleared(&rig.manager, &CameraManager::clearCameraConnections);
    VirtualDevices::Faults vanish;
    vanish.vanishAfter = 2;
    // Fifty unplug and restart rounds check that every round ends the camera exactly once.
    for (int round = 1; round <= 50; ++round) {
        VirtualDevices::setFaults(VirtualDevices::DocumentCameraId, vanish);
        QVERIFY(rig.startMain(virtualDocumentCamera(), virtualMicrophone()));
        // startMain stopped the ticker that the previous round's clear had started.
        QVERIFY(!rig.ticker.isTicking());
        QTRY_COMPARE(cleared.count(), round);
        QVERIFY(!rig.manager.mainCamera());
        // The ticker was started with no delay, so it may still be pending when this check runs.
        QVERIFY(rig.ticker.isStartPending() || rig.ticker.isTicking());
    }

    testsupport::resetVirtualDevices();
    // After fifty failures, a clean start still delivers frames and keeps the placeholder stopped.
    QVERIFY(rig.startMain(virtualDocumentCamera(), virtualMicrophone()));
    QSignalSpy redraws(rig.manager.mainCamera(), &CameraHolderBase::redrawScene);
    QTRY_VERIFY(redraws.count() >= 3);
    QVERIFY(rig.manager.mainCamera()->isStarted());
    QVERIFY(!rig.ticker.isTicking());
}

LUMORA_TEST_MAIN(TestCameraManager)
#include "tst_cameramanager.moc"
