/*
 * Tests how the hub answers camera, microphone, recording and device-list requests that arrive as
 * client signals, using virtual devices in place of real hardware. init builds a fresh HubRig for
 * every test and cleanup destroys it before resetting the virtual devices, so no camera, recording
 * or audio choice carries over between tests. Most tests emit a client signal and then read the
 * outcome from QSignalSpy objects on the GUI server, the camera manager or the record helper, or
 * from the hub's stored options. The static helpers recordSizeFor, applyAutomaticAudio and
 * audioCodecParamText are checked directly from data tables. The inset test checks that the inset
 * keeps the same place, as a fraction of the camera picture, in the live view, a snapshot and a
 * recorded frame.
 */
#include "camera/cameramanager.h"
#include "camera/fakecamera.h"
#include "capture/virtualdevices.h"
#include "core/cameracfg.h"
#include "core/pipgeometry.h"
#include "engine/annotguiproxyacceptor.h"
#include "engine/drawenginescene.h"
#include "engine/presentermanager.h"
#include "recording/encodehelper.h"
#include "recording/recordhelper.h"

#include "support/hubfixtures.h"
#include "support/testmain.h"
#include "support/virtualcamerafixtures.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

#include <cmath>

namespace {

using testsupport::HubRig;
using testsupport::virtualDocumentCamera;
using testsupport::virtualMicrophone;
using testsupport::virtualSecondCamera;

// Builds an audio parameter set field by field; it serves both for requests and for expected
// values that QCOMPARE checks as a whole.
record::audioCodecParam audioParam(float kHz, int bitRate, int stereo, bool legacy)
{
    record::audioCodecParam param;
    param.sampleRate = kHz;
    param.bitRate = bitRate;
    param.stereo = stereo;
    param.legacy = legacy;
    return param;
}

// A recording request with fixed audio choices, so that the automatic choice is not made.
record::RecordOptions fixedAudio()
{
    record::RecordOptions options;
    // Any id other than -1 keeps the choice fixed; automaticAudioChoiceTakesTheLastParameters sets
    // -1 to ask for the automatic choice.
    options.audioCodecId = 86018;  // AAC
    options.audio = audioParam(44.1f, 128, 1, false);
    return options;
}

// A 16:9 main camera and a 4:3 inset camera at 0.4 of the picture's width.
const QSize MainCameraSize(1280, 720);
const QSize InsetCameraSize(640, 480);
// Passed both as the inset's geometry size and to insetOutOfCorner, so the placed inset and the
// expected inset agree.
constexpr double InsetFraction = 0.4;

// The inset's rectangle in fractions of the picture's, so that frames of other sizes compare.
QRectF relativeTo(const QRect& inset, const QRect& picture)
{
    // Subtracts the picture's origin and divides by its size. For example, picture (0, 75, 800,
    // 450) and inset (480, 255, 320, 240) give (0.6, 0.4, 0.4, 0.533).
    return QRectF(double(inset.x() - picture.x()) / picture.width(), double(inset.y() - picture.y()) / picture.height(),
                  double(inset.width()) / picture.width(), double(inset.height()) / picture.height());
}

bool nearRect(const QRect& a, const QRect& b)
{
    // Each of the four edges may differ by at most one pixel. QRect's right() and bottom() are
    // inclusive, so (0, 75, 800, 450) and (1, 74, 800, 451) still match.
    return std::abs(a.left() - b.left()) <= 1 && std::abs(a.top() - b.top()) <= 1
        && std::abs(a.right() - b.right()) <= 1 && std::abs(a.bottom() - b.bottom()) <= 1;
}

QString insetOutOfCorner(const QImage& frame, int corner)
{
    // Fixes the inset fraction and the inset camera's size, so callers pass only the frame and the
    // corner. An empty result means the inset is in place; otherwise the text describes what is
    // wrong and becomes the failure message.
    return testsupport::insetOutOfCorner(frame, corner, InsetFraction, InsetCameraSize);
}

}  // namespace

// Each private slot is a Qt Test case, and each *_data slot supplies the rows for the slot of the
// same name.
class TestAcceptorCameras : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void mainCameraPictureReachesTheFrame();
    void unknownCameraIsReported();
    void sameCameraTwiceStartsOnce();
    void missingMicrophoneMeansNoAudio_data();
    void missingMicrophoneMeansNoAudio();
    void automaticAudioChoiceTakesTheLastParameters();
    void automaticAudioChoiceWithoutParameters();
    void releaseHandsBackToThePlaceholder();
    void recordSizes_data();
    void recordSizes();
    void recordRequestGetsSizeAndAudioChoice();
    void insetSitsInTheCornerOfThePicture_data();
    void insetSitsInTheCornerOfThePicture();
    void deviceAndCodecListsAreAnswered();
    void audioParameterText_data();
    void audioParameterText();

private:
    // Rebuilt by init for every test and reset by cleanup before the virtual devices are reset, in
    // that order.
    std::unique_ptr<HubRig> rig;
};

void TestAcceptorCameras::initTestCase()
{
    // Switches to virtual devices once for the whole run, before any rig is built.
    testsupport::useVirtualDevices();
}

void TestAcceptorCameras::init()
{
    // A fresh hub and client for every test, so no camera or recording is left over from the
    // previous one.
    rig = std::make_unique<HubRig>();
}

void TestAcceptorCameras::cleanup()
{
    rig.reset();
    testsupport::resetVirtualDevices();
}

// Before any camera is set, the fake camera that feeds the placeholder is waiting to start.
// Setting the main camera stops that wait without starting it ticking, and the presenter manager's
// video processing becomes the same object as the camera manager's main-camera processing.
void TestAcceptorCameras::mainCameraPictureReachesTheFrame()
{
    FakeCamera* ticker = rig->hub->fakeCamera();
    QVERIFY(ticker->isStartPending());
    emit rig->client.setMainCamera(virtualDocumentCamera(), nsVideoLM::MicCfg(), fixedAudio());
    QVERIFY(!ticker->isStartPending());
    QVERIFY(!ticker->isTicking());
    QVERIFY(rig->hub->presenterManager()->videoProcessing());
    QVERIFY(rig->hub->presenterManager()->videoProcessing() == rig->hub->cameraManager()->videoProcessingMainCamera());

    // The black placeholder frame gives way to the camera picture.
    QTRY_VERIFY_WITH_TIMEOUT(testsupport::fractionOf(rig->composeNow(), DrawEngineScene::FillBackgroundColor) < 0.1,
                             5000);
}

void TestAcceptorCameras::unknownCameraIsReported()
{
    // A real camera is set first so that there is a running camera to keep, and the spy is created
    // afterwards so that only the unknown camera's reports are counted.
    emit rig->client.setMainCamera(virtualDocumentCamera(), nsVideoLM::MicCfg(), fixedAudio());
    QSignalSpy status(&rig->guiServer, &GuiInterface::videoDeviceStatus);
    nsVideoLM::CameraCfg unknown = virtualDocumentCamera();
    unknown.devName = QStringLiteral("Ghost Cam");
    unknown.devUniqueID = QStringLiteral("no-such-camera");
    emit rig->client.setMainCamera(unknown, nsVideoLM::MicCfg(), fixedAudio());
    emit rig->client.setPipCamera(unknown);
    // One report for the main-camera request and one for the inset request. Each report carries
    // the device name, the device kind, the status and the message text, in that order.
    QCOMPARE(status.count(), 2);
    for (const QVariantList& report : status) {
        QCOMPARE(report.at(0).toString(), QStringLiteral("Ghost Cam"));
        QCOMPARE(report.at(1).value<nsVideoLM::DeviceKind>(), nsVideoLM::DeviceKind::Camera);
        QCOMPARE(report.at(2).value<nsVideoLM::DeviceStatus>(), AnnotGuiProxyAcceptor::CameraNotFoundStatus);
        QCOMPARE(report.at(3).toString(), QStringLiteral("Camera not found: Ghost Cam"));
    }
    // The running camera stays.
    QVERIFY(rig->hub->cameraManager()->isMainCameraPresent(virtualDocumentCamera(), rig->hub->micCfg()));
}

void TestAcceptorCameras::sameCameraTwiceStartsOnce()
{
    // Counts real starts of the main camera, independent of how many requests arrive.
    QSignalSpy started(rig->hub->cameraManager().data(), &CameraManager::mainCameraStarted);
    emit rig->client.setMainCamera(virtualDocumentCamera(), nsVideoLM::MicCfg(), fixedAudio());
    // Waits for the first start to happen.
    QTRY_COMPARE(started.count(), 1);
    emit rig->client.setMainCamera(virtualDocumentCamera(), nsVideoLM::MicCfg(), fixedAudio());
    // Lets the event loop run so that a delayed second start would be counted before the check.
    QTest::qWait(50);
    QCOMPARE(started.count(), 1);
}

void TestAcceptorCameras::missingMicrophoneMeansNoAudio_data()
{
    // Each row is one way of meaning "no microphone": an empty identifier, the identifier "None",
    // or a valid virtual microphone whose sample rate is -1.
    QTest::addColumn<QString>("micId");
    QTest::addColumn<float>("kHz");

    QTest::newRow("no identifier") << QString() << 48.0f;
    QTest::newRow("None") << QStringLiteral("None") << 48.0f;
    QTest::newRow("no sample rate") << QString(VirtualDevices::MicrophoneId) << -1.0f;
}

void TestAcceptorCameras::missingMicrophoneMeansNoAudio()
{
    QFETCH(QString, micId);
    QFETCH(float, kHz);
    nsVideoLM::MicCfg mic = virtualMicrophone(kHz);
    mic.devUniqueID = micId;
    // Audio is asked for with fixedAudio, yet the hub clears it because the microphone is missing.
    emit rig->client.setMainCamera(virtualDocumentCamera(), mic, fixedAudio());
    const record::audioCodecParam audio = rig->hub->recordOptions().audio;
    QCOMPARE(audio.sampleRate, 0.0f);
    QCOMPARE(audio.bitRate, -1);
    // The stereo value of 1 from fixedAudio survives while sampleRate and bitRate are cleared.
    QCOMPARE(audio.stereo, 1);  // the channel mode stays
    QVERIFY(AnnotGuiProxyAcceptor::audioCodecParamText(audio).isEmpty());
}

void TestAcceptorCameras::automaticAudioChoiceTakesTheLastParameters()
{
    // An audio codec id of -1 asks the hub to choose. It picks the first audio codec listed for
    // the request's video codec and the last parameter set that codec offers for the microphone.
    record::RecordOptions automatic;
    automatic.audioCodecId = -1;
    emit rig->client.setMainCamera(virtualDocumentCamera(), virtualMicrophone(), automatic);
    const record::RecordOptions chosen = rig->hub->recordOptions();
    const QList<record::InfoMedia> codecs = EncodeHelper::availableAudioCodecs(automatic.videoCodecId);
    QCOMPARE(chosen.audioCodecId, codecs.first().id);
    record::audioCodecParamList params;
    EncodeHelper::getAudioCodecParam(params, chosen.audioCodecId, VirtualDevices::MicrophoneId);
    // The parameter list depends on what the encoder library offers for this microphone. When it
    // is empty, no audio parameters are chosen and the bit rate stays -1.
    if (params.isEmpty()) {
        QCOMPARE(chosen.audio.bitRate, -1);
        return;
    }
    QCOMPARE(chosen.audio, params.last());
    // The chosen sample rate is also written back into the hub's microphone configuration.
    QCOMPARE(rig->hub->micCfg().sampleRate, params.last().sampleRate);
}

void TestAcceptorCameras::automaticAudioChoiceWithoutParameters()
{
    record::RecordOptions options = fixedAudio();
    nsVideoLM::MicCfg mic = virtualMicrophone(48.0f);
    // With an empty parameter list the codec id stays 86018, the audio parameters are cleared to
    // sample rate 0 and bit rate -1, and the microphone's 48 kHz is left as it was.
    AnnotGuiProxyAcceptor::applyAutomaticAudio(options, mic, 86018, {});
    QCOMPARE(options.audioCodecId, 86018);
    QCOMPARE(options.audio.sampleRate, 0.0f);
    QCOMPARE(options.audio.bitRate, -1);
    QCOMPARE(mic.sampleRate, 48.0f);
    QVERIFY(AnnotGuiProxyAcceptor::audioCodecParamText(options.audio).isEmpty());

    // Two sets that differ in rate, stereo and legacy, so that taking the last one is observable.
    const record::audioCodecParamList params{audioParam(44.1f, 64, 0, true), audioParam(48.0f, 64, 1, false)};
    AnnotGuiProxyAcceptor::applyAutomaticAudio(options, mic, 86018, params);
    QCOMPARE(options.audio, params.last());
    // The last set (48 kHz, 64, stereo, not legacy) is copied into the options. Its sample rate,
    // stereo flag and legacy flag are copied into the microphone.
    QCOMPARE(mic.sampleRate, 48.0f);
    QVERIFY(mic.stereo);
    QVERIFY(!mic.legacySampleRate);
}

// Releasing the main camera puts the fake camera's pending start back, removes the presenter's
// video processing, and leaves no main camera present, even when asked with empty configurations.
void TestAcceptorCameras::releaseHandsBackToThePlaceholder()
{
    emit rig->client.setMainCamera(virtualDocumentCamera(), nsVideoLM::MicCfg(), fixedAudio());
    QVERIFY(!rig->hub->fakeCamera()->isStartPending());
    emit rig->client.releaseMainCamera();
    QVERIFY(rig->hub->fakeCamera()->isStartPending());
    QVERIFY(!rig->hub->presenterManager()->videoProcessing());
    QVERIFY(!rig->hub->cameraManager()->isMainCameraPresent(nsVideoLM::CameraCfg(), nsVideoLM::MicCfg()));
}

void TestAcceptorCameras::recordSizes_data()
{
    // The index picks a record height from a table; the width follows the camera's aspect ratio.
    // The rows show index 1 giving 480, 2 giving 720, 3 giving 1080 and 6 giving 4320.
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("camera");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("720 from 1080p") << 2 << QSize(1920, 1080) << QSize(1280, 720);
    // 720 × 640 / 480 = 960.
    QTest::newRow("720 from 4:3") << 2 << QSize(640, 480) << QSize(960, 720);
    // 480 × 1366 / 768 = 853.75, and the expected width is the even 854.
    QTest::newRow("odd width made even") << 1 << QSize(1366, 768) << QSize(854, 480);
    QTest::newRow("4320") << 6 << QSize(1920, 1080) << QSize(7680, 4320);
    // With no camera size (-1 × -1) or a zero height there is no aspect ratio, so the frame is
    // square at the table height.
    QTest::newRow("no camera") << 2 << QSize(-1, -1) << QSize(720, 720);
    QTest::newRow("camera height 0") << 3 << QSize(1920, 0) << QSize(1080, 1080);
    // An index outside the table keeps the camera's own size, with odd sides rounded up to even
    // (1001 × 751 becomes 1002 × 752). With no camera, it falls back to a 480 square.
    QTest::newRow("index past the table") << 7 << QSize(1280, 720) << QSize(1280, 720);
    QTest::newRow("negative index") << -1 << QSize(1280, 720) << QSize(1280, 720);
    QTest::newRow("past the table, odd camera") << 99 << QSize(1001, 751) << QSize(1002, 752);
    QTest::newRow("past the table, no camera") << 99 << QSize(-1, -1) << QSize(480, 480);
}

void TestAcceptorCameras::recordSizes()
{
    QFETCH(int, index);
    QFETCH(QSize, camera);
    QFETCH(QSize, expected);
    QCOMPARE(AnnotGuiProxyAcceptor::recordSizeFor(index, camera), expected);
}

void TestAcceptorCameras::recordRequestGetsSizeAndAudioChoice()
{
    // A 4:3 camera, so the derived record size (960 × 720) differs from both the view and the
    // request.
    emit rig->client.setMainCamera(virtualDocumentCamera(QSize(640, 480)), virtualMicrophone(), fixedAudio());
    // Waits until the camera manager reports the new resolution, because the record size is
    // derived from it.
    QTRY_COMPARE(rig->hub->cameraManager()->mianCameraResolution(), QSize(640, 480));
    QSignalSpy started(rig->hub->recordHelper().data(), &RecordHelper::recordStarted);
    QTemporaryDir folder;
    record::RecordOptions request;
    request.resolution = 2;
    // A zero size, so the size must come from resolution index 2 and the camera, as in the "720
    // from 4:3" row of recordSizes.
    request.size = QSize(0, 0);
    request.fileName = folder.filePath(QStringLiteral("request.mp4"));
    request.videoCodecId = 12;
    // These audio choices are deliberately different from fixedAudio; the checks below show that
    // the ones given with the main camera replace them.
    request.audioCodecId = 12345;
    request.audio = audioParam(8.0f, 8, 0, true);
    emit rig->client.startRecord(request);
    // recordStarted is checked right after the emit, with no waiting, so the start is expected to
    // happen synchronously.
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.at(0).at(0).toSize(), QSize(960, 720));
    const record::RecordOptions& asked = rig->hub->recordHelper()->options();
    QCOMPARE(asked.audioCodecId, fixedAudio().audioCodecId);
    QCOMPARE(asked.audio, fixedAudio().audio);

    emit rig->client.stopRecord();
    // The recording has stopped by the time stopRecord returns.
    QVERIFY(!rig->hub->recordHelper()->isRecording());
}

void TestAcceptorCameras::insetSitsInTheCornerOfThePicture_data()
{
    QTest::addColumn<QSize>("view");
    QTest::addColumn<QRect>("picture");  // where the 16:9 camera picture shows in the view
    QTest::addColumn<int>("corner");

    // A 16:9 picture fitted into two view shapes. In 800 × 600 it becomes 800 × 450 with bars of
    // 75 above and below; in 1000 × 450 it becomes 800 × 450 with bars of 100 at the sides.
    const struct {
        const char* name;
        QSize view;
        QRect picture;
    } shapes[] = {
        {"bars above and below", QSize(800, 600), QRect(0, 75, 800, 450)},
        {"bars left and right", QSize(1000, 450), QRect(100, 0, 800, 450)},
    };
    // The names follow the corner numbers 0 to 3 that are passed as the inset's position.
    const char* const corners[] = {"top left", "top right", "bottom left", "bottom right"};
    for (const auto& shape : shapes) {
        // Two shapes times four corners gives eight rows.
        for (int corner = 0; corner < 4; ++corner)
            QTest::addRow("%s, %s", shape.name, corners[corner]) << shape.view << shape.picture << corner;
    }
}

// The inset belongs to the picture, not to the bars beside it: the view, a snapshot and the
// frames of a recording (whose frame has bars of its own shape) show it in the same place of
// the picture.
void TestAcceptorCameras::insetSitsInTheCornerOfThePicture()
{
    QFETCH(QSize, view);
    QFETCH(QRect, picture);
    QFETCH(int, corner);

    // The view is resized before it is handed to the hub, so the first composed frame already has
    // this shape.
    rig->view.resize(view);
    rig->hub->setView(&rig->view);
    emit rig->client.setMainCamera(virtualDocumentCamera(MainCameraSize), nsVideoLM::MicCfg(), fixedAudio());
    emit rig->client.setPipCamera(virtualSecondCamera(InsetCameraSize));
    nsVideoLM::PipGeometry geometry;
    geometry.position = corner;
    geometry.size = InsetFraction;
    // The geometry is addressed by the inset camera's configuration key, not by the camera itself.
    emit rig->client.setPipGeometry(nsVideoLM::cameraCfgKey(virtualSecondCamera(InsetCameraSize)), geometry);

    QImage live;
    QString fault = QStringLiteral("no frame");
    // The comma expression composes a fresh frame and stores both the frame and its fault on each
    // try, so after a timeout the message is the last fault seen.
    QTRY_VERIFY2_WITH_TIMEOUT((live = rig->composeNow(), fault = insetOutOfCorner(live, corner)).isEmpty(),
                              qPrintable(fault), 5000);
    QCOMPARE(live.size(), view);
    const QRect livePicture = testsupport::documentCameraArea(live);
    // The camera picture found in the live frame must lie within a pixel of the expected letterbox
    // or pillarbox rectangle.
    QVERIFY2(nearRect(livePicture, picture), qPrintable(testsupport::rectText(livePicture)));
    // The inset's place as fractions of the picture, so that it can be compared with the recorded
    // frame, whose picture has a different size.
    const QRectF livePlace = relativeTo(testsupport::secondCameraArea(live), testsupport::documentCameraArea(live));

    QSignalSpy snapshots(&rig->guiServer, &GuiInterface::takeSnapshot);
    emit rig->client.getSnapshot(QUuid::createUuid());
    QTRY_COMPARE(snapshots.count(), 1);
    // Argument 1 of the snapshot reply is the picture.
    const QImage snapshot = snapshots.at(0).at(1).value<QImage>();
    fault = insetOutOfCorner(snapshot, corner);
    QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("snapshot: ") + fault));

    // A 4:3 record frame puts bars above and below the 16:9 picture whatever the view's shape.
    const QSize recordSize(640, 480);
    QImage recorded;
    // The lambda writes into a local variable by reference, so the connection is kept and removed
    // before the test returns.
    const QMetaObject::Connection taking = connect(rig->hub->recordHelper().data(), &RecordHelper::encoderFrame,
                                                   this, [&recorded](QImage frame) { recorded = frame; });
    QTemporaryDir folder;
    record::RecordOptions request;
    request.size = recordSize;
    request.fileName = folder.filePath(QStringLiteral("inset.mp4"));
    request.videoCodecId = 12;  // MPEG-4 part 2: always there, quick to open
    emit rig->client.startRecord(request);
    // Waits up to 5000 ms for a frame of the record size whose inset sits in the requested corner.
    QTRY_VERIFY2_WITH_TIMEOUT(
        (fault = recorded.size() == recordSize ? insetOutOfCorner(recorded, corner) : QStringLiteral("no record frame"))
            .isEmpty(),
        qPrintable(QStringLiteral("record frame: ") + fault), 5000);
    const QRectF recordPlace =
        relativeTo(testsupport::secondCameraArea(recorded), testsupport::documentCameraArea(recorded));
    // The inset's place is taken from the frame before stopping, because the frame is no longer
    // updated once the connection is removed.
    emit rig->client.stopRecord();
    disconnect(taking);
    QVERIFY(!rig->hub->recordHelper()->isRecording());

    // A tolerance of one hundredth of the picture's width or height.
    const auto near = [](double a, double b) { return std::abs(a - b) <= 0.01; };
    QVERIFY2(near(recordPlace.x(), livePlace.x()) && near(recordPlace.y(), livePlace.y())
                 && near(recordPlace.width(), livePlace.width()) && near(recordPlace.height(), livePlace.height()),
             qPrintable(testsupport::rectText(recordPlace) + QStringLiteral(" recorded, ")
                        + testsupport::rectText(livePlace) + QStringLiteral(" live")));
}

void TestAcceptorCameras::deviceAndCodecListsAreAnswered()
{
    QSignalSpy cameras(&rig->guiServer, &GuiInterface::enumVideoDevices);
    QSignalSpy mics(&rig->guiServer, &GuiInterface::enumAudioDevices);
    QSignalSpy videoCodecs(&rig->guiServer, &GuiInterface::enumVideoCodecs);
    QSignalSpy audioCodecs(&rig->guiServer, &GuiInterface::enumAudioCodecs);
    // The four requests are answered synchronously, one reply each, which the counts below check
    // without waiting.
    emit rig->client.enumVideoDevices();
    emit rig->client.enumAudioDevices();
    emit rig->client.enumVideoCodecs();
    emit rig->client.enumAudioCodecs(27);

    QCOMPARE(cameras.count(), 1);
    QCOMPARE(cameras.at(0).at(1).toBool(), false);
    bool documentCameraListed = false;
    // Argument 0 of the camera reply is the device list; the virtual document camera must appear
    // in it.
    for (const auto& camera : cameras.at(0).at(0).value<QVector<nsVideoLM::stUVCCameraProp>>())
        documentCameraListed |= camera.devUniqueID == VirtualDevices::DocumentCameraId;
    QVERIFY(documentCameraListed);
    QCOMPARE(mics.count(), 1);
    QVERIFY(!mics.at(0).at(0).value<QVector<nsVideoLM::MicCfg>>().isEmpty());
    QCOMPARE(videoCodecs.count(), 1);
    QCOMPARE(videoCodecs.at(0).at(0).value<QList<record::InfoMedia>>(), EncodeHelper::availableVideoCodecs());
    QCOMPARE(audioCodecs.count(), 1);
    QCOMPARE(audioCodecs.at(0).at(0).value<QList<record::InfoMedia>>(), EncodeHelper::availableAudioCodecs(27));
    // The audio codec list for video codec 27 ends with an entry whose id is -1.
    QCOMPARE(audioCodecs.at(0).at(0).value<QList<record::InfoMedia>>().last().id, -1);

    int codec = 0;
    // The answer is written into the int passed by reference.
    emit rig->client.getDefaultVideoCodecID(codec);
    QCOMPARE(codec, 27);
    record::audioCodecParamList viaBus;
    // Asking over the bus fills the list exactly as a direct EncodeHelper call does.
    emit rig->client.getAudioCodecParam(viaBus, 86018, VirtualDevices::MicrophoneId);
    record::audioCodecParamList direct;
    EncodeHelper::getAudioCodecParam(direct, 86018, VirtualDevices::MicrophoneId);
    QCOMPARE(viaBus, direct);
}

void TestAcceptorCameras::audioParameterText_data()
{
    QTest::addColumn<record::audioCodecParam>("param");
    QTest::addColumn<QString>("text");

    // The text reads "[legacy ]rate kHz, bitrate  kbit/s stereo|mono", with two spaces before
    // kbit/s and no trailing zeros on the rate. A bit rate of -1 or a sample rate of 0 gives empty
    // text.
    QTest::newRow("stereo") << audioParam(44.1f, 128, 1, false) << QStringLiteral("44.1 kHz, 128  kbit/s stereo");
    QTest::newRow("legacy mono") << audioParam(48.0f, 64, 0, true) << QStringLiteral("legacy 48 kHz, 64  kbit/s mono");
    QTest::newRow("no bit rate") << audioParam(48.0f, -1, 1, false) << QString();
    QTest::newRow("no sample rate") << audioParam(0.0f, 128, 1, false) << QString();
}

void TestAcceptorCameras::audioParameterText()
{
    QFETCH(record::audioCodecParam, param);
    QFETCH(QString, text);
    QCOMPARE(AnnotGuiProxyAcceptor::audioCodecParamText(param), text);
}

LUMORA_TEST_MAIN(TestAcceptorCameras)

#include "tst_acceptorcameras.moc"
