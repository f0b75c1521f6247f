#pragma once

#include <QtGlobal>

// The picture controls of one camera, by V4L2 control id (linux/videodev2.h). Values are the
// device's own numbers. Every call answers false when the camera does not take it.
class CameraControlBackend
{
public:
    virtual ~CameraControlBackend() = default;
    virtual bool isOpen() const = 0;
    virtual bool range(quint32 id, qint32* minimum, qint32* maximum) = 0;
    virtual bool value(quint32 id, qint32* value) = 0;
    virtual bool setValue(quint32 id, qint32 value) = 0;
};
