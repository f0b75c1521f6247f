/*
 * Shared behaviour of the capture workers: the video processor pointer that the capture thread
 * reads, forwarding of pictures to it, and the hand-off of audio notices to the worker's own
 * thread. The recording, rotation-support and connection hooks do nothing here and are for
 * subclasses to override.
 */
#include "capture/cameraworkerbace.h"

#include "core/cameraviewstate.h"

#include <QImage>
#include <QMetaObject>

CameraWorkerBace::CameraWorkerBace()
    : QObject(nullptr)
{
}

CameraWorkerBace::~CameraWorkerBace() = default;

void CameraWorkerBace::startRecord() {}

void CameraWorkerBace::stopRecord() {}

bool CameraWorkerBace::hardwareRotationSupport()
{
    return false;
}

void CameraWorkerBace::setOwner(QObject* owner)
{
    m_owner = owner;
}

void CameraWorkerBace::setVideoProcessor(VideoFrameSink* processor)
{
    VideoFrameSink* current = videoProcessor();
    // Old connections are cleared only when a different processor replaces the current one. The
    // connection hook still runs when the same processor is set again.
    if (current && current != processor)
        clearVideoProcessorConnections();
    // This release store pairs with the acquire load in videoProcessor(), so the capture thread
    // sees a fully set up processor.
    m_videoProcessor.store(processor, std::memory_order_release);
    setVideoProcessorConnections();
}

void CameraWorkerBace::applyRotationFromState(const nsVideoLM::CameraViewState& state)
{
    setRotation(state.rotation);
}

void CameraWorkerBace::notifyDeviceStatus(const QString& id, DeviceKind kind, DeviceStatus code,
    const QString& message)
{
    emit videoDeviceStatus(id, kind, code, message);
}

void CameraWorkerBace::setAudioDataContainer(const QSharedPointer<audioDataContainer>&) {}

void CameraWorkerBace::clearVideoProcessorConnections() {}

void CameraWorkerBace::setVideoProcessorConnections() {}

void CameraWorkerBace::reciveNextImageFromCamera(const QImage* image)
{
    // The pointer is loaded once, so a processor swapped in meanwhile does not change which one
    // gets this picture.
    if (VideoFrameSink* processor = videoProcessor())
        processor->newVideoFrame(image);
}

void CameraWorkerBace::reciveNextAudioFrame()
{
    // A queued invoke by name posts the signal to the worker's thread. It is emitted only once
    // that thread's event loop runs.
    QMetaObject::invokeMethod(this, "newAudioFrame", Qt::QueuedConnection);
}
