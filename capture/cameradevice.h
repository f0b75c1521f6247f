#pragma once

#include "capture/deviceformats.h"

#include <QString>

class UsbBus;

namespace nsVideoLM {
struct stUVCCameraProp;
}

// A USB Video Class camera found by its id string, and the formats and frames it declares.
// The id is a hexadecimal 64-bit number: the product id in bits 0-15, the vendor id in bits
// 16-31 and the USB location in bits 32-63, where 0xFFFFFFFF means any location.
class CameraDevice
{
public:
    static constexpr quint32 AnyLocation = 0xFFFFFFFFu;

    struct Id
    {
        quint16 vendorId = 0;
        quint16 productId = 0;
        quint32 locationId = 0;
    };

    CameraDevice(const QString& id, const QString& name, UsbBus* bus = nullptr);
    explicit CameraDevice(const nsVideoLM::stUVCCameraProp* camera, UsbBus* bus = nullptr);
    virtual ~CameraDevice();

    // Finds the device; true when one was taken.
    bool Init();
    // True when a device was found (the name is kept as the callers know it).
    bool isEmprty() const { return _locationId != 0; }
    quint32 locationId() const { return _locationId; }

    // fillFormats(), then the table.
    DeviceFormats getFormats();
    // Reads the formats of the device's current configuration; on failure the table stays.
    void fillFormats();

    QString getDevName() const { return _devName; }
    QString getDevID() const { return _devID; }

    static bool parseId(const QString& text, Id* id);

private:
    UsbBus& bus() const;

    QString _devName;
    QString _devID;
    QString _devUniqueID;
    DeviceFormats _formats;
    UsbBus* _bus;
    quint32 _locationId = 0;
};
