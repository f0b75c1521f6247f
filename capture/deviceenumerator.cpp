/*
 * Builds the device lists that the settings and capture code choose from. Cameras come from a V4L2
 * scan, each with its sizes mapped to the format names offered at them, followed by the two
 * virtual cameras when they are switched on. Microphones come from an ALSA scan, then the virtual
 * microphone, then a closing None record.
 */
#include "capture/deviceenumerator.h"

#include "capture/alsadevicelist.h"
#include "capture/alsaio.h"
#include "capture/v4l2devicelist.h"
#include "capture/v4l2formats.h"
#include "capture/v4l2io.h"
#include "capture/virtualdevices.h"

namespace {
// Every microphone captures linear PCM, converted to 32-bit float.
constexpr uint linearPcmCode = 0x6C70636Du;  // 'lpcm'

nsVideoLM::MicCfg micRecord(const QString& name, const QString& modelId, const QString& uniqueId, bool stereo)
{
    // Every microphone record gets the same sub-type, sample-rate value and legacy flag; only the
    // name, the ids and the stereo flag differ.
    nsVideoLM::MicCfg mic;
    mic.devName = name;
    mic.devModelID = modelId;
    mic.devUniqueID = uniqueId;
    mic.subType = DeviceEnumerator::fourCharCodeToString(linearPcmCode);
    mic.stereo = stereo;
    mic.sampleRate = -1.0f;
    mic.legacySampleRate = true;
    return mic;
}
}  // namespace

bool DeviceEnumerator::connectedCamerasList(QVector<nsVideoLM::stUVCCameraProp>& list, bool)
{
    // The list is appended to, so the result is measured against the size it had on entry.
    const int before = list.size();
    const QVector<V4l2DeviceList::Device> devices = V4l2DeviceList::scan(V4l2Io::system());
    for (const V4l2DeviceList::Device& device : devices) {
        nsVideoLM::stUVCCameraProp camera;
        camera.devName = device.name;
        camera.devModelID = device.modelId;
        camera.devUniqueID = device.uniqueId;
        for (const V4l2Formats::Offer& offer : device.offers)
            camera.formats[offer.size].insert(V4l2Formats::formatName(offer.fourcc));
        list.append(camera);
    }
    if (VirtualDevices::enabled()) {
        // Both virtual cameras offer every virtual size, and each size only as BGRA.
        for (const auto& [id, name] : {std::pair{VirtualDevices::DocumentCameraId, VirtualDevices::DocumentCameraName},
                                       std::pair{VirtualDevices::PipCameraId, VirtualDevices::PipCameraName}}) {
            nsVideoLM::stUVCCameraProp camera;
            camera.devName = name;
            camera.devModelID = QStringLiteral("Lumora virtual camera");
            camera.devUniqueID = id;
            for (const QSize& size : VirtualDevices::cameraSizes())
                camera.formats[size].insert(QStringLiteral("BGRA"));
            list.append(camera);
        }
    }
    return list.size() > before;
}

bool DeviceEnumerator::connectedMicsList(QVector<nsVideoLM::MicCfg>& list)
{
    return connectedMicsList(list, AlsaIo::system());
}

bool DeviceEnumerator::connectedMicsList(QVector<nsVideoLM::MicCfg>& list, AlsaIo& io)
{
    const QVector<AlsaDeviceList::Device> devices = AlsaDeviceList::scan(io);
    // a device whose channels are unknown (0) is no stereo one
    for (const AlsaDeviceList::Device& device : devices)
        list.append(micRecord(device.name, device.modelId, device.id, device.channelsMax >= 2));
    if (VirtualDevices::enabled()) {
        // The virtual microphone counts as stereo unless it has exactly one channel.
        list.append(micRecord(VirtualDevices::MicrophoneName, QStringLiteral("Lumora virtual microphone"),
                              VirtualDevices::MicrophoneId, VirtualDevices::MicrophoneChannels != 1));
    }
    // The None record is appended last on every call, so the list is never left without it.
    nsVideoLM::MicCfg none = micRecord(QStringLiteral("None"), QStringLiteral("None"), QStringLiteral("None"), false);
    none.subType = QStringLiteral("None");
    list.append(none);
    return true;
}

QString DeviceEnumerator::fourCharCodeToString(const uint& code)
{
    QString text;
    // Bytes are taken from the most significant down, and the first zero byte ends the text. For
    // example, 0x41420043 yields "AB", and a code with a zero top byte yields an empty string.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char byte = char((code >> shift) & 0xFF);
        if (byte == 0)
            break;
        text.append(QLatin1Char(byte));
    }
    return text;
}
