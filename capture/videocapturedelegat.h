#pragma once

#include "capture/audiocaptureclock.h"
#include "capture/audiosource.h"
#include "capture/videosource.h"
#include "core/cameracfg.h"
#include "core/devicestatus.h"
#include "core/miccfg.h"
#include "core/stuvccameraprop.h"

#include <QSharedPointer>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

class CameraWorkerLinux;
class CaptureSession;
class audioDataContainer;

// Builds and runs the capture session of one camera (and, for the main camera, its
// microphone) for a worker: the set-up order, the refusals and their status codes, the
// picture and block callbacks and the session's notices. The devices themselves sit behind
// CaptureSession.
class VideoCaptureDelegat
{
public:
    using DeviceKind = nsVideoLM::DeviceKind;
    using DeviceStatus = nsVideoLM::DeviceStatus;

    static constexpr int InvalidImageReportIntervalMs = 5000;

    explicit VideoCaptureDelegat(CameraWorkerLinux* worker);
    ~VideoCaptureDelegat();
    VideoCaptureDelegat(const VideoCaptureDelegat&) = delete;
    VideoCaptureDelegat& operator=(const VideoCaptureDelegat&) = delete;

    bool addDevices(const nsVideoLM::CameraCfg& camera, const nsVideoLM::MicCfg& mic);
    bool addVideo(const nsVideoLM::CameraCfg& camera);
    bool addAudio(const nsVideoLM::MicCfg& mic);
    bool setAudioSampleRateCore(float kHz);
    static bool isCameraPresent(const QString& uniqueId);
    // The connected camera with that id, if any.
    static bool findCamera(const QString& uniqueId, nsVideoLM::stUVCCameraProp& camera);
    static bool isMicPresent(const QString& uniqueId);
    bool startCapture();
    void stopCapture();
    bool isStartedCapture() const;
    void releaseSession();
    void captureStatusNotifyer(nsVideoLM::DeviceKind kind, nsVideoLM::DeviceStatus code, const QString& message);
    // The camera's picture size as opened: an offered one (CameraSizes).
    QSize videoResolution() const { return m_cameraCfg.resolution; }
    bool rotateImageSuppot() const;
    void setVideoRotationMode(int mode);
    void setRotateImage(int rotation);
    void setAudioContainer(const QSharedPointer<audioDataContainer>& container);

    static QString cameraQueueName(const nsVideoLM::CameraCfg& camera);
    static QString micQueueName(const nsVideoLM::MicCfg& mic);
    // Rotation (0-3) to the capture connection's orientation.
    static int orientationFor(int rotation);

private:
    void onStart();
    void onStop();
    void onRunTimeError(int code, const QString& deviceName);
    void onMicrophoneLost(int code);
    void unsubscribeAll();
    void videoFrame(const VideoSource::Frame& frame);  // camera queue
    void audioBlock(const AudioSource::Block& block);  // microphone queue
    QSharedPointer<audioDataContainer> audioContainer() const;

    CameraWorkerLinux* cameraWorker;
    std::unique_ptr<CaptureSession> session;
    nsVideoLM::CameraCfg m_cameraCfg;
    QString cameraName;
    nsVideoLM::MicCfg m_micCfg;
    QString micName;
    int orientation = 1;
    int rotationOrtho = 0;
    int rotationMode = 1;
    // Set on the main thread, read on the microphone queue.
    mutable std::mutex m_containerMutex;
    QSharedPointer<audioDataContainer> m_audioDataContainer;

    // Notice subscriptions; a runtime failure (capture queue) removes them.
    std::atomic<bool> m_startStopSubscribed{false};
    std::atomic<bool> m_runtimeErrorSubscribed{false};

    AudioCaptureClock m_audioClock;  // microphone queue only

    // Camera queue only: reports of refused pictures, at most one per interval.
    std::chrono::steady_clock::time_point m_lastInvalidImageReport;
    bool m_invalidImageReported = false;
    uint64_t m_invalidImagesSuppressed = 0;
};
