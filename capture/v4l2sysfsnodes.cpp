/*
 * Maps a USB camera, given by its bus location or by its vendor and product ids, to a video node
 * by walking sysfs. find lists the videoN entries of the class folder and follows each one's
 * device link up to the USB device folder. There it reads the ids, bus number and port path,
 * builds a location with UsbBus, and asks the caller's predicate. Among the nodes that match it
 * keeps the lowest index, then the lowest node number. The two public lookups differ only in their
 * predicate.
 */
#include "capture/v4l2sysfsnodes.h"

#include "capture/capturelog.h"
#include "capture/usbbus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <limits>

namespace {

// A sysfs attribute: one short line.
QString attribute(const QString& folder, const char* name)
{
    QFile file(folder + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // At most 256 bytes are read; trimming drops the trailing newline of the attribute.
    return QString::fromLatin1(file.read(256)).trimmed();
}

// The USB device folder at or above folder (an interface folder sits inside its device's), or
// an empty string when folder belongs to no USB device.
QString usbDeviceFolder(QString folder)
{
    // The climb is bounded at three levels: the link target, its parent and one more; an empty
    // folder stops it early.
    for (int up = 0; up < 3 && !folder.isEmpty(); ++up) {
        if (QFileInfo::exists(folder + QStringLiteral("/idVendor")))
            return folder;
        folder = QFileInfo(folder).path();
    }
    return QString();
}

}  // namespace

V4l2SysfsNodes::V4l2SysfsNodes(const QString& sysfsRoot, const QString& deviceFolder)
    : _root(sysfsRoot)
    , _deviceFolder(deviceFolder)
{
}

template<typename Match>
QString V4l2SysfsNodes::find(Match match) const
{
    static const QRegularExpression nodeName(QStringLiteral("^video(\\d+)$"));
    const QDir classFolder(_root + QStringLiteral("/class/video4linux"));
    const QStringList entries = classFolder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    QString best;
    // Both start at the int maximum so the first matching node always wins the first comparison.
    int bestIndex = std::numeric_limits<int>::max();
    int bestNumber = std::numeric_limits<int>::max();
    for (const QString& entry : entries) {
        const QRegularExpressionMatch name = nodeName.match(entry);
        if (!name.hasMatch())
            continue;
        const QString nodeFolder = classFolder.filePath(entry);
        // "device" is a link into the device tree; its target's folders are the USB device's
        const QString usbFolder = usbDeviceFolder(QFileInfo(nodeFolder + QStringLiteral("/device")).canonicalFilePath());
        if (usbFolder.isEmpty())
            continue;
        bool vendorOk = false, productOk = false, busOk = false;
        UsbCamera camera;
        // Base 16 because sysfs writes the ids in hex, e.g. "1a2b" gives 0x1a2b; a failed parse
        // skips the node.
        camera.vendorId = attribute(usbFolder, "idVendor").toUShort(&vendorOk, 16);
        camera.productId = attribute(usbFolder, "idProduct").toUShort(&productOk, 16);
        const int bus = attribute(usbFolder, "busnum").toInt(&busOk);
        if (!vendorOk || !productOk || !busOk) {
            qCDebug(lcCapture) << "video node" << entry << "has no readable USB ids in" << usbFolder;
            continue;
        }
        QList<int> ports;
        // devpath is the port chain, e.g. "1.4" gives ports 1 and 4.
        const QStringList path = attribute(usbFolder, "devpath").split(QLatin1Char('.'), Qt::SkipEmptyParts);
        for (const QString& port : path)
            ports.append(port.toInt());
        camera.locationId = UsbBus::locationOf(bus, ports);
        if (!match(camera))
            continue;
        bool indexOk = false;
        int index = attribute(nodeFolder, "index").toInt(&indexOk);
        // A missing or unreadable index counts as 0, ranking the node with capture nodes.
        if (!indexOk)
            index = 0;
        const int number = name.captured(1).toInt();
        // E.g. video3 with index 0 beats video2 with index 1; at equal index video2 beats video5.
        if (index < bestIndex || (index == bestIndex && number < bestNumber)) {
            best = entry;
            bestIndex = index;
            bestNumber = number;
        }
    }
    // The result lies under the device folder, e.g. "/dev/video2", not under sysfs.
    return best.isEmpty() ? QString() : _deviceFolder + QLatin1Char('/') + best;
}

QString V4l2SysfsNodes::nodeForLocation(quint32 locationId) const
{
    return find([locationId](const UsbCamera& camera) { return camera.locationId == locationId; });
}

QString V4l2SysfsNodes::nodeForIds(quint16 vendorId, quint16 productId) const
{
    return find([vendorId, productId](const UsbCamera& camera) {
        return camera.vendorId == vendorId && camera.productId == productId;
    });
}
