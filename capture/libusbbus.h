#pragma once

#include "capture/usbbus.h"

struct libusb_context;
struct libusb_device;

// UsbBus over libusb-1.0. Only calls that read the descriptors the kernel keeps are used, so it
// needs no access rights to the device nodes.
class LibusbBus : public UsbBus
{
public:
    LibusbBus();
    ~LibusbBus() override;
    LibusbBus(const LibusbBus&) = delete;
    LibusbBus& operator=(const LibusbBus&) = delete;

    QList<Device> devices() override;
    bool deviceDescriptor(quint32 locationId, QByteArray* descriptor) override;
    bool activeConfiguration(quint32 locationId, QByteArray* descriptors) override;

    static quint32 locationOf(libusb_device* device);

private:
    // Calls use(device) for the device at locationId; false when there is none.
    template<typename Use>
    bool withDevice(quint32 locationId, Use use);

    libusb_context* _context = nullptr;
};
