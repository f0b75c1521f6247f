/*
 * Reads and writes V4L2 device controls through a V4l2Io, which falls back to the system one when
 * none is given, so a test can supply its own. The constructor opens the node once and the
 * destructor closes it. Every query returns false without touching the device while that open has
 * failed. range, value and setValue each fill a zeroed kernel struct with the control id and issue
 * one ioctl, and on failure they log errno's text under the capture category.
 */
#include "capture/v4l2cameracontrolbackend.h"

#include "capture/capturelog.h"
#include "capture/v4l2io.h"

#include <QFile>

#include <linux/videodev2.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace {

QString errorText()
{
    // Must run right after the failed call, before anything else can change errno.
    return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

V4l2CameraControlBackend::V4l2CameraControlBackend(const QString& devicePath, V4l2Io* io)
    : _io(io ? *io : V4l2Io::system())
    , _path(devicePath)
{
    // O_CLOEXEC keeps the descriptor out of child processes; a failed open leaves _fd negative,
    // which isOpen and every query check.
    _fd = _io.open(QFile::encodeName(devicePath).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (_fd < 0)
        qCWarning(lcCapture).noquote() << "CameraControl Error: Unable to open" << _path << ":" << errorText();
}

V4l2CameraControlBackend::~V4l2CameraControlBackend()
{
    if (_fd >= 0 && _io.close(_fd) < 0)
        qCWarning(lcCapture).noquote() << "CameraControl: closing" << _path << "failed:" << errorText();
}

bool V4l2CameraControlBackend::range(quint32 id, qint32* minimum, qint32* maximum)
{
    if (_fd < 0)
        return false;
    v4l2_queryctrl query{};
    query.id = id;
    if (_io.ioctl(_fd, VIDIOC_QUERYCTRL, &query) < 0) {
        // The id is printed in hex, since %1 takes base 16.
        qCDebug(lcCapture).noquote() << QStringLiteral("CameraControl: VIDIOC_QUERYCTRL 0x%1 on").arg(id, 0, 16) << _path
                                     << "failed:" << errorText();
        return false;
    }
    // A control the driver marks disabled counts as absent, so the caller sees the same false as
    // for an unknown id, and the out-parameters stay untouched.
    if (query.flags & V4L2_CTRL_FLAG_DISABLED)
        return false;
    *minimum = query.minimum;
    *maximum = query.maximum;
    return true;
}

bool V4l2CameraControlBackend::value(quint32 id, qint32* value)
{
    if (_fd < 0)
        return false;
    v4l2_control control{};
    control.id = id;
    if (_io.ioctl(_fd, VIDIOC_G_CTRL, &control) < 0) {
        qCDebug(lcCapture).noquote() << QStringLiteral("CameraControl: VIDIOC_G_CTRL 0x%1 on").arg(id, 0, 16) << _path
                                     << "failed:" << errorText();
        return false;
    }
    *value = control.value;
    return true;
}

bool V4l2CameraControlBackend::setValue(quint32 id, qint32 value)
{
    if (_fd < 0)
        return false;
    v4l2_control control{};
    control.id = id;
    control.value = value;
    if (_io.ioctl(_fd, VIDIOC_S_CTRL, &control) < 0) {
        // The message names the control in hex and the requested value in decimal.
        qCWarning(lcCapture).noquote() << QStringLiteral("CameraControl Error: Control request failed: VIDIOC_S_CTRL 0x%1 = %2 on")
                                              .arg(id, 0, 16)
                                              .arg(value)
                                       << _path << ":" << errorText();
        return false;
    }
    return true;
}
