/*
 * Runs CaptureSession against virtual camera and microphone devices and checks, through its
 * callbacks, which named thread each frame or audio block arrives on and that frames are numbered
 * without gaps. It also checks that stopping waits for a callback in progress and admits no new
 * one, and that a session can start again after stopping. sessionWith assembles a session input by
 * input, returning null if any can-add check fails. Its callbacks record into a shared Seen under
 * its mutex, which the test reads through count and blockCount. The last case checks the queue
 * names built from microphone and camera settings.
 */
#include "capture/capturesession.h"
#include "capture/videocapturedelegat.h"
#include "capture/virtualcamera.h"
#include "capture/virtualdevices.h"
#include "capture/virtualmicrophone.h"

#include "support/testmain.h"

#include <QThread>

#include <atomic>
#include <mutex>
#include <thread>

namespace {
// What the capture threads saw; written on them, read by the test.
struct Seen
{
    // Guards every field below, because callbacks append on capture threads while the test polls
    // and reads.
    std::mutex mutex;
    QStringList videoThreads;
    QStringList audioThreads;
    QList<QSize> sizes;
    QList<int> numbers;
    QList<int64_t> stamps;
    // Holds only the frame count of the most recent audio block.
    int blockFrames = 0;
};

// seen is captured by reference in both callbacks, so it must outlive the session's running;
// onFrame runs after the lock is released, so a slow callback does not stall count or blockCount.
std::unique_ptr<CaptureSession> sessionWith(const QSize& size, bool withMicrophone, Seen& seen,
                                            const std::function<void()>& onFrame = {})
{
    auto session = std::make_unique<CaptureSession>();
    auto camera = std::make_unique<VirtualCamera>(VirtualDevices::DocumentCameraId, "Doc");
    if (!session->canAddVideoInput(*camera))
        return nullptr;
    session->addVideoInput(std::move(camera), "Doc");
    if (!session->canAddVideoOutput(size, QString()))
        return nullptr;
    // The output name, "Doc_" plus the camera id, is the thread name callbacksRunOnNamedQueues
    // expects video callbacks to run on.
    session->addVideoOutput("Doc_" + VirtualDevices::DocumentCameraId, [&seen, onFrame](const VideoSource::Frame& frame) {
        {
            std::lock_guard<std::mutex> lock(seen.mutex);
            seen.videoThreads.append(QThread::currentThread()->objectName());
            seen.sizes.append(QSize(frame.width, frame.height));
            // The camera's frame number is recorded so consecutive callbacks can be checked for
            // gaps.
            seen.numbers.append(VirtualCamera::frameNumber(frame.data));
        }
        if (onFrame)
            onFrame();
    });
    if (withMicrophone) {
        auto mic = std::make_unique<VirtualMicrophone>(VirtualDevices::MicrophoneId);
        if (!session->canAddAudioInput(*mic))
            return nullptr;
        session->addAudioInput(std::move(mic));
        if (!session->canAddAudioOutput(2) || !session->setAudioSampleRate(48000))
            return nullptr;
        session->addAudioOutput("Mic_queue", [&seen](const AudioSource::Block& block) {
            std::lock_guard<std::mutex> lock(seen.mutex);
            seen.audioThreads.append(QThread::currentThread()->objectName());
            seen.stamps.append(block.ptsValue);
            seen.blockFrames = block.frames;
        });
    }
    return session;
}

int count(Seen& seen)
{
    std::lock_guard<std::mutex> lock(seen.mutex);
    return seen.numbers.size();
}

int blockCount(Seen& seen)
{
    std::lock_guard<std::mutex> lock(seen.mutex);
    return seen.stamps.size();
}
}  // namespace

class CaptureSessionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void callbacksRunOnNamedQueues();
    void noCallbackAfterStop();
    void restartsAfterStop();
    void queueNames_data();
    void queueNames();
};

void CaptureSessionTest::initTestCase()
{
    // Set before any session is built; at 200 frames per second the waits below for a few frames
    // finish quickly.
    qputenv("LUMORA_VIRTUAL_DEVICES", "1");
    VirtualDevices::setFramesPerSecond(200);
}

void CaptureSessionTest::callbacksRunOnNamedQueues()
{
    Seen seen;
    auto session = sessionWith(QSize(640, 480), true, seen);
    QVERIFY(session);
    session->startRunning();
    QVERIFY(session->isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(count(seen) >= 5, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(blockCount(seen) >= 3, 3000);
    session->stopRunning();

    // The session is stopped, so holding the lock through the checks shuts out any late writer.
    std::lock_guard<std::mutex> lock(seen.mutex);
    for (const QString& name : qAsConst(seen.videoThreads))
        QCOMPARE(name, "Doc_" + VirtualDevices::DocumentCameraId);
    for (const QString& name : qAsConst(seen.audioThreads))
        QCOMPARE(name, QStringLiteral("Mic_queue"));
    for (const QSize& size : qAsConst(seen.sizes))
        QCOMPARE(size, QSize(640, 480));
    for (int i = 1; i < seen.numbers.size(); ++i)
        QCOMPARE(seen.numbers[i], seen.numbers[i - 1] + 1);  // strictly serial, none lost
    // Every block is full and each pts advances by exactly MaxBlockFrames, so no audio was
    // skipped.
    QCOMPARE(seen.blockFrames, AudioSource::MaxBlockFrames);
    for (int i = 1; i < seen.stamps.size(); ++i)
        QCOMPARE(seen.stamps[i] - seen.stamps[i - 1], int64_t(AudioSource::MaxBlockFrames));
}

void CaptureSessionTest::noCallbackAfterStop()
{
    // A slow frame processor: stop must wait for the call in progress and allow no new one.
    Seen seen;
    std::atomic<bool> stopped{false};
    std::atomic<int> lateCalls{0};
    // The flag is checked both before and after a 30 ms sleep; it is set only after stopRunning
    // returns, so any count means a callback was still running or began after stop.
    auto session = sessionWith(QSize(640, 480), true, seen, [&] {
        if (stopped.load())
            ++lateCalls;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        if (stopped.load())
            ++lateCalls;
    });
    QVERIFY(session);
    session->startRunning();
    QTRY_VERIFY_WITH_TIMEOUT(count(seen) >= 2, 3000);
    session->stopRunning();
    stopped = true;
    const int framesAtStop = count(seen);
    const int blocksAtStop = blockCount(seen);
    // 80 ms outlasts the 30 ms sleep and several 5 ms frame periods, long enough for a late
    // callback to show up.
    QTest::qWait(80);
    QCOMPARE(lateCalls.load(), 0);
    QCOMPARE(count(seen), framesAtStop);
    QCOMPARE(blockCount(seen), blocksAtStop);
    QVERIFY(!session->isRunning());
    session->removeInputsAndOutputs();
    session.reset();  // joins nothing more, frees the devices
}

void CaptureSessionTest::restartsAfterStop()
{
    Seen seen;
    int started = 0;
    int stopped = 0;
    auto session = sessionWith(QSize(320, 240), false, seen);
    QVERIFY(session);
    CaptureSession::Notices notices;
    // The notices count each start and stop, so every round must add exactly one of each.
    notices.started = [&] { ++started; };
    notices.stopped = [&] { ++stopped; };
    session->setNotices(notices);
    for (int round = 1; round <= 3; ++round) {
        session->startRunning();
        QVERIFY(session->isRunning());
        const int before = count(seen);
        // A new frame in each round shows the restarted session is delivering again.
        QTRY_VERIFY_WITH_TIMEOUT(count(seen) > before, 3000);
        session->stopRunning();
        QCOMPARE(started, round);
        QCOMPARE(stopped, round);
    }
    // Stopping an already stopped session must not fire the stopped notice again.
    session->stopRunning();  // a second stop does nothing
    QCOMPARE(stopped, 3);
}

void CaptureSessionTest::queueNames_data()
{
    QTest::addColumn<float>("rate");
    QTest::addColumn<bool>("legacy");
    QTest::addColumn<QString>("name");
    // Names join device name, unique id, rate and the legacy flag as "_legasy" plus 0 or 1; an
    // empty unique id yields an empty name.
    QTest::newRow("48 kHz legacy") << 48.0f << true << "USB Mic_hw:CARD=Mic,DEV=0_48_legasy1";
    QTest::newRow("44.1 kHz") << 44.1f << false << "USB Mic_hw:CARD=Mic,DEV=0_44.1_legasy0";
}

void CaptureSessionTest::queueNames()
{
    QFETCH(float, rate);
    QFETCH(bool, legacy);
    QFETCH(QString, name);
    nsVideoLM::MicCfg mic;
    mic.devName = "USB Mic";
    mic.devUniqueID = "hw:CARD=Mic,DEV=0";
    mic.sampleRate = rate;
    mic.legacySampleRate = legacy;
    QCOMPARE(VideoCaptureDelegat::micQueueName(mic), name);
    mic.devUniqueID.clear();
    QCOMPARE(VideoCaptureDelegat::micQueueName(mic), QString());

    nsVideoLM::CameraCfg camera;
    camera.devName = "Doc";
    camera.devUniqueID = "usb-Doc-video-index0";
    QCOMPARE(VideoCaptureDelegat::cameraQueueName(camera), QStringLiteral("Doc_usb-Doc-video-index0"));
}

LUMORA_TEST_MAIN(CaptureSessionTest)
#include "tst_capturesession.moc"
