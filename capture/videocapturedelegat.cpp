/*
 * Builds and runs one capture session for a camera and an optional microphone, and passes what it
 * yields to the owning CameraWorkerLinux. addDevices creates the session through
 * CaptureDeviceFactory and wires its notices. addVideo and addAudio then check that the device is
 * listed before adding its input and output. startCapture, stopCapture and releaseSession drive
 * the session afterwards. Session callbacks arrive in the on* handlers, videoFrame and audioBlock;
 * two atomic flags gate which notices reach the worker, and a mutex guards the audio container.
 */
#include "capture/videocapturedelegat.h"

#include "capture/audiodatacontainer.h"
#include "capture/camerasizes.h"
#include "capture/cameraworkerbace.h"
#include "capture/cameraworkerlinux.h"
#include "capture/capturedevicefactory.h"
#include "capture/capturelog.h"
#include "capture/capturesession.h"
#include "capture/deviceenumerator.h"

#include <QDebug>
#include <QImage>

// worker may be null; captureStatusNotifyer and the callbacks check it before use.
VideoCaptureDelegat::VideoCaptureDelegat(CameraWorkerLinux* worker)
    : cameraWorker(worker)
{
}

VideoCaptureDelegat::~VideoCaptureDelegat()
{
    // Release first, then clear the flags, so onStart, onStop and onRunTimeError ignore any notice
    // that still arrives.
    releaseSession();
    unsubscribeAll();
}

QString VideoCaptureDelegat::cameraQueueName(const nsVideoLM::CameraCfg& camera)
{
    return nsVideoLM::cameraCfgKey(camera);
}

QString VideoCaptureDelegat::micQueueName(const nsVideoLM::MicCfg& mic)
{
    // A microphone without a unique id has no queue and gets an empty name.
    if (mic.devUniqueID.isEmpty())
        return QString();
    // E.g. name "Mic", id "abc", rate 48, legacy off give "Mic_abc_48_legasy0"; 'g' with 6 digits
    // prints 44.1 as "44.1".
    return mic.devName + QLatin1Char('_') + mic.devUniqueID + QLatin1Char('_')
           + QString::number(double(mic.sampleRate), 'g', 6) + QStringLiteral("_legasy")
           + (mic.legacySampleRate ? QLatin1Char('1') : QLatin1Char('0'));
}

int VideoCaptureDelegat::orientationFor(int rotation)
{
    // Maps 1 to 4, 2 to 2, 3 to 3, and anything else, including 0, to 1.
    switch (rotation) {
    case 1: return 4;
    case 2: return 2;
    case 3: return 3;
    default: return 1;
    }
}

bool VideoCaptureDelegat::isCameraPresent(const QString& uniqueId)
{
    nsVideoLM::stUVCCameraProp camera;
    return findCamera(uniqueId, camera);
}

bool VideoCaptureDelegat::findCamera(const QString& uniqueId, nsVideoLM::stUVCCameraProp& camera)
{
    QVector<nsVideoLM::stUVCCameraProp> cameras;
    // Enumerates the connected cameras on every call; the first entry with the matching unique id
    // wins.
    DeviceEnumerator::connectedCamerasList(cameras, false);
    for (const nsVideoLM::stUVCCameraProp& listed : qAsConst(cameras)) {
        if (listed.devUniqueID == uniqueId) {
            camera = listed;
            return true;
        }
    }
    return false;
}

bool VideoCaptureDelegat::isMicPresent(const QString& uniqueId)
{
    QVector<nsVideoLM::MicCfg> mics;
    DeviceEnumerator::connectedMicsList(mics);
    for (const nsVideoLM::MicCfg& mic : qAsConst(mics)) {
        if (mic.devUniqueID == uniqueId)
            return true;
    }
    return false;
}

bool VideoCaptureDelegat::addDevices(const nsVideoLM::CameraCfg& camera, const nsVideoLM::MicCfg& mic)
{
    // A delegate holds at most one session; further calls are refused until releaseSession resets
    // it.
    if (session) {
        qCDebug(lcCapture) << "session is present! " << nsVideoLM::cameraCfgKey(camera);
        return false;
    }
    // Known before the session exists, so that a status about it names the camera.
    m_cameraCfg = camera;
    cameraName = camera.devName;
    session = CaptureDeviceFactory::createSession();
    if (!session) {
        const QString message = QStringLiteral("Could not init session for capture video, camera name ") + camera.devName;
        qCDebug(lcCapture) << message;
        captureStatusNotifyer(DeviceKind::Camera, DeviceStatus::NoSession, message);
        return false;
    }
    CaptureSession::Notices notices;
    notices.started = [this] { onStart(); };
    notices.stopped = [this] { onStop(); };
    notices.runtimeError = [this](int code, const QString& device) { onRunTimeError(code, device); };
    notices.microphoneLost = [this](int code) { onMicrophoneLost(code); };
    // The notices capture this, so the session must not outlive the delegate; the destructor
    // releases it first.
    session->setNotices(std::move(notices));

    const bool videoAdded = addVideo(camera);
    // The microphone is tried only after the camera succeeded and when its id is neither empty nor
    // "None" and its rate is positive; then the mic's result decides, so a missing mic returns
    // false.
    if (videoAdded && !mic.devUniqueID.isEmpty() && mic.devUniqueID != QLatin1String("None") && mic.sampleRate > 0) {
        qCDebug(lcCapture) << "captyre:set mic delegat! " << mic.devName << " " << mic.devUniqueID;
        if (addAudio(mic))
            return true;
        qCDebug(lcCapture) << "captyre:can't init mic";
        return false;
    }
    qCDebug(lcCapture) << "captyre: wrong or empty audio options";
    return videoAdded;
}

bool VideoCaptureDelegat::addVideo(const nsVideoLM::CameraCfg& camera)
{
    m_cameraCfg = camera;
    cameraName = camera.devName;
    nsVideoLM::stUVCCameraProp listed;
    if (!findCamera(camera.devUniqueID, listed)) {
        captureStatusNotifyer(DeviceKind::Camera, DeviceStatus::NotFound, QStringLiteral("Can't find camera ") + cameraName);
        return false;
    }
    // The configured resolution is replaced by one the listed camera can deliver; the output check
    // and queue name below use this adjusted config.
    m_cameraCfg.resolution = CameraSizes::usableSize(listed, camera.resolution);
    std::unique_ptr<VideoSource> input = CaptureDeviceFactory::openCamera(camera.devUniqueID, cameraName);
    if (!input) {
        captureStatusNotifyer(DeviceKind::Camera, DeviceStatus::NotFound,
                              QStringLiteral("Error while get video device ") + cameraName);
        // Once the camera is listed, later failures are reported as a status but still return
        // true; startCapture then logs that no picture output exists.
        return true;
    }
    if (!session->canAddVideoInput(*input)) {
        captureStatusNotifyer(DeviceKind::Camera, DeviceStatus::InputRefused,
                              QStringLiteral("Cant add input device ") + cameraName);
        return true;
    }
    // The input is added before the output check, so a refused output leaves the session with an
    // input only.
    session->addVideoInput(std::move(input), cameraName);
    if (!session->canAddVideoOutput(m_cameraCfg.resolution, camera.codec)) {
        captureStatusNotifyer(DeviceKind::Camera, DeviceStatus::OutputRefused,
                              QStringLiteral("Cant set output for device ") + cameraName);
        return true;
    }
    session->addVideoOutput(cameraQueueName(m_cameraCfg), [this](const VideoSource::Frame& frame) { videoFrame(frame); });
    // Start and stop notices reach the worker only from here on; onStart then enables runtime
    // errors.
    m_startStopSubscribed.store(true, std::memory_order_release);
    return true;
}

bool VideoCaptureDelegat::addAudio(const nsVideoLM::MicCfg& mic)
{
    m_micCfg = mic;
    micName = mic.devName;
    if (!isMicPresent(mic.devUniqueID)) {
        captureStatusNotifyer(DeviceKind::Microphone, DeviceStatus::NotFound, QStringLiteral("Can't find mic ") + micName);
        return false;
    }
    qCDebug(lcCapture) << "mic " << mic.devName << " " << mic.devUniqueID << " present";
    std::unique_ptr<AudioSource> input = CaptureDeviceFactory::openMicrophone(mic.devUniqueID, micName);
    if (!input) {
        captureStatusNotifyer(DeviceKind::Microphone, DeviceStatus::NotFound,
                              QStringLiteral("Error while get mic device ") + micName);
        return true;
    }
    if (!session->canAddAudioInput(*input)) {
        captureStatusNotifyer(DeviceKind::Microphone, DeviceStatus::InputRefused,
                              QStringLiteral("Cant add input device ") + micName);
        return true;
    }
    session->addAudioInput(std::move(input));
    // Stereo gives 2 channels, else 1; audioBlock records the real layout from the first block.
    const int channels = mic.stereo ? 2 : 1;
    if (!session->canAddAudioOutput(channels)) {
        captureStatusNotifyer(DeviceKind::Microphone, DeviceStatus::OutputRefused,
                              QStringLiteral("Cant set output for device ") + micName);
        return true;
    }
    session->addAudioOutput(micQueueName(m_micCfg), [this](const AudioSource::Block& block) { audioBlock(block); });

    // A refused rate is only a warning; the microphone stays added and true is returned.
    if (!setAudioSampleRateCore(mic.sampleRate)) {
        const QString message = QStringLiteral("Cant set sampleRate to ")
                                + QString::number(double(mic.sampleRate * 1000), 'g', 6) + QStringLiteral(" for mic ")
                                + micName + QStringLiteral(".  Audio may encoded with distortion.");
        qCDebug(lcCapture) << message;
        captureStatusNotifyer(DeviceKind::Microphone, DeviceStatus::SampleRateWarning, message);
    }
    qCDebug(lcCapture) << "capture audio " << mic.devName << " channels = " << channels << " sampleRate" << mic.sampleRate
             << " legasy is " << (mic.legacySampleRate ? "true" : "false");
    return true;
}

bool VideoCaptureDelegat::setAudioSampleRateCore(float kHz)
{
    // The rate is asked of this stream only; other programs keep hearing the device as it was.
    const float hz = float(int(kHz * 1000));
    qCDebug(lcCapture) << "find for " << m_micCfg.devName << " " << m_micCfg.devUniqueID;
    // Without a session this fails without asking anything.
    const bool ok = session && session->setAudioSampleRate(double(hz));
    if (ok)
        qCDebug(lcCapture) << "Set new sampleRate Ok!";
    else
        qCDebug(lcCapture) << "Error set new sampleRate!";
    return ok;
}

bool VideoCaptureDelegat::startCapture()
{
    if (!session) {
        qCDebug(lcCapture) << "Session is epmty, cant start capture";
        return false;
    }
    // Only logged; the session is started anyway and isRunning decides the result.
    if (!session->hasVideoOutput())
        qCDebug(lcCapture) << "camera" << cameraName << "has no picture output after its set-up failed; capture cannot start";
    session->startRunning();
    // Success is judged by isRunning right after startRunning.
    if (session->isRunning()) {
        captureStatusNotifyer(DeviceKind::Camera, DeviceStatus::Running, QString());
        return true;
    }
    captureStatusNotifyer(DeviceKind::Camera, DeviceStatus::StartFailed, QStringLiteral("Start Video session error"));
    return false;
}

void VideoCaptureDelegat::stopCapture()
{
    if (!session) {
        qCDebug(lcCapture) << "Session is empty, cant stop capture " << cameraName;
        return;
    }
    session->stopRunning();
}

bool VideoCaptureDelegat::isStartedCapture() const
{
    return session && session->isRunning();
}

void VideoCaptureDelegat::releaseSession()
{
    if (!session)
        return;
    qCDebug(lcCapture) << "release captyre session";
    // The session is stopped before its inputs and outputs are removed; reset afterwards lets
    // addDevices build a new one.
    stopCapture();
    session->removeInputsAndOutputs();
    session.reset();
}

void VideoCaptureDelegat::captureStatusNotifyer(DeviceKind kind, DeviceStatus code, const QString& message)
{
    // Taken from m_cameraCfg, so statuses sent after addVideo carry the key with the adjusted
    // resolution.
    const QString key = nsVideoLM::cameraCfgKey(m_cameraCfg);
    if (!cameraWorker) {
        qCDebug(lcCapture) << "captureStatusNotifyer->cameraWorker is NULL " << key << " " << int(code) << " " << message;
        return;
    }
    cameraWorker->notifyDeviceStatus(key, kind, code, message);
}

bool VideoCaptureDelegat::rotateImageSuppot() const
{
    // No capture connection here rotates pictures; the view transform always does.
    return false;
}

void VideoCaptureDelegat::setVideoRotationMode(int mode)
{
    rotationMode = mode;
    // Recomputes orientation from the current rotation; the mode itself does not change it.
    setRotateImage(rotationOrtho);
}

void VideoCaptureDelegat::setRotateImage(int rotation)
{
    rotationOrtho = rotation;
    orientation = orientationFor(rotation);
}

void VideoCaptureDelegat::setAudioContainer(const QSharedPointer<audioDataContainer>& container)
{
    // Guarded because audioBlock reads the pointer through audioContainer from the session's
    // callbacks.
    std::lock_guard<std::mutex> lock(m_containerMutex);
    m_audioDataContainer = container;
}

QSharedPointer<audioDataContainer> VideoCaptureDelegat::audioContainer() const
{
    std::lock_guard<std::mutex> lock(m_containerMutex);
    // A copy of the shared pointer keeps the container alive for the caller even if it is replaced
    // meanwhile.
    return m_audioDataContainer;
}

void VideoCaptureDelegat::onStart()
{
    // Start notices are ignored until addVideo has added a picture output.
    if (!m_startStopSubscribed.load(std::memory_order_acquire))
        return;
    // Runtime errors are reported only after a start, and onRunTimeError clears both flags at the
    // first one, so each start yields at most one such report.
    m_runtimeErrorSubscribed.store(true, std::memory_order_release);
    if (cameraWorker)
        cameraWorker->onCameraStarter();
}

void VideoCaptureDelegat::onStop()
{
    if (m_startStopSubscribed.load(std::memory_order_acquire) && cameraWorker)
        cameraWorker->onCameraStopped();
}

void VideoCaptureDelegat::unsubscribeAll()
{
    m_startStopSubscribed.store(false, std::memory_order_release);
    m_runtimeErrorSubscribed.store(false, std::memory_order_release);
}

void VideoCaptureDelegat::onRunTimeError(int code, const QString& deviceName)
{
    if (!m_runtimeErrorSubscribed.load(std::memory_order_acquire))
        return;
    // E.g. code 5 and device "Cam" give "Capture error code5 for device Cam".
    QString message = QStringLiteral("Capture error code") + QString::number(code);
    if (!deviceName.isEmpty())
        message += QStringLiteral(" for device ") + deviceName;
    // Clearing both flags before reporting silences later start, stop and error notices until
    // addVideo sets the start flag again.
    unsubscribeAll();
    captureStatusNotifyer(DeviceKind::Camera, DeviceStatus::RuntimeError, message);
}

void VideoCaptureDelegat::onMicrophoneLost(int code)
{
    // The pictures go on without sound.
    qCDebug(lcCapture) << "microphone" << micName << "stopped with error" << code;
    // Reported with the same kind, status and text as a mic that was never found.
    captureStatusNotifyer(DeviceKind::Microphone, DeviceStatus::NotFound, QStringLiteral("Can't find mic ") + micName);
}

void VideoCaptureDelegat::videoFrame(const VideoSource::Frame& frame)
{
    // This QImage wraps frame.data without copying, so the pointer handed to the worker is valid
    // only during this call.
    const QImage image(frame.data, frame.width, frame.height, frame.bytesPerLine, QImage::Format_ARGB32_Premultiplied);
    // A null image, e.g. from zero dimensions or null data, counts as a broken picture.
    if (!image.isNull()) {
        if (cameraWorker)
            cameraWorker->reciveNextImageFromCamera(&image);
        return;
    }
    // A camera that keeps sending broken pictures is reported once per interval, not per picture.
    const auto now = std::chrono::steady_clock::now();
    // The first broken picture is reported; later ones inside the interval are only counted, and
    // the first one after it logs the count and reports again.
    if (m_invalidImageReported
        && now - m_lastInvalidImageReport < std::chrono::milliseconds(InvalidImageReportIntervalMs)) {
        ++m_invalidImagesSuppressed;
        return;
    }
    if (m_invalidImagesSuppressed)
        qCDebug(lcCapture) << m_invalidImagesSuppressed << "more invalid pictures from" << cameraName;
    m_invalidImageReported = true;
    m_lastInvalidImageReport = now;
    m_invalidImagesSuppressed = 0;
    captureStatusNotifyer(DeviceKind::Camera, DeviceStatus::RuntimeError, QStringLiteral("Invalid QImage format"));
}

void VideoCaptureDelegat::audioBlock(const AudioSource::Block& block)
{
    const QSharedPointer<audioDataContainer> container = audioContainer();
    if (!container)
        return;  // only the main camera's worker gets a container and opens a microphone

    audioDataParams params;
    // A zero timescale means no timestamp, so the pts fields keep their defaults and no division
    // by zero occurs; e.g. 96000 over 48000 gives 2 seconds.
    if (block.ptsTimescale != 0) {
        params.ptsValue = block.ptsValue;
        params.ptsTimescale = block.ptsTimescale;
        params.ptsSeconds = double(block.ptsValue) / block.ptsTimescale;
    }
    params.capturedNs = m_audioClock.firstSampleNs(AudioCaptureClock::nowNs(), block.ptsValue, block.ptsTimescale,
                                                   block.frames, block.sampleRate);
    // The format is recorded from the first block while the container has none; later blocks are
    // not checked against it.
    if (!container->isFormatKnown()) {
        qCDebug(lcCapture) << "sample rate = " << block.sampleRate;
        audioSampleParams format;
        format.samplesCount = block.frames;
        format.sampleRate = block.sampleRate;
        format.channels = block.channels;
        format.layout = block.channels == 2 ? AudioLayoutStereo : AudioLayoutMono;
        format.sampleFormat = AudioSampleFloat;
        format.endian = 0;
        // Counts one frame across all channels: stereo float gives 8 bytes.
        format.bytesPerSample = int(sizeof(float)) * block.channels;
        container->recordFormat(format);
    }
    {
        // The lock covers only the accepts check and is released before the chunk is pushed.
        std::lock_guard<TimedMutex> lock(container->mutex);
        if (!container->accepts())
            return;
    }
    // E.g. 1024 frames in stereo give 1024 × 2 × 4 = 8192 bytes.
    params.byteLength = quint64(block.frames) * quint64(block.channels) * sizeof(float);
    pushAudioChunk(*container, block.samples, params);
    if (cameraWorker)
        cameraWorker->reciveNextAudioFrame();
}
