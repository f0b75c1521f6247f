#pragma once

#include "capture/cameracontrolbackend.h"

#include <QString>

class V4l2Io;

// CameraControlBackend over a V4L2 device node (VIDIOC_QUERYCTRL, VIDIOC_G_CTRL, VIDIOC_S_CTRL).
// The node is open from construction to destruction.
class V4l2CameraControlBackend : public CameraControlBackend
{
public:
    explicit V4l2CameraControlBackend(const QString& devicePath, V4l2Io* io = nullptr);
    ~V4l2CameraControlBackend() override;
    V4l2CameraControlBackend(const V4l2CameraControlBackend&) = delete;
    V4l2CameraControlBackend& operator=(const V4l2CameraControlBackend&) = delete;

    bool isOpen() const override { return _fd >= 0; }
    bool range(quint32 id, qint32* minimum, qint32* maximum) override;
    bool value(quint32 id, qint32* value) override;
    bool setValue(quint32 id, qint32 value) override;

private:
    V4l2Io& _io;
    QString _path;
    int _fd = -1;
};
