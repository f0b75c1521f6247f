#pragma once

#include <QString>
#include <QtGlobal>

// Finds the V4L2 node of a USB camera through sysfs: <root>/class/video4linux/videoN links, as
// "device", into the USB device that serves it, which names its ids ("idVendor", "idProduct")
// and its place ("busnum", "devpath"). Of a camera's nodes the capture node is taken: the one
// with the lowest "index" (its metadata node comes after it).
class V4l2SysfsNodes
{
public:
    explicit V4l2SysfsNodes(const QString& sysfsRoot = QStringLiteral("/sys"),
        const QString& deviceFolder = QStringLiteral("/dev"));

    // The node of the camera at locationId (as UsbBus names a location), or an empty string.
    QString nodeForLocation(quint32 locationId) const;
    // The node of the first camera with these ids, by node number, or an empty string.
    QString nodeForIds(quint16 vendorId, quint16 productId) const;

private:
    struct UsbCamera
    {
        quint16 vendorId = 0;
        quint16 productId = 0;
        quint32 locationId = 0;
    };

    template<typename Match>
    QString find(Match match) const;

    QString _root;
    QString _deviceFolder;
};
