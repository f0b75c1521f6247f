/*
 * Drives the capture worker made by the object factory against virtual devices and checks what
 * reaches its consumers: pictures through a frame sink, sound through an audio container and the
 * newAudioFrame signal, and status reports through videoDeviceStatus. Each test builds a Rig,
 * which hands the worker a processor and an owner, logs status reports under a mutex and spies on
 * the start, stop, size and audio signals; its destructor stops capture and then releases the
 * camera. initTestCase turns the virtual devices on and sets 200 pictures per second, and cleanup
 * resets the devices and their injected faults after every test and data row. Frame numbers and
 * capture times are read back out of the pictures through VirtualCamera.
 */
#include "capture/audiodatacontainer.h"
#include "capture/cameraworkerbace.h"
#include "capture/objectfactory.h"
#include "capture/videoframesink.h"
#include "capture/virtualcamera.h"
#include "capture/virtualdevices.h"
#include "core/sharedmetatypes.h"

#include "support/testmain.h"

#include <QImage>
#include <QSignalSpy>

#include <chrono>
#include <memory>
#include <mutex>

using nsVideoLM::DeviceKind;
using nsVideoLM::DeviceStatus;

namespace {

// How long a test waits for pictures, sound or a status that must come: under the sanitizers on
// a busy machine a restarted capture may take more than three seconds to deliver.
constexpr int EventWaitMs = 20000;

// The worker only stores its owner; any object stands for the scene.
QObject* fakeScene()
{
    // A function-local static is built once on first use, so every call and every Rig gets the
    // same address for the life of the process.
    static QObject scene;
    return &scene;
}

// Keeps a copy of the newest picture, as the frame processor does.
class FrameKeeper : public VideoFrameSink
{
public:
    // Runs on whatever thread delivers the picture; the deep copy is made under the lock, so a
    // reader on the test thread never sees m_last while it is being replaced. The pointer is
    // dereferenced unchecked, so it must not be null.
    void newVideoFrame(const QImage* image) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_last = image->copy();
    }
    // Returns a null QImage until the first picture arrives; statusCodes relies on that to prove
    // that no picture came.
    QImage lastFrame() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_last;
    }

private:
    // Mutable so that the const lastFrame can still lock it.
    mutable std::mutex m_mutex;
    QImage m_last;
};

// On the clock the virtual camera stamps its pictures with.
int64_t microsecondsNow()
{
    // Counts microseconds since steady_clock's epoch, which is monotonic; only comparisons with
    // stamps taken the same way mean anything.
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The name follows the id: the PIP id gets the PIP camera's name and any other id gets the
// document camera's name. BGRA matches the only format the virtual cameras are listed with in
// tst_devices. Passing QSize(-1, -1) leaves the size open, and the tests then expect 1920x1080.
nsVideoLM::CameraCfg cameraCfg(const QString& id = VirtualDevices::DocumentCameraId, const QSize& size = {640, 480})
{
    nsVideoLM::CameraCfg cfg;
    cfg.devName = id == VirtualDevices::PipCameraId ? VirtualDevices::PipCameraName : VirtualDevices::DocumentCameraName;
    cfg.devModelID = "virtual";
    cfg.devUniqueID = id;
    cfg.codec = "BGRA";
    cfg.resolution = size;
    return cfg;
}

// The rate of 48 comes back as 48000 Hz, both in the format that
// microphoneBlocksOnlyWhileRecording reads and in the sample-rate warning text.
nsVideoLM::MicCfg micCfg(const QString& id = VirtualDevices::MicrophoneId)
{
    nsVideoLM::MicCfg mic;
    mic.devName = VirtualDevices::MicrophoneName;
    mic.devUniqueID = id;
    mic.subType = "lpcm";
    mic.stereo = true;
    mic.sampleRate = 48;
    mic.legacySampleRate = false;
    return mic;
}

// "None" as both name and id is the same entry that the device list in tst_devices expects to find
// last; the tests pass it wherever only the camera matters.
nsVideoLM::MicCfg noMic()
{
    nsVideoLM::MicCfg mic;
    mic.devName = mic.devUniqueID = "None";
    return mic;
}

// The status reports, which come from the main thread and from the capture threads (a
// QSignalSpy would be filled on the emitting thread without a lock).
class StatusLog
{
public:
    // One videoDeviceStatus emission, kept with all four arguments so that tests can match on
    // kind, code and exact message.
    struct Report
    {
        QString id;
        DeviceKind kind;
        DeviceStatus code;
        QString message;
    };

    // With Qt::DirectConnection the lambda runs on the emitting thread, which may be a capture
    // thread, hence the lock. Using the worker as the context object ties the connection's
    // lifetime to the worker.
    explicit StatusLog(CameraWorkerBace* worker)
    {
        QObject::connect(worker, &CameraWorkerBace::videoDeviceStatus, worker,
                         [this](const QString& id, DeviceKind kind, DeviceStatus code, const QString& message) {
                             std::lock_guard<std::mutex> lock(m_mutex);
                             m_reports.append({id, kind, code, message});
                         },
                         Qt::DirectConnection);
    }
    // Returns a copy made under the lock, so callers can iterate without holding it while more
    // reports arrive.
    QList<Report> reports() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reports;
    }

private:
    mutable std::mutex m_mutex;
    QList<Report> m_reports;
};

// A worker with a frame processor, as a camera holder wires it.
struct Rig
{
    // Declared first so it exists before status and the spies take worker.get(); members are
    // destroyed in reverse order, and ~Rig's body runs while all of them are still alive.
    std::unique_ptr<CameraWorkerBace> worker{ObjectFactory::getCameraWorker()};
    FrameKeeper processor;
    StatusLog status{worker.get()};
    QSignalSpy started{worker.get(), &CameraWorkerBace::cameraStarted};
    QSignalSpy stopped{worker.get(), &CameraWorkerBace::cameraStopped};
    QSignalSpy sizes{worker.get(), &CameraWorkerBace::changeVideoSize};
    QSignalSpy audio{worker.get(), &CameraWorkerBace::newAudioFrame};

    // The processor and owner are set before any test opens devices; ownerAndRotation shows that
    // without an owner, initInputDevices returns false.
    Rig()
    {
        worker->setVideoProcessor(&processor);
        worker->setOwner(fakeScene());
    }
    // Same order as replaceCameraRepeatedly uses before each new initInputDevices: stop capture,
    // then release the camera.
    ~Rig()
    {
        worker->stopCapture();
        worker->releaseActiveCamera();
    }
    // statusCodes and replaceCameraRepeatedly wait for a value of at least 0 as the sign that a
    // picture has arrived.
    int frameNumber() const { return VirtualCamera::frameNumber(processor.lastFrame()); }
    // The id is ignored here; a report matches only when kind, code and message are all equal, and
    // the message is compared character for character.
    bool hasStatus(DeviceKind kind, DeviceStatus code, const QString& message) const
    {
        for (const StatusLog::Report& report : status.reports()) {
            if (report.kind == kind && report.code == code && report.message == message)
                return true;
        }
        return false;
    }
    // The log is never cleared, so this stays true after a Running report even once capture has
    // stopped or failed.
    bool isRunning() const { return hasStatus(DeviceKind::Camera, DeviceStatus::Running, QString()); }
    // Counts by code alone, across camera and microphone reports; the bool comparison adds 0 or 1.
    int statusCount(DeviceStatus code) const
    {
        int n = 0;
        for (const StatusLog::Report& report : status.reports())
            n += report.code == code;
        return n;
    }
};

// Each row of statusCodes_data carries one of these as an int, and statusCodes switches on it to
// bend the config or set the virtual device faults. No row uses NoFault.
enum Fault {
    NoFault,
    UnknownCamera,
    CameraFailsOpen,
    CameraRefusesInput,
    CameraRefusesOutput,
    NoSession,
    CameraFailsStart,
    CameraVanishes,
    BrokenPictures,
    UnknownMic,
    MicFailsOpen,
    MicRefusesInput,
    MicRefusesOutput,
    MicRefusesRate,
    MicVanishes,
};
}  // namespace

// QtTest runs every private slot as a test; initTestCase runs once before them, and cleanup runs
// after each test and each data row.
class CaptureWorkerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void picturesReachProcessorAtOfferedSize_data();
    void picturesReachProcessorAtOfferedSize();
    void microphoneBlocksOnlyWhileRecording();
    void statusCodes_data();
    void statusCodes();
    void ownerAndRotation();
    void stopAndReleaseEndPictures();
    void replaceCameraRepeatedly();
};

void CaptureWorkerTest::initTestCase()
{
    // Set before any worker or enumerator is made; tst_devices shows that the enumerators hide the
    // virtual devices without this variable.
    qputenv("LUMORA_VIRTUAL_DEVICES", "1");
    // At 200 per second a picture comes every 5 ms, so the 30 ms and 60 ms waits below span about
    // 6 and 12 pictures.
    VirtualDevices::setFramesPerSecond(200);
    // The signal arguments include DeviceKind and DeviceStatus, and QSignalSpy can only record
    // arguments whose types are registered metatypes.
    registerSharedMetaTypes();
}

void CaptureWorkerTest::cleanup()
{
    // Undoes the faults and session failure that statusCodes injects; the rate is set again
    // afterwards so every test runs at the pace the first one saw.
    VirtualDevices::reset();
    VirtualDevices::setFramesPerSecond(200);
}

// The last row passes QSize(-1, -1) and expects full HD. The desk colour distinguishes the two
// cameras: the PIP camera's corner is blue, the document camera's is brown.
void CaptureWorkerTest::picturesReachProcessorAtOfferedSize_data()
{
    QTest::addColumn<QString>("camera");
    QTest::addColumn<QSize>("configured");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("desk");
    const QColor brown(58, 46, 36);
    QTest::newRow("document camera VGA") << VirtualDevices::DocumentCameraId << QSize(640, 480) << QSize(640, 480)
                                         << brown;
    QTest::newRow("second camera 720p") << VirtualDevices::PipCameraId << QSize(1280, 720) << QSize(1280, 720)
                                        << QColor(20, 40, 70);
    QTest::newRow("document camera 1080p") << VirtualDevices::DocumentCameraId << QSize(1920, 1080)
                                           << QSize(1920, 1080) << brown;
    QTest::newRow("no size configured: full HD") << VirtualDevices::DocumentCameraId << QSize(-1, -1)
                                                 << QSize(1920, 1080) << brown;
}

void CaptureWorkerTest::picturesReachProcessorAtOfferedSize()
{
    QFETCH(QString, camera);
    QFETCH(QSize, configured);
    QFETCH(QSize, size);
    QFETCH(QColor, desk);
    Rig rig;
    const nsVideoLM::CameraCfg cfg = cameraCfg(camera, configured);
    QVERIFY(rig.worker->initInputDevices(cfg, noMic()));
    // Opening the devices announces the size exactly once, with the size the camera was offered as
    // its only argument.
    QCOMPARE(rig.sizes.size(), 1);
    QCOMPARE(rig.sizes.first().first().toSize(), size);
    // Taken before start, so any picture's stamp must fall between this and the moment it is
    // checked.
    const int64_t beforeStart = microsecondsNow();
    rig.worker->startCapture();
    // Checked right after startCapture without waiting, so the Running report must be emitted
    // before startCapture returns.
    QVERIFY(rig.isRunning());
    // The report is keyed by the whole camera config; statusCodes shows that microphone reports
    // carry this same key.
    QCOMPARE(rig.status.reports().first().id, nsVideoLM::cameraCfgKey(cfg));
    QVERIFY(rig.started.size() >= 1);
    // Waits until frameNumber reaches 2 rather than for any picture, so the picture checked is not
    // just the first one delivered.
    QTRY_VERIFY_WITH_TIMEOUT(rig.frameNumber() >= 2, EventWaitMs);
    const QImage picture = rig.processor.lastFrame();
    QCOMPARE(picture.size(), size);
    QCOMPARE(picture.pixelColor(2, 2), desk);  // the desk, in the corner
    // The capture time is read out of the picture's own pixel bytes.
    const int64_t taken = VirtualCamera::captureTime(picture.constBits());
    QVERIFY(taken >= beforeStart && taken <= microsecondsNow());
    rig.worker->startCapture();  // already running: nothing happens
    // Still exactly one Running report, so the second startCapture announced nothing.
    QCOMPARE(rig.statusCount(DeviceStatus::Running), 1);
    rig.worker->stopCapture();
    QCOMPARE(rig.stopped.size(), 1);
}

void CaptureWorkerTest::microphoneBlocksOnlyWhileRecording()
{
    Rig rig;
    // Shared between the test and the worker; accept starts off, so blocks are expected to be
    // dropped until setAccept(true).
    auto container = QSharedPointer<audioDataContainer>::create();
    rig.worker->setAudioDataContainer(container);
    QVERIFY(rig.worker->initInputDevices(cameraCfg(), micCfg()));
    rig.worker->startCapture();
    QTRY_VERIFY_WITH_TIMEOUT(container->isFormatKnown(), EventWaitMs);
    // 60 ms with accept off must queue no chunk and emit no newAudioFrame, even though the format
    // is already known.
    QTest::qWait(60);
    QCOMPARE(container->queuedChunks(), 0);
    QCOMPARE(rig.audio.size(), 0);

    // The format comes from the first block.
    const audioSampleParams format = container->format();
    QCOMPARE(format.sampleRate, 48000.0);
    QCOMPARE(format.channels, 2);
    QCOMPARE(format.layout, AudioLayoutStereo);
    QCOMPARE(format.sampleFormat, AudioSampleFloat);
    QCOMPARE(format.endian, 0);
    // 8 bytes for two float channels, 4 bytes each, matching the 8-byte frames that tst_devices
    // lists for the stereo 48 kHz input.
    QCOMPARE(format.bytesPerSample, 8);
    QCOMPARE(format.samplesCount, qint64(1024));

    container->setAccept(true);
    QTRY_VERIFY_WITH_TIMEOUT(rig.audio.size() >= 3, EventWaitMs);  // ticks arrive in the worker's thread
    audioDataParams first;
    // Chunks come out in the order they were queued, so first and second below are consecutive
    // blocks.
    QVERIFY(popAudioChunk(*container, first, 1));
    // 1024 samples times 8 bytes gives 8192 bytes per chunk.
    QCOMPARE(first.byteLength, quint64(1024 * 8));
    QCOMPARE(first.ptsTimescale, 48000);
    audioDataParams second;
    QVERIFY(popAudioChunk(*container, second, 1));
    // Consecutive chunks are 1024 samples apart on a 48000 timescale, and ptsSeconds is ptsValue /
    // 48000; for example, 1024 gives about 0.0213 s.
    QCOMPARE(second.ptsValue - first.ptsValue, qint64(1024));
    QCOMPARE(second.ptsSeconds, second.ptsValue / 48000.0);

    // Stop first, so no block is still on its way from the microphone thread; then switching
    // accept off empties the queue.
    rig.worker->stopCapture();
    container->setAccept(false);
    QCOMPARE(container->queuedChunks(), 0);
}

void CaptureWorkerTest::statusCodes_data()
{
    // An int column, because the Fault enum lives in an anonymous namespace and is not registered
    // as a metatype.
    QTest::addColumn<int>("fault");
    QTest::addColumn<DeviceKind>("kind");
    QTest::addColumn<DeviceStatus>("code");
    QTest::addColumn<QString>("message");
    // False where the camera fails before or at start; true for runtime camera faults and for
    // every microphone fault, which shows that the camera keeps going when the microphone fails.
    QTest::addColumn<bool>("picturesFlow");
    const QString cam = VirtualDevices::DocumentCameraName;
    const QString mic = VirtualDevices::MicrophoneName;
    const DeviceKind camera = DeviceKind::Camera;
    const DeviceKind microphone = DeviceKind::Microphone;
    QTest::newRow("-1 unknown camera") << int(UnknownCamera) << camera << DeviceStatus::NotFound
                                       << "Can't find camera Ghost" << false;
    QTest::newRow("-1 camera input") << int(CameraFailsOpen) << camera << DeviceStatus::NotFound
                                     << "Error while get video device " + cam << false;
    QTest::newRow("-5 camera") << int(CameraRefusesInput) << camera << DeviceStatus::InputRefused
                               << "Cant add input device " + cam << false;
    QTest::newRow("-6 camera") << int(CameraRefusesOutput) << camera << DeviceStatus::OutputRefused
                               << "Cant set output for device " + cam << false;
    QTest::newRow("-7") << int(NoSession) << camera << DeviceStatus::NoSession
                        << "Could not init session for capture video, camera name " + cam << false;
    QTest::newRow("-8") << int(CameraFailsStart) << camera << DeviceStatus::StartFailed << "Start Video session error"
                        << false;
    QTest::newRow("-3 runtime") << int(CameraVanishes) << camera << DeviceStatus::RuntimeError
                                << "Capture error code19 for device " + cam << true;
    QTest::newRow("-3 picture") << int(BrokenPictures) << camera << DeviceStatus::RuntimeError
                                << "Invalid QImage format" << true;
    QTest::newRow("-1 unknown mic") << int(UnknownMic) << microphone << DeviceStatus::NotFound
                                    << "Can't find mic Ghost mic" << true;
    QTest::newRow("-1 mic input") << int(MicFailsOpen) << microphone << DeviceStatus::NotFound
                                  << "Error while get mic device " + mic << true;
    QTest::newRow("-5 mic") << int(MicRefusesInput) << microphone << DeviceStatus::InputRefused
                            << "Cant add input device " + mic << true;
    QTest::newRow("-6 mic") << int(MicRefusesOutput) << microphone << DeviceStatus::OutputRefused
                            << "Cant set output for device " + mic << true;
    // hasStatus compares exactly, so this text must match to the character, including its spacing.
    QTest::newRow("-100") << int(MicRefusesRate) << microphone << DeviceStatus::SampleRateWarning
                          << "Cant set sampleRate to 48000 for mic " + mic + ".  Audio may encoded with distortion."
                          << true;
    QTest::newRow("-1 mic unplugged") << int(MicVanishes) << microphone << DeviceStatus::NotFound
                                      << "Can't find mic " + mic << true;
}

void CaptureWorkerTest::statusCodes()
{
    QFETCH(int, fault);
    QFETCH(DeviceKind, kind);
    QFETCH(DeviceStatus, code);
    QFETCH(QString, message);
    QFETCH(bool, picturesFlow);

    nsVideoLM::CameraCfg camera = cameraCfg();
    nsVideoLM::MicCfg mic = micCfg();
    // Only the member that the switch chooses is set; both sets are still handed to setFaults, and
    // cleanup's reset removes them after the row.
    VirtualDevices::Faults cameraFaults;
    VirtualDevices::Faults micFaults;
    switch (Fault(fault)) {
    // An unknown camera is produced by changing the config rather than the devices, so no fault
    // applies.
    case UnknownCamera: camera.devName = "Ghost"; camera.devUniqueID = "ghost"; break;
    case CameraFailsOpen: cameraFaults.failOpen = true; break;
    case CameraRefusesInput: cameraFaults.refuseInput = true; break;
    case CameraRefusesOutput: cameraFaults.refuseOutput = true; break;
    // Session failure is set for the virtual devices as a whole, not per device.
    case NoSession: VirtualDevices::setSessionCreationFails(true); break;
    case CameraFailsStart: cameraFaults.failStart = true; break;
    case CameraVanishes: cameraFaults.vanishAfter = 3; break;
    case BrokenPictures: cameraFaults.brokenFrames = 20; break;
    case UnknownMic: mic.devName = "Ghost mic"; mic.devUniqueID = "ghost-mic"; break;
    case MicFailsOpen: micFaults.failOpen = true; break;
    case MicRefusesInput: micFaults.refuseInput = true; break;
    case MicRefusesOutput: micFaults.refuseOutput = true; break;
    case MicRefusesRate: micFaults.refuseSampleRate = true; break;
    case MicVanishes: micFaults.vanishAfter = 2; break;
    case NoFault: break;
    }
    VirtualDevices::setFaults(VirtualDevices::DocumentCameraId, cameraFaults);
    VirtualDevices::setFaults(VirtualDevices::MicrophoneId, micFaults);

    Rig rig;
    rig.worker->setAudioDataContainer(QSharedPointer<audioDataContainer>::create());
    // The result is not checked because several rows expect opening to fail.
    rig.worker->initInputDevices(camera, mic);
    rig.worker->startCapture();
    // Other reports may come too; the row's report only has to appear among them.
    QTRY_VERIFY_WITH_TIMEOUT(rig.hasStatus(kind, code, message), EventWaitMs);
    // Every report carries the camera config's key, whichever device it is about.
    for (const StatusLog::Report& report : rig.status.reports())
        QCOMPARE(report.id, nsVideoLM::cameraCfgKey(camera));  // microphone failures too

    if (picturesFlow) {
        // The camera went on (or, after a runtime failure, had delivered before it).
        QTRY_VERIFY_WITH_TIMEOUT(rig.frameNumber() >= 0, EventWaitMs);
        if (fault != CameraVanishes)
            QVERIFY(rig.isRunning());
    } else {
        // 30 ms is six picture intervals at 200 per second, long enough for a picture to have
        // shown up if capture had started.
        QTest::qWait(30);
        QVERIFY(rig.processor.lastFrame().isNull());
        QVERIFY(!rig.isRunning());
    }
    if (fault == CameraRefusesInput || fault == CameraRefusesOutput)  // remembered: start fails, not "running"
        QVERIFY(rig.hasStatus(DeviceKind::Camera, DeviceStatus::StartFailed, "Start Video session error"));
    if (fault == BrokenPictures) {
        QTRY_VERIFY_WITH_TIMEOUT(rig.frameNumber() >= 20, EventWaitMs);
        QCOMPARE(rig.statusCount(DeviceStatus::RuntimeError), 1);  // twenty broken pictures, one report
    }
    if (fault == CameraVanishes)
        QCOMPARE(rig.stopped.size(), 0);  // the session failed; no ordinary stop notice
}

void CaptureWorkerTest::ownerAndRotation()
{
    Rig rig;
    rig.worker->setRotation(1);  // no devices yet: nothing to turn, nothing announced
    QCOMPARE(rig.sizes.size(), 0);

    rig.worker->setOwner(nullptr);
    QVERIFY(!rig.worker->initInputDevices(cameraCfg(VirtualDevices::DocumentCameraId, {1920, 1080}), noMic()));
    QCOMPARE(rig.sizes.size(), 0);
    rig.worker->startCapture();  // the devices did open
    QVERIFY(rig.isRunning());

    rig.worker->setOwner(fakeScene());
    // Each call emits one size relative to the configured 1920x1080: rotations 1 and 3 give
    // 1080x1920, and rotation 2 gives 1920x1080.
    rig.worker->setRotation(1);
    rig.worker->setRotation(2);
    rig.worker->setRotation(3);
    QCOMPARE(rig.sizes.size(), 3);
    QCOMPARE(rig.sizes.at(0).first().toSize(), QSize(1080, 1920));
    QCOMPARE(rig.sizes.at(1).first().toSize(), QSize(1920, 1080));
    QCOMPARE(rig.sizes.at(2).first().toSize(), QSize(1080, 1920));
    // This worker turns pictures itself rather than asking the device.
    QVERIFY(!rig.worker->hardwareRotationSupport());

    // The same processor again keeps it; a picture without a processor is dropped silently.
    rig.worker->setVideoProcessor(&rig.processor);
    QCOMPARE(rig.worker->videoProcessor(), &rig.processor);
    rig.worker->setVideoProcessor(nullptr);
    // With no processor, FrameKeeper gets nothing more, so its frame number is the same 30 ms
    // later.
    const QImage before = rig.processor.lastFrame();
    QTest::qWait(30);
    QCOMPARE(VirtualCamera::frameNumber(rig.processor.lastFrame()), VirtualCamera::frameNumber(before));
}

void CaptureWorkerTest::stopAndReleaseEndPictures()
{
    Rig rig;
    auto container = QSharedPointer<audioDataContainer>::create();
    // Accepting before the devices open lets chunks queue from the first block on.
    container->setAccept(true);
    rig.worker->setAudioDataContainer(container);
    QVERIFY(rig.worker->initInputDevices(cameraCfg(), micCfg()));
    rig.worker->startCapture();
    QTRY_VERIFY_WITH_TIMEOUT(rig.frameNumber() >= 3 && container->queuedChunks() >= 2, EventWaitMs);

    rig.worker->stopCapture();
    // Read right after stopCapture returns and compared again 60 ms (about 12 pictures) later, so
    // delivery of both pictures and sound must have ended inside stopCapture.
    const int lastPicture = rig.frameNumber();
    const int queued = container->queuedChunks();
    QTest::qWait(60);
    QCOMPARE(rig.frameNumber(), lastPicture);
    QCOMPARE(container->queuedChunks(), queued);

    // Start again on the same devices, then release while pictures flow.
    rig.worker->startCapture();
    QTRY_VERIFY_WITH_TIMEOUT(rig.frameNumber() != lastPicture, EventWaitMs);
    rig.worker->releaseActiveCamera();
    const int afterRelease = rig.frameNumber();
    QTest::qWait(60);
    QCOMPARE(rig.frameNumber(), afterRelease);
    rig.worker->startCapture();  // nothing to start after release
    // No StartFailed report, so startCapture on a released worker stays silent rather than
    // reporting a failure.
    QCOMPARE(rig.statusCount(DeviceStatus::StartFailed), 0);
}

void CaptureWorkerTest::replaceCameraRepeatedly()
{
    // What a holder does when the configuration changes, many times over; ASan checks the rest.
    Rig rig;
    for (int round = 0; round < 10; ++round) {
        // Alternates between the two cameras, five rounds each: odd rounds use the PIP camera and
        // even rounds the document camera.
        const QString id = round % 2 ? VirtualDevices::PipCameraId : VirtualDevices::DocumentCameraId;
        // In the first round these run on a worker that has nothing open yet.
        rig.worker->stopCapture();
        rig.worker->releaseActiveCamera();
        QVERIFY(rig.worker->initInputDevices(cameraCfg(id, {320, 240}), noMic()));
        rig.worker->startCapture();
    }
    QTRY_VERIFY_WITH_TIMEOUT(rig.frameNumber() >= 0, EventWaitMs);
    // Exactly ten Running reports, one per round, so no start was lost or reported twice.
    QCOMPARE(rig.statusCount(DeviceStatus::Running), 10);
}

// The test class declares Q_OBJECT inside this .cpp file, so its moc output is included below.
LUMORA_TEST_MAIN(CaptureWorkerTest)
#include "tst_captureworker.moc"
