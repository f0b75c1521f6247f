/*
 * Keeps the test switches for the virtual devices (per-device faults, whether session creation
 * fails, the frame rate) in one registry guarded by one mutex, and implements the Pacer with which
 * a virtual device sleeps until its next picture or block is due while interrupt() can end that
 * sleep early. Devices read their faults when constructed, whereas the camera reads the frame rate
 * again for every picture.
 */
#include "capture/virtualdevices.h"

#include <QHash>

const QString VirtualDevices::DocumentCameraId = QStringLiteral("lumora-virtual-document-camera");
const QString VirtualDevices::PipCameraId = QStringLiteral("lumora-virtual-pip-camera");
const QString VirtualDevices::MicrophoneId = QStringLiteral("lumora-virtual-microphone");
const QString VirtualDevices::DocumentCameraName = QStringLiteral("Virtual Document Camera");
const QString VirtualDevices::PipCameraName = QStringLiteral("Virtual Second Camera");
const QString VirtualDevices::MicrophoneName = QStringLiteral("Virtual Microphone");

namespace {
struct Registry
{
    std::mutex mutex;
    QHash<QString, VirtualDevices::Faults> faults;
    bool sessionCreationFails = false;
    int framesPerSecond = VirtualDevices::DefaultFramesPerSecond;
};

Registry& registry()
{
    // Created once on first use; C++ guarantees a single initialisation even when first calls
    // race.
    static Registry instance;
    return instance;
}
}  // namespace

bool VirtualDevices::enabled()
{
    // Only the exact value 1 counts.
    return qgetenv("LUMORA_VIRTUAL_DEVICES") == "1";
}

QVector<QSize> VirtualDevices::cameraSizes()
{
    return {QSize(640, 480), QSize(1280, 720), QSize(1920, 1080), QSize(3840, 2160)};
}

bool VirtualDevices::isCamera(const QString& uniqueId)
{
    return uniqueId == DocumentCameraId || uniqueId == PipCameraId;
}

bool VirtualDevices::isMicrophone(const QString& uniqueId)
{
    return uniqueId == MicrophoneId;
}

void VirtualDevices::setFaults(const QString& uniqueId, const Faults& faults)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().faults.insert(uniqueId, faults);
}

VirtualDevices::Faults VirtualDevices::faults(const QString& uniqueId)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    // A device without an entry gets default Faults, which means no faults.
    return registry().faults.value(uniqueId);
}

void VirtualDevices::setSessionCreationFails(bool fails)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().sessionCreationFails = fails;
}

bool VirtualDevices::sessionCreationFails()
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    return registry().sessionCreationFails;
}

void VirtualDevices::setFramesPerSecond(int fps)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    // Clamped to 1..1000, so the camera's frame period stays between 1 ms and 1 s.
    registry().framesPerSecond = qBound(1, fps, 1000);
}

int VirtualDevices::framesPerSecond()
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    return registry().framesPerSecond;
}

void VirtualDevices::reset()
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().faults.clear();
    registry().sessionCreationFails = false;
    registry().framesPerSecond = DefaultFramesPerSecond;
}

bool VirtualDevices::Pacer::sleepUntil(Clock::time_point when)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // True only when wake() set the flag; the flag is cleared either way, so a wake() made before
    // the call ends the next sleep at once and counts only once.
    const bool woken = m_condition.wait_until(lock, when, [this] { return m_woken; });
    m_woken = false;
    return !woken;
}

void VirtualDevices::Pacer::wake()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_woken = true;
    }
    m_condition.notify_all();
}
