#include "support/virtualcamerafixtures.h"

#include "capture/virtualdevices.h"
#include "core/sharedmetatypes.h"

namespace testsupport {

namespace {
constexpr int FastFramesPerSecond = 200;
}

void useVirtualDevices()
{
    qputenv("LUMORA_VIRTUAL_DEVICES", "1");
    registerSharedMetaTypes();
    VirtualDevices::setFramesPerSecond(FastFramesPerSecond);
}

void resetVirtualDevices()
{
    VirtualDevices::reset();
    VirtualDevices::setFramesPerSecond(FastFramesPerSecond);
}

nsVideoLM::CameraCfg virtualDocumentCamera(const QSize& size)
{
    nsVideoLM::CameraCfg camera;
    camera.devName = VirtualDevices::DocumentCameraName;
    camera.devUniqueID = VirtualDevices::DocumentCameraId;
    camera.codec = QStringLiteral("BGRA");
    camera.resolution = size;
    return camera;
}

nsVideoLM::CameraCfg virtualSecondCamera(const QSize& size)
{
    nsVideoLM::CameraCfg camera = virtualDocumentCamera(size);
    camera.devName = VirtualDevices::PipCameraName;
    camera.devUniqueID = VirtualDevices::PipCameraId;
    return camera;
}

nsVideoLM::MicCfg virtualMicrophone(float kHz)
{
    nsVideoLM::MicCfg mic;
    mic.devName = VirtualDevices::MicrophoneName;
    mic.devUniqueID = VirtualDevices::MicrophoneId;
    mic.stereo = true;
    mic.sampleRate = kHz;
    mic.legacySampleRate = false;
    return mic;
}

}  // namespace testsupport
