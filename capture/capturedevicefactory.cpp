/*
 * Turns a unique id into an open device or a new capture session. Virtual devices take precedence
 * while they are switched on, and their fault settings can make opening or session creation return
 * null.
 */
#include "capture/capturedevicefactory.h"

#include "capture/alsaio.h"
#include "capture/alsamicrophone.h"
#include "capture/capturesession.h"
#include "capture/v4l2camera.h"
#include "capture/v4l2devicelist.h"
#include "capture/v4l2io.h"
#include "capture/virtualcamera.h"
#include "capture/virtualdevices.h"
#include "capture/virtualmicrophone.h"

std::unique_ptr<VideoSource> CaptureDeviceFactory::openCamera(const QString& uniqueId, const QString& name)
{
    if (VirtualDevices::enabled() && VirtualDevices::isCamera(uniqueId)) {
        // A fault set for this id makes opening fail without creating the device.
        if (VirtualDevices::faults(uniqueId).failOpen)
            return nullptr;
        return std::make_unique<VirtualCamera>(uniqueId, name);
    }
    // The V4L2 devices are scanned on each call. The first one with a matching unique id is opened
    // at its device path, and null comes back if none matches or open() fails.
    const QVector<V4l2DeviceList::Device> devices = V4l2DeviceList::scan(V4l2Io::system());
    for (const V4l2DeviceList::Device& device : devices) {
        if (device.uniqueId != uniqueId)
            continue;
        auto camera = std::make_unique<V4l2Camera>(V4l2Io::system(), device.path, name);
        if (!camera->open())
            return nullptr;
        return camera;
    }
    return nullptr;
}

std::unique_ptr<AudioSource> CaptureDeviceFactory::openMicrophone(const QString& uniqueId, const QString& name)
{
    if (VirtualDevices::enabled() && VirtualDevices::isMicrophone(uniqueId)) {
        if (VirtualDevices::faults(uniqueId).failOpen)
            return nullptr;
        return std::make_unique<VirtualMicrophone>(uniqueId);
    }
    // ALSA microphones are opened by id directly, without a device scan.
    auto microphone = std::make_unique<AlsaMicrophone>(AlsaIo::system(), uniqueId, name);
    if (!microphone->open())
        return nullptr;
    return microphone;
}

std::unique_ptr<CaptureSession> CaptureDeviceFactory::createSession()
{
    if (VirtualDevices::sessionCreationFails())
        return nullptr;
    return std::make_unique<CaptureSession>();
}
