/*
 * Drives one VideoCaptureDelegat per worker. initInputDevices copies the configuration and creates
 * the delegate on first use, and the capture, rotation and audio calls are passed on to it once it
 * exists. The opened size is taken back from the delegate and announced through changeVideoSize,
 * with width and height swapped for sideways rotations.
 */
#include "capture/cameraworkerlinux.h"

#include "capture/audiodatacontainer.h"
#include "capture/capturelog.h"
#include "capture/videocapturedelegat.h"

#include <QDebug>

CameraWorkerLinux::CameraWorkerLinux() = default;

CameraWorkerLinux::~CameraWorkerLinux()
{
    // The session is released before the delegate is destroyed.
    if (m_delegate)
        m_delegate->releaseSession();
    m_delegate.reset();
    m_audioContainer.reset();
}

QString CameraWorkerLinux::cameraKey() const
{
    // The key is built from the name and the unique id alone; all other fields keep their
    // defaults.
    nsVideoLM::CameraCfg camera;
    camera.devName = devName;
    camera.devUniqueID = devUniqueID;
    return nsVideoLM::cameraCfgKey(camera);
}

bool CameraWorkerLinux::initInputDevices(const nsVideoLM::CameraCfg& cfg, const nsVideoLM::MicCfg& mic)
{
    devName = cfg.devName;
    devModelID = cfg.devModelID;
    devUniqueID = cfg.devUniqueID;
    codec = cfg.codec;
    resolution = cfg.resolution;
    rotateAndMirrorMainCam = cfg.rotateAndMirrorMainCam;
    rotateAndMirrorPipCam = cfg.rotateAndMirrorPipCam;
    if (!m_delegate) {
        // The delegate is created once. Later calls reuse it and its audio container, which
        // setAudioDataContainer keeps up to date.
        m_delegate = std::make_unique<VideoCaptureDelegat>(this);
        m_delegate->setAudioContainer(m_audioContainer);
    }
    m_delegate->addDevices(cfg, mic);
    // A size the camera does not offer has given way to one it does.
    if (m_delegate->videoResolution().isValid())
        resolution = m_delegate->videoResolution();
    // Without an owner or a video processor, no size is announced and false is returned, even
    // though the devices were added.
    if (owner() && videoProcessor()) {
        emit changeVideoSize(resolution);
        return true;
    }
    return false;
}

void CameraWorkerLinux::releaseActiveCamera()
{
    if (m_delegate)
        m_delegate->releaseSession();
}

void CameraWorkerLinux::startCapture()
{
    if (!m_delegate) {
        qCDebug(lcCapture) << "_delegat in null " << cameraKey();
        return;
    }
    // When capture is already running, cameraStarted is not sent again.
    if (m_delegate->isStartedCapture())
        return;
    if (m_delegate->startCapture())
        emit cameraStarted();
}

void CameraWorkerLinux::stopCapture()
{
    if (m_delegate)
        m_delegate->stopCapture();
}

bool CameraWorkerLinux::hardwareRotationSupport()
{
    return m_delegate && m_delegate->rotateImageSuppot();
}

void CameraWorkerLinux::setVideoRotationMode(const VideoRotationMode& mode)
{
    m_rotationMode = mode;
    if (m_delegate)
        m_delegate->setVideoRotationMode(mode);
}

void CameraWorkerLinux::setAudioDataContainer(const QSharedPointer<audioDataContainer>& container)
{
    // The same container is not handed to the delegate a second time.
    if (container == m_audioContainer)
        return;
    m_audioContainer = container;
    if (m_delegate)
        m_delegate->setAudioContainer(container);
}

void CameraWorkerLinux::setRotation(OrthogonalRotation rotation)
{
    if (!m_delegate)
        return;
    m_delegate->setRotateImage(rotation);
    if (!owner())
        return;
    // Rotation values 1 and 3 swap the sides, so a 1920x1080 camera announces 1080x1920. Without a
    // delegate nothing is rotated or announced.
    const bool sideways = rotation == 1 || rotation == 3;
    emit changeVideoSize(sideways ? resolution.transposed() : resolution);
}

void CameraWorkerLinux::onCameraStarter()
{
    emit cameraStarted();
}

void CameraWorkerLinux::onCameraStopped()
{
    emit cameraStopped();
}
