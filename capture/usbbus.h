#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// Read-only view of the USB devices attached to this computer: what they declare, from the
// descriptors the system has already read. Nothing here opens, claims, resets or suspends a
// device. A device is named by its location: the bus number in the top 8 bits, then the port
// path one port per 4 bits, outermost first.
class UsbBus
{
public:
    struct Device
    {
        quint16 vendorId = 0;
        quint16 productId = 0;
        quint32 locationId = 0;
    };

    virtual ~UsbBus() = default;
    virtual QList<Device> devices() = 0;
    // The 18-byte device descriptor, as the device sent it.
    virtual bool deviceDescriptor(quint32 locationId, QByteArray* descriptor) = 0;
    // The descriptor set of the device's current configuration (wTotalLength bytes).
    virtual bool activeConfiguration(quint32 locationId, QByteArray* descriptors) = 0;

    // The location of the device on bus `bus` behind `ports` (outermost first); ports past
    // the sixth have no room and are left out.
    static quint32 locationOf(int bus, const QList<int>& ports)
    {
        quint32 location = quint32(bus & 0xFF) << 24;
        for (int i = 0; i < ports.size() && i < 6; ++i)
            location |= quint32(ports[i] & 0xF) << (20 - 4 * i);
        return location;
    }

    // libusb over the real devices.
    static UsbBus& system();
};
