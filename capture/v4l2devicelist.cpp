/*
 * Lists the /dev/videoN nodes that capture pictures and describes each with a stable identifier, a
 * card name, a model identifier and its offered formats. scan filters the node names and sorts
 * them by number, maps the by-id links to their targets once, and then opens each node in turn. It
 * asks VIDIOC_QUERYCAP, keeps the node only when it captures video, and closes it again. The
 * identifier is the by-id link name, else fallbackId; the model is the USB sysfs ids, else the
 * driver name. A node that cannot be opened or queried is logged and skipped.
 */
#include "capture/v4l2devicelist.h"

#include "capture/capturelog.h"
#include "capture/v4l2camera.h"
#include "capture/v4l2io.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
QString cString(const uint8_t* text, size_t size)
{
    // strnlen stops at the first NUL but never reads past size, so a field the kernel filled to
    // full width without a terminator still yields its whole text.
    return QString::fromUtf8(reinterpret_cast<const char*>(text), int(strnlen(reinterpret_cast<const char*>(text), size)));
}

// by-id link name per canonical node path.
QHash<QString, QString> byIdNames(const QString& byIdDir)
{
    QHash<QString, QString> names;
    // QDir::System lets entries that resolve to device nodes be listed; name order makes the first
    // link win when several point to the same node.
    const QFileInfoList links = QDir(byIdDir).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& link : links) {
        const QString target = link.canonicalFilePath();
        // A dangling link has an empty canonical path and is dropped; later links to an already
        // named target are ignored.
        if (!target.isEmpty() && !names.contains(target))
            names.insert(target, link.fileName());
    }
    return names;
}

QString usbModelId(const QString& nodeName)
{
    // sysfs: .../videoN/device is the USB interface; its parent holds the ids.
    const QString device = QFileInfo(QStringLiteral("/sys/class/video4linux/%1/device").arg(nodeName)).canonicalFilePath();
    if (device.isEmpty())
        return QString();
    auto readId = [&](const char* file) {
        // The parent of the interface folder is the USB device holding idVendor and idProduct;
        // without those files the result is empty and the driver name is used instead.
        QFile f(device + QStringLiteral("/../") + QLatin1String(file));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
    };
    const QString vendor = readId("idVendor");
    const QString product = readId("idProduct");
    // E.g. "1234" and "abcd" give "1234:abcd"; either id missing gives an empty string.
    return vendor.isEmpty() || product.isEmpty() ? QString() : vendor + QLatin1Char(':') + product;
}

int nodeNumber(const QString& name)
{
    // Skips the five letters of "video"; names were already filtered to "video" plus digits, so
    // "video12" gives 12.
    return name.mid(5).toInt();
}
}  // namespace

QString V4l2DeviceList::fallbackId(const QString& busInfo, const QString& card)
{
    QString id = busInfo.isEmpty() ? card : busInfo + QLatin1Char(' ') + card;
    // E.g. no bus info and card "A/B" give "A_B"; with bus info the two parts are joined by a
    // space.
    id.replace(QLatin1Char('/'), QLatin1Char('_'));
    return id;
}

QVector<V4l2DeviceList::Device> V4l2DeviceList::scan(V4l2Io& io, const QString& devDir, const QString& byIdDir)
{
    QVector<Device> devices;
    QStringList nodes = QDir(devDir).entryList({QStringLiteral("video*")}, QDir::Files | QDir::System);
    static const QRegularExpression nodeName(QStringLiteral("^video[0-9]+$"));
    // Entries matching "video*" that are not "video" followed only by digits are dropped.
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(), [](const QString& n) { return !nodeName.match(n).hasMatch(); }),
                nodes.end());
    // Numeric order puts video2 before video10, which string order would not.
    std::sort(nodes.begin(), nodes.end(), [](const QString& a, const QString& b) { return nodeNumber(a) < nodeNumber(b); });
    if (nodes.isEmpty())
        return devices;

    const QHash<QString, QString> links = byIdNames(byIdDir);
    for (const QString& node : nodes) {
        const QString path = QDir(devDir).filePath(node);
        const QByteArray encodedPath = QFile::encodeName(path);
        const int fd = io.open(encodedPath.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            qCDebug(lcCapture) << "camera node" << path << "cannot be opened:" << strerror(errno);
            continue;
        }
        v4l2_capability cap{};
        if (V4l2Camera::xioctl(io, fd, VIDIOC_QUERYCAP, &cap) == 0) {
            // With V4L2_CAP_DEVICE_CAPS set, capabilities covers the whole device and device_caps
            // this node only; that is what tells a capture node from its metadata sibling.
            const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
            // UVC cameras also expose metadata nodes; only picture nodes are cameras.
            if (caps & V4L2_CAP_VIDEO_CAPTURE) {
                Device device;
                device.path = encodedPath;
                device.name = cString(cap.card, sizeof cap.card);
                const QString canonical = QFileInfo(path).canonicalFilePath();
                // by-id targets were stored canonicalized, so the canonical path is the lookup
                // key; if canonicalization fails the plain path is tried.
                device.uniqueId = links.value(canonical.isEmpty() ? path : canonical);
                if (device.uniqueId.isEmpty())
                    device.uniqueId = fallbackId(cString(cap.bus_info, sizeof cap.bus_info), device.name);
                device.modelId = usbModelId(node);
                if (device.modelId.isEmpty())
                    device.modelId = cString(cap.driver, sizeof cap.driver);
                // Offers are queried while fd is still open.
                device.offers = V4l2Camera::queryOffers(io, fd);
                devices.append(device);
            }
        } else {
            qCDebug(lcCapture) << "VIDIOC_QUERYCAP on" << path << "failed:" << strerror(errno);
        }
        // close runs whether or not the query succeeded, so each opened descriptor is released
        // before the next node.
        if (io.close(fd) < 0)
            qCDebug(lcCapture) << "closing" << path << "failed:" << strerror(errno);
    }
    return devices;
}
