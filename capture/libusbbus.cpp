/*
 * Implements UsbBus with libusb. UsbBus::system returns one process-wide LibusbBus that holds the
 * libusb context, and devices lists each device's vendor, product and location. The two descriptor
 * calls find a device by location again through withDevice. They rebuild its descriptors as
 * little-endian bytes in the wire layout, so callers parse what the device itself sends. A failed
 * libusb_init leaves the context null, and every call then returns nothing or false.
 */
#include "capture/libusbbus.h"

#include "capture/capturelog.h"
#include "capture/usbexception.h"

#include <libusb.h>

#include <memory>

namespace {

struct DeviceListDeleter
{
    // The argument 1 also unreferences each device, so no libusb_device from the list may be used
    // after the list is freed.
    void operator()(libusb_device** list) const { libusb_free_device_list(list, 1); }
};
using DeviceList = std::unique_ptr<libusb_device*, DeviceListDeleter>;

struct ConfigDeleter
{
    void operator()(libusb_config_descriptor* config) const { libusb_free_config_descriptor(config); }
};

void logFailure(const char* attempt, int code)
{
    qCWarning(lcCapture).noquote() << QString::fromLatin1(attempt) + " failed: "
            + QString::fromStdString(USBException::descriptionForError(code));
}

// Writes the low byte first, which is USB's little-endian order: 0x1234 becomes 34 12.
void append16(QByteArray& bytes, uint16_t value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
}

// libusb hands out the configuration parsed, with the class-specific descriptors kept as
// "extra" bytes after their interface or endpoint; this lays them out again in wire order.
QByteArray serialise(const libusb_config_descriptor& config)
{
    QByteArray bytes;
    // The 9-byte configuration header is written first with wTotalLength zero, because the total
    // is known only after every interface, endpoint and extra block has been appended.
    bytes.append(char(9));
    bytes.append(char(LIBUSB_DT_CONFIG));
    append16(bytes, 0);  // wTotalLength, filled in at the end
    bytes.append(char(config.bNumInterfaces));
    bytes.append(char(config.bConfigurationValue));
    bytes.append(char(config.iConfiguration));
    bytes.append(char(config.bmAttributes));
    bytes.append(char(config.MaxPower));
    // The configuration's own class-specific bytes come straight after its header and before the
    // first interface.
    bytes.append(reinterpret_cast<const char*>(config.extra), config.extra_length);
    for (int i = 0; i < config.bNumInterfaces; ++i) {
        const libusb_interface& interface = config.interface[i];
        // Each alternate setting gets its own interface header, followed by its extra bytes and
        // then its endpoints.
        for (int a = 0; a < interface.num_altsetting; ++a) {
            const libusb_interface_descriptor& setting = interface.altsetting[a];
            bytes.append(char(9));
            bytes.append(char(LIBUSB_DT_INTERFACE));
            bytes.append(char(setting.bInterfaceNumber));
            bytes.append(char(setting.bAlternateSetting));
            bytes.append(char(setting.bNumEndpoints));
            bytes.append(char(setting.bInterfaceClass));
            bytes.append(char(setting.bInterfaceSubClass));
            bytes.append(char(setting.bInterfaceProtocol));
            bytes.append(char(setting.iInterface));
            bytes.append(reinterpret_cast<const char*>(setting.extra), setting.extra_length);
            for (int e = 0; e < setting.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor& endpoint = setting.endpoint[e];
                // Writes the standard 7-byte endpoint header, followed immediately by that
                // endpoint's class-specific bytes.
                bytes.append(char(7));
                bytes.append(char(LIBUSB_DT_ENDPOINT));
                bytes.append(char(endpoint.bEndpointAddress));
                bytes.append(char(endpoint.bmAttributes));
                append16(bytes, endpoint.wMaxPacketSize);
                bytes.append(char(endpoint.bInterval));
                bytes.append(reinterpret_cast<const char*>(endpoint.extra), endpoint.extra_length);
            }
        }
    }
    // wTotalLength has 16 bits, so the stored length is capped at 65535, while the array is
    // returned whole.
    const int total = qMin(bytes.size(), 0xFFFF);
    bytes[2] = char(total & 0xFF);
    bytes[3] = char(total >> 8);
    return bytes;
}

}  // namespace

UsbBus& UsbBus::system()
{
    // A function-local static is made on first call and destroyed at program exit, which is when
    // libusb_exit runs.
    static LibusbBus bus;
    return bus;
}

LibusbBus::LibusbBus()
{
    const int result = libusb_init(&_context);
    if (result != LIBUSB_SUCCESS) {
        logFailure("libusb_init", result);
        // A null context marks the bus as unusable for every later call.
        _context = nullptr;
    }
}

LibusbBus::~LibusbBus()
{
    if (_context)
        libusb_exit(_context);
}

quint32 LibusbBus::locationOf(libusb_device* device)
{
    // Seven entries are USB's greatest hub depth. A negative count, which libusb returns as an
    // error, leaves the path empty.
    uint8_t ports[7];
    const int count = libusb_get_port_numbers(device, ports, sizeof ports);
    QList<int> path;
    for (int i = 0; i < count; ++i)
        path.append(ports[i]);
    return UsbBus::locationOf(libusb_get_bus_number(device), path);
}

QList<UsbBus::Device> LibusbBus::devices()
{
    QList<Device> found;
    if (!_context)
        return found;
    libusb_device** raw = nullptr;
    const ssize_t count = libusb_get_device_list(_context, &raw);
    if (count < 0) {
        logFailure("libusb_get_device_list", int(count));
        return found;
    }
    // The list is freed on every return, so devices are only touched inside the loop.
    const DeviceList list(raw);
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor{};
        const int result = libusb_get_device_descriptor(raw[i], &descriptor);
        if (result != LIBUSB_SUCCESS) {
            logFailure("libusb_get_device_descriptor", result);
            // A device whose descriptor cannot be read is skipped, and the rest are still listed.
            continue;
        }
        found.append(Device{descriptor.idVendor, descriptor.idProduct, locationOf(raw[i])});
    }
    return found;
}

template<typename Use>
bool LibusbBus::withDevice(quint32 locationId, Use use)
{
    if (!_context)
        return false;
    libusb_device** raw = nullptr;
    // Each lookup enumerates the bus again, so a device unplugged since devices() makes the call
    // return false.
    const ssize_t count = libusb_get_device_list(_context, &raw);
    if (count < 0) {
        logFailure("libusb_get_device_list", int(count));
        return false;
    }
    const DeviceList list(raw);
    for (ssize_t i = 0; i < count; ++i) {
        // Takes the first match. use runs while the list still holds its references, so the device
        // stays valid during the call.
        if (locationOf(raw[i]) == locationId)
            return use(raw[i]);
    }
    return false;
}

bool LibusbBus::deviceDescriptor(quint32 locationId, QByteArray* descriptor)
{
    return withDevice(locationId, [descriptor](libusb_device* device) {
        libusb_device_descriptor d{};
        const int result = libusb_get_device_descriptor(device, &d);
        if (result != LIBUSB_SUCCESS) {
            logFailure("libusb_get_device_descriptor", result);
            return false;
        }
        QByteArray bytes;
        // Rebuilds the standard 18-byte device descriptor field by field, with multi-byte fields
        // little-endian.
        bytes.append(char(d.bLength));
        bytes.append(char(d.bDescriptorType));
        append16(bytes, d.bcdUSB);
        bytes.append(char(d.bDeviceClass));
        bytes.append(char(d.bDeviceSubClass));
        bytes.append(char(d.bDeviceProtocol));
        bytes.append(char(d.bMaxPacketSize0));
        append16(bytes, d.idVendor);
        append16(bytes, d.idProduct);
        append16(bytes, d.bcdDevice);
        bytes.append(char(d.iManufacturer));
        bytes.append(char(d.iProduct));
        bytes.append(char(d.iSerialNumber));
        bytes.append(char(d.bNumConfigurations));
        *descriptor = bytes;
        return true;
    });
}

bool LibusbBus::activeConfiguration(quint32 locationId, QByteArray* descriptors)
{
    return withDevice(locationId, [descriptors](libusb_device* device) {
        libusb_config_descriptor* raw = nullptr;
        // Reads the configuration currently active, not one chosen by index.
        const int result = libusb_get_active_config_descriptor(device, &raw);
        if (result != LIBUSB_SUCCESS) {
            logFailure("libusb_get_active_config_descriptor", result);
            return false;
        }
        // The parsed configuration is freed when the lambda returns, after it has been serialised.
        const std::unique_ptr<libusb_config_descriptor, ConfigDeleter> config(raw);
        *descriptors = serialise(*config);
        return true;
    });
}
