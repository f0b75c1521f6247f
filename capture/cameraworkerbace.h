#pragma once

#include "capture/videoframesink.h"
#include "core/cameracfg.h"
#include "core/devicestatus.h"
#include "core/miccfg.h"
#include "core/orthogonalrotation.h"
#include "core/videorotationmode.h"

#include <QObject>
#include <QSharedPointer>
#include <QSize>
#include <QString>

#include <atomic>

class QImage;
class audioDataContainer;
namespace nsVideoLM {
struct CameraViewState;
}

// The capture worker a camera holder owns: opens a camera and an optional microphone, starts
// and stops their capture, and reports every change of device state as a status code with a
// message, naming the kind of device it is about. Lives in the main thread; pictures are handed
// to the video processor on the camera's capture thread.
class CameraWorkerBace : public QObject
{
    Q_OBJECT

public:
    using DeviceKind = nsVideoLM::DeviceKind;
    using DeviceStatus = nsVideoLM::DeviceStatus;

    CameraWorkerBace();
    ~CameraWorkerBace() override;

    virtual bool initInputDevices(const nsVideoLM::CameraCfg& cfg, const nsVideoLM::MicCfg& mic) = 0;
    virtual void releaseActiveCamera() = 0;
    virtual void startCapture() = 0;
    virtual void stopCapture() = 0;
    virtual void startRecord();
    virtual void stopRecord();
    virtual bool hardwareRotationSupport();
    // The scene the pictures are for. Null allowed; while it is null no picture size is
    // announced.
    virtual void setOwner(QObject* owner);
    virtual void setVideoProcessor(VideoFrameSink* processor);
    virtual void applyRotationFromState(const nsVideoLM::CameraViewState& state);
    virtual void notifyDeviceStatus(const QString& id, DeviceKind kind, DeviceStatus code, const QString& message);
    virtual void setVideoRotationMode(const VideoRotationMode& mode) = 0;
    virtual void setAudioDataContainer(const QSharedPointer<audioDataContainer>& container);
    virtual void clearVideoProcessorConnections();
    virtual void setVideoProcessorConnections();

    // Capture thread: hands the picture (valid only during the call) to the video processor.
    void reciveNextImageFromCamera(const QImage* image);
    // Microphone thread: newAudioFrame() follows in the worker's own thread.
    void reciveNextAudioFrame();

    QObject* owner() const { return m_owner; }
    // The size the camera was opened at, before rotation; (-1, -1) before it was opened.
    QSize openedResolution() const { return resolution; }
    VideoFrameSink* videoProcessor() const { return m_videoProcessor.load(std::memory_order_acquire); }

public slots:
    virtual void setRotation(OrthogonalRotation rotation) = 0;

signals:
    void changeVideoSize(QSize newSize);
    // id: the camera's key, also when the status is about its microphone.
    void videoDeviceStatus(QString id, nsVideoLM::DeviceKind kind, nsVideoLM::DeviceStatus code,
        QString message = QString());
    void newAudioFrame();
    void cameraStarted();
    void cameraStopped();

protected:
    QObject* m_owner = nullptr;
    // Read on the capture thread.
    std::atomic<VideoFrameSink*> m_videoProcessor{nullptr};
    // Copy of the camera configuration, written only by initInputDevices.
    QString devName;
    QString devModelID;
    QString devUniqueID;
    QString codec;
    QSize resolution{-1, -1};
    bool rotateAndMirrorMainCam = false;
    bool rotateAndMirrorPipCam = false;
};
