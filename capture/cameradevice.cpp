/*
 * Finds a UVC camera on a USB bus from its hexadecimal id and reads the formats its active
 * configuration declares. Init() must succeed first: it sets the location that fillFormats()
 * passes to the bus for the device and configuration descriptors. Without a bus given, the system
 * bus is used.
 */
#include "capture/cameradevice.h"

#include "capture/capturelog.h"
#include "capture/usbbus.h"
#include "core/stuvccameraprop.h"

namespace {

// Size of a standard USB device descriptor; a shorter read is treated as failure.
constexpr int DeviceDescriptorLength = 18;

}  // namespace

CameraDevice::CameraDevice(const QString& id, const QString& name, UsbBus* bus)
    : _devName(name)
    , _devID(id)
    , _bus(bus)
{
}

CameraDevice::CameraDevice(const nsVideoLM::stUVCCameraProp* camera, UsbBus* bus)
    : _bus(bus)
{
    if (!camera)
        return;
    _devName = camera->devName;
    _devID = camera->devModelID;
    _devUniqueID = camera->devUniqueID;
}

CameraDevice::~CameraDevice() = default;

UsbBus& CameraDevice::bus() const
{
    return _bus ? *_bus : UsbBus::system();
}

bool CameraDevice::parseId(const QString& text, Id* id)
{
    bool ok = false;
    // Example: "12345678abcd" gives productId 0xabcd, vendorId 0x5678 and locationId 0x1234; text
    // that is not hexadecimal or exceeds 64 bits fails.
    const quint64 value = text.toULongLong(&ok, 16);
    if (!ok)
        return false;
    id->productId = quint16(value & 0xFFFF);
    id->vendorId = quint16((value >> 16) & 0xFFFF);
    id->locationId = quint32(value >> 32);
    return true;
}

bool CameraDevice::Init()
{
    Id id;
    if (!parseId(_devID, &id)) {
        qCDebug(lcCapture).noquote() << "Could not parse device iD string " + _devID + "sizeof(ulong) "
                + QString::number(sizeof(quint64));
        return false;
    }
    const QList<UsbBus::Device> devices = bus().devices();
    for (const UsbBus::Device& device : devices) {
        if (device.vendorId != id.vendorId || device.productId != id.productId)
            continue;
        // With AnyLocation the first device on the bus with matching vendor and product is taken.
        if (id.locationId != AnyLocation && device.locationId != id.locationId)
            continue;
        _locationId = device.locationId;
        return true;
    }
    return false;
}

DeviceFormats CameraDevice::getFormats()
{
    fillFormats();
    return _formats;
}

void CameraDevice::fillFormats()
{
    QByteArray device;
    if (!bus().deviceDescriptor(_locationId, &device) || device.size() < DeviceDescriptorLength) {
        qCDebug(lcCapture) << "getFormats Error: could not get device descriptor";
        return;
    }
    QByteArray configuration;
    // 9 is the configuration descriptor's header size, which holds wTotalLength at bytes 2 and 3.
    if (!bus().activeConfiguration(_locationId, &configuration) || configuration.size() < 9) {
        qCDebug(lcCapture) << "getFormats Error: getCurrentPortConfiguration";
        return;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(configuration.constData());
    // never past what was read, whatever wTotalLength claims
    const int total = qMin(int(Swap16(bytes + 2)), configuration.size());
    _formats.readFormatsForConfiguration(bytes, total);
}
