#include "capture/alsadevicelist.h"

#include "capture/alsaio.h"
#include "capture/capturelog.h"

#include <QDebug>
#include <QHash>

#include <cerrno>
#include <mutex>

namespace {
// What the last successful probe of each device found. The lists are made on the main thread,
// a microphone may be opened on the thread of its capture session: one lock over the table, a
// std::mutex, which ThreadSanitizer sees (a QMutex it cannot).
struct ProbeMemory
{
    std::mutex mutex;
    QHash<QString, AlsaIo::Capabilities> found;  // by device id, under mutex
};

ProbeMemory& probeMemory()
{
    static ProbeMemory memory;
    return memory;
}
}  // namespace

QVector<unsigned> AlsaDeviceList::usualRates()
{
    return {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000};
}

bool AlsaDeviceList::probe(AlsaIo& io, Device* device)
{
    AlsaIo::Capabilities found;
    const QByteArray name = device->id.toLocal8Bit();
    const int err = io.probe(name.constData(), usualRates(), &found);
    ProbeMemory& memory = probeMemory();
    {
        std::lock_guard<std::mutex> lock(memory.mutex);
        if (err >= 0) {
            memory.found.insert(device->id, found);
        } else {
            const auto known = memory.found.constFind(device->id);
            const bool keep = err == -EBUSY && known != memory.found.cend();
            qCDebug(lcCapture) << "microphone" << device->id << "cannot be probed:" << snd_strerror(err)
                               << (keep ? "- keeping what its last probe found" : "");
            if (!keep)
                return false;
            found = *known;
        }
    }
    device->channelsMin = found.channelsMin;
    device->channelsMax = found.channelsMax;
    device->rates = found.rates;
    return true;
}

QVector<AlsaDeviceList::Device> AlsaDeviceList::scan()
{
    return scan(AlsaIo::system());
}

QVector<AlsaDeviceList::Device> AlsaDeviceList::scan(AlsaIo& io)
{
    QVector<Device> devices;
    const QVector<AlsaIo::CaptureDevice> found = io.captureDevices();
    for (const AlsaIo::CaptureDevice& capture : found) {
        Device device;
        device.id = capture.id;
        device.name = capture.name;
        device.modelId = capture.driver;
        probe(io, &device);
        devices.append(device);
    }
    return devices;
}
