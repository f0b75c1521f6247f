/*
 * Translates between callers' values of 0 to 1 and V4L2 control values, through a
 * CameraControlBackend that does the device I/O. The factories look up a V4L2 node, by USB
 * location or by vendor and product id, and wrap a V4l2CameraControlBackend for it. When no node
 * is found they still return an object, but with no backend, so all its requests fail. Each get or
 * set first reads the control's range from the backend and maps linearly between that range and
 * 0..1, so nothing is cached between calls. Auto exposure and auto white balance are written as
 * raw modes rather than mapped values.
 */
#include "capture/uvccameracontrol.h"

#include "capture/cameracontrolbackend.h"
#include "capture/capturelog.h"
#include "capture/v4l2cameracontrolbackend.h"

#include <linux/videodev2.h>

#include <cmath>

UVCCameraControl::UVCCameraControl(std::unique_ptr<CameraControlBackend> backend)
    : _backend(std::move(backend))
{
}

UVCCameraControl::~UVCCameraControl() = default;

std::unique_ptr<UVCCameraControl> UVCCameraControl::forDevice(const QString& devicePath, V4l2Io* io)
{
    return std::make_unique<UVCCameraControl>(std::make_unique<V4l2CameraControlBackend>(devicePath, io));
}

std::unique_ptr<UVCCameraControl> UVCCameraControl::forLocationId(
    quint32 locationId, const V4l2SysfsNodes& nodes, V4l2Io* io)
{
    // An empty node name means no match; the warning prints the location as eight hex digits,
    // padded with zeros.
    const QString node = nodes.nodeForLocation(locationId);
    if (node.isEmpty()) {
        qCWarning(lcCapture).noquote()
            << QStringLiteral("CameraControl Error: no video node for USB location 0x%1").arg(locationId, 8, 16, QLatin1Char('0'));
        return std::make_unique<UVCCameraControl>(nullptr);
    }
    return forDevice(node, io);
}

std::unique_ptr<UVCCameraControl> UVCCameraControl::forVendorId(
    quint16 vendorId, quint16 productId, const V4l2SysfsNodes& nodes, V4l2Io* io)
{
    const QString node = nodes.nodeForIds(vendorId, productId);
    if (node.isEmpty()) {
        qCWarning(lcCapture).noquote() << QStringLiteral("CameraControl Error: no video node for USB device %1:%2")
                                              .arg(vendorId, 4, 16, QLatin1Char('0'))
                                              .arg(productId, 4, 16, QLatin1Char('0'));
        return std::make_unique<UVCCameraControl>(nullptr);
    }
    return forDevice(node, io);
}

// Maps each Control onto its V4L2 control id; the final return 0 is reached only for a value
// outside the enum.
quint32 UVCCameraControl::v4l2Id(Control control)
{
    switch (control) {
    case Control::AutoExposure:
        return V4L2_CID_EXPOSURE_AUTO;
    case Control::Exposure:
        return V4L2_CID_EXPOSURE_ABSOLUTE;
    case Control::Brightness:
        return V4L2_CID_BRIGHTNESS;
    case Control::Contrast:
        return V4L2_CID_CONTRAST;
    case Control::Gain:
        return V4L2_CID_GAIN;
    case Control::Saturation:
        return V4L2_CID_SATURATION;
    case Control::Sharpness:
        return V4L2_CID_SHARPNESS;
    case Control::WhiteBalance:
        return V4L2_CID_WHITE_BALANCE_TEMPERATURE;
    case Control::AutoWhiteBalance:
        return V4L2_CID_AUTO_WHITE_BALANCE;
    }
    return 0;
}

bool UVCCameraControl::isOpen() const
{
    return _backend && _backend->isOpen();
}

// Unlike isOpen, this logs a warning on every failure, so each get or set without a device leaves
// a line in the log.
bool UVCCameraControl::hasInterface() const
{
    if (_backend && _backend->isOpen())
        return true;
    qCWarning(lcCapture) << "CameraControl Error: No interface to send request";
    return false;
}

// For example, v = 0.5 mapped from 0..1 onto 0..255 gives 127.5. The division is by b - a, so
// callers must not pass a equal to b.
float UVCCameraControl::mapValue(float v, float a, float b, float c, float d)
{
    return (v - a) / (b - a) * (d - c) + c;
}

UVCCameraControl::Range UVCCameraControl::getRangeForControl(Control control)
{
    Range range;
    // A failed read resets both ends to 0, the same as having no interface, so callers see an
    // empty range in either case.
    if (hasInterface() && !_backend->range(v4l2Id(control), &range.minimum, &range.maximum))
        range = Range();
    return range;
}

float UVCCameraControl::getValueForControl(Control control)
{
    const Range range = getRangeForControl(control);
    qint32 current = 0;
    // An unreadable value counts as 0. On a range of -64..64, a current value of 0 maps to 0.5.
    if (!hasInterface() || !_backend->value(v4l2Id(control), &current))
        current = 0;
    // An empty range (nothing read) would divide by zero.
    if (range.maximum <= range.minimum)
        return 0.0f;
    return mapValue(float(current), float(range.minimum), float(range.maximum), 0.0f, 1.0f);
}

bool UVCCameraControl::setValue(float v, Control control)
{
    const Range range = getRangeForControl(control);
    // This test also covers a missing backend: with no interface the range stays 0..0 and the
    // method returns before _backend is used. NaN and infinities are refused here as well.
    if (range.maximum <= range.minimum || !std::isfinite(v))
        return false;
    const float mapped = mapValue(v, 0.0f, 1.0f, float(range.minimum), float(range.maximum));
    // The value is truncated toward zero. For example, v = 0.5 on 0..255 gives 127.5, written as
    // 127; v = 0.3 on -64..64 gives -25.6, written as -25.
    return _backend->setValue(v4l2Id(control), qint32(std::trunc(mapped)));
}

bool UVCCameraControl::setAutoExposure(bool on)
{
    // The camera's own modes: aperture priority (UVC mode 8) when on, manual (mode 1) when off.
    return hasInterface()
        && _backend->setValue(V4L2_CID_EXPOSURE_AUTO, on ? V4L2_EXPOSURE_APERTURE_PRIORITY : V4L2_EXPOSURE_MANUAL);
}

bool UVCCameraControl::getAutoExposure()
{
    qint32 mode = V4L2_EXPOSURE_MANUAL;
    // mode starts as manual so that a failed read cannot report auto. Only aperture priority
    // counts as on; other automatic modes read as off.
    return hasInterface() && _backend->value(V4L2_CID_EXPOSURE_AUTO, &mode) && mode == V4L2_EXPOSURE_APERTURE_PRIORITY;
}

bool UVCCameraControl::setExposure(float v)
{
    // The scale is inverted: v = 1 writes the range's minimum and v = 0 its maximum.
    return setValue(1.0f - v, Control::Exposure);
}

float UVCCameraControl::getExposure()
{
    return 1.0f - getValueForControl(Control::Exposure);
}

bool UVCCameraControl::setGain(float v)
{
    return setValue(v, Control::Gain);
}

float UVCCameraControl::getGain()
{
    return getValueForControl(Control::Gain);
}

bool UVCCameraControl::setBrightness(float v)
{
    return setValue(v, Control::Brightness);
}

float UVCCameraControl::getBrightness()
{
    return getValueForControl(Control::Brightness);
}

bool UVCCameraControl::setContrast(float v)
{
    return setValue(v, Control::Contrast);
}

float UVCCameraControl::getContrast()
{
    return getValueForControl(Control::Contrast);
}

bool UVCCameraControl::setSaturation(float v)
{
    return setValue(v, Control::Saturation);
}

float UVCCameraControl::getSaturation()
{
    return getValueForControl(Control::Saturation);
}

bool UVCCameraControl::setSharpness(float v)
{
    return setValue(v, Control::Sharpness);
}

float UVCCameraControl::getSharpness()
{
    return getValueForControl(Control::Sharpness);
}

bool UVCCameraControl::setWhiteBalance(float v)
{
    return setValue(v, Control::WhiteBalance);
}

float UVCCameraControl::getWhiteBalance()
{
    return getValueForControl(Control::WhiteBalance);
}

bool UVCCameraControl::setAutoWhiteBalance(bool on)
{
    return hasInterface() && _backend->setValue(V4L2_CID_AUTO_WHITE_BALANCE, on ? 1 : 0);
}

bool UVCCameraControl::getAutoWhiteBalance()
{
    qint32 value = 0;
    // Any nonzero value the camera reports counts as on.
    return hasInterface() && _backend->value(V4L2_CID_AUTO_WHITE_BALANCE, &value) && value != 0;
}
