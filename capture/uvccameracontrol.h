#pragma once

#include "capture/v4l2sysfsnodes.h"

#include <QString>

#include <memory>

class CameraControlBackend;
class V4l2Io;

// Reads and sets a camera's picture controls. Callers speak in values from 0 to 1; each is
// mapped onto the control's own range, asked of the camera at every call. Nothing in the
// program uses it yet.
class UVCCameraControl
{
public:
    enum class Control {
        AutoExposure,
        Exposure,
        Brightness,
        Contrast,
        Gain,
        Saturation,
        Sharpness,
        WhiteBalance,
        AutoWhiteBalance,
    };

    struct Range
    {
        qint32 minimum = 0;
        qint32 maximum = 0;
    };

    // Without a backend every request fails: getters answer 0, setters false.
    explicit UVCCameraControl(std::unique_ptr<CameraControlBackend> backend);
    // The controls of the V4L2 device node at devicePath.
    static std::unique_ptr<UVCCameraControl> forDevice(const QString& devicePath, V4l2Io* io = nullptr);
    // The controls of the USB camera at locationId (as UsbBus names a location), or of the
    // first with these ids, through its V4L2 node; without such a camera they have no interface.
    static std::unique_ptr<UVCCameraControl> forLocationId(
        quint32 locationId, const V4l2SysfsNodes& nodes = V4l2SysfsNodes(), V4l2Io* io = nullptr);
    static std::unique_ptr<UVCCameraControl> forVendorId(
        quint16 vendorId, quint16 productId, const V4l2SysfsNodes& nodes = V4l2SysfsNodes(), V4l2Io* io = nullptr);
    ~UVCCameraControl();

    // Whether the camera's controls can be reached at all.
    bool isOpen() const;

    // (v - a) / (b - a) * (d - c) + c, in single precision.
    static float mapValue(float v, float a, float b, float c, float d);

    Range getRangeForControl(Control control);
    // The current value mapped from the control's range onto 0..1; 0 when it cannot be read.
    float getValueForControl(Control control);
    // v (0..1) mapped onto the control's range, truncated toward zero, and written.
    bool setValue(float v, Control control);

    bool setAutoExposure(bool on);
    bool getAutoExposure();
    // Exposure runs the other way: 1 is the shortest time.
    bool setExposure(float v);
    float getExposure();
    bool setGain(float v);
    float getGain();
    bool setBrightness(float v);
    float getBrightness();
    bool setContrast(float v);
    float getContrast();
    bool setSaturation(float v);
    float getSaturation();
    bool setSharpness(float v);
    float getSharpness();
    bool setWhiteBalance(float v);
    float getWhiteBalance();
    bool setAutoWhiteBalance(bool on);
    bool getAutoWhiteBalance();

    static quint32 v4l2Id(Control control);

private:
    bool hasInterface() const;

    std::unique_ptr<CameraControlBackend> _backend;
};
