// Manual probe, not a benchmark: lists the USB video devices attached to this computer with the
// formats, frame sizes and frame rates they declare, read-only. With --controls /dev/videoN it
// also prints that camera's picture controls on the 0..1 scale.

#include "capture/cameradevice.h"
#include "capture/deviceformats.h"
#include "capture/usbbus.h"
#include "capture/uvccameracontrol.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

namespace {

// Intervals are in 100 ns units, so the rate is 1e7 / interval: 333,333 gives 30.0 fps. Zero and
// NoInterval print "-", which also avoids a division by zero.
QString rate(quint32 interval)
{
    // intervals are in 100 ns units
    return interval == 0 || interval == DeviceFormats::NoInterval ? QStringLiteral("-")
                                                                  : QString::number(1e7 / interval, 'f', 1);
}

// Only reads the controls and prints them. Returns false, after saying so, when the device cannot
// be opened.
bool listControls(QTextStream& out, const QString& path)
{
    const std::unique_ptr<UVCCameraControl> controls = UVCCameraControl::forDevice(path);
    if (!controls->isOpen()) {
        out << "cannot open " << path << "\n";
        return false;
    }
    out << "controls of " << path << ":\n";
    out << "  auto exposure " << (controls->getAutoExposure() ? "on" : "off") << ", exposure "
        << controls->getExposure() << "\n";
    out << "  brightness " << controls->getBrightness() << ", contrast " << controls->getContrast() << ", gain "
        << controls->getGain() << "\n";
    out << "  saturation " << controls->getSaturation() << ", sharpness " << controls->getSharpness() << "\n";
    out << "  white balance " << controls->getWhiteBalance() << ", auto white balance "
        << (controls->getAutoWhiteBalance() ? "on" : "off") << "\n";
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList arguments = app.arguments();
    // Index 0 is the program's own name, so a match must be after it and have a path after it.
    // "--controls" given with no path falls through to the device listing.
    const int controlsAt = arguments.indexOf(QStringLiteral("--controls"));
    if (controlsAt > 0 && controlsAt + 1 < arguments.size()) {
        return listControls(out, arguments.at(controlsAt + 1)) ? 0 : 1;
    }

    int cameras = 0;
    const QList<UsbBus::Device> devices = UsbBus::system().devices();
    for (const UsbBus::Device& device : devices) {
        // The id is 16 uppercase hex digits: eight of location, then four of vendor and four of
        // product. For example, location 0x00100000, vendor 0x1234 and product 0x5678 give
        // "0010000012345678".
        const QString id = QStringLiteral("%1%2%3")
                               .arg(device.locationId, 8, 16, QLatin1Char('0'))
                               .arg(device.vendorId, 4, 16, QLatin1Char('0'))
                               .arg(device.productId, 4, 16, QLatin1Char('0'))
                               .toUpper();
        CameraDevice camera(id, QString());
        // Devices that fail Init or declare no formats are skipped and not counted as cameras.
        if (!camera.Init())
            continue;
        const DeviceFormats formats = camera.getFormats();
        if (formats.isEmpty())
            continue;
        ++cameras;
        // Vendor, product and location are printed in lowercase hex here, while the id after them
        // stays uppercase.
        out << QStringLiteral("%1:%2 at location 0x%3, id %4\n")
                   .arg(device.vendorId, 4, 16, QLatin1Char('0'))
                   .arg(device.productId, 4, 16, QLatin1Char('0'))
                   .arg(device.locationId, 8, 16, QLatin1Char('0'))
                   .arg(id);
        out << "  default format " << formats.defaultFormat() << "\n";
        for (const QString& name : formats.formats()) {
            out << "  " << name << " (index " << formats.indexForFormat(name) << ")\n";
            for (const QSize& size : formats.framesForFormat(name)) {
                // The max interval is the longest time between frames, so its rate is the slowest
                // one the frame size allows.
                out << "    " << size.width() << "x" << size.height() << " frame " << formats.indexForFrame(name, size)
                    << ", " << rate(formats.defaultTimeIntervalForFrame(name, size)) << " fps default, "
                    << rate(formats.maxTimeIntervalForFrame(name, size)) << " fps slowest\n";
            }
        }
    }
    // The first count covers every USB device found, including those skipped as not cameras.
    out << devices.size() << " USB devices, " << cameras << " of them video cameras\n";
    return 0;
}
