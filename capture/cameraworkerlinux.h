#pragma once

#include "capture/cameraworkerbace.h"

#include <memory>

class VideoCaptureDelegat;

// The capture worker of this platform: one capture session per camera (V4L2 or virtual),
// with the microphone (ALSA or virtual) for the main camera, each delivering on a named
// capture thread of its own.
class CameraWorkerLinux : public CameraWorkerBace
{
    Q_OBJECT

public:
    CameraWorkerLinux();
    ~CameraWorkerLinux() override;

    bool initInputDevices(const nsVideoLM::CameraCfg& cfg, const nsVideoLM::MicCfg& mic) override;
    void releaseActiveCamera() override;
    void startCapture() override;
    void stopCapture() override;
    bool hardwareRotationSupport() override;
    void setVideoRotationMode(const VideoRotationMode& mode) override;
    void setAudioDataContainer(const QSharedPointer<audioDataContainer>& container) override;

    // Session notices, from the delegate.
    void onCameraStarter();
    void onCameraStopped();

public slots:
    void setRotation(OrthogonalRotation rotation) override;

private:
    QString cameraKey() const;

    std::unique_ptr<VideoCaptureDelegat> m_delegate;
    VideoRotationMode m_rotationMode;
    QSharedPointer<audioDataContainer> m_audioContainer;
};
