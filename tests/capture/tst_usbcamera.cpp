/*
 * Tests the USB camera layer: reading video configuration descriptors into DeviceFormats, size and
 * format lookups, error texts, CameraDevice lookup by id over a fake UsbBus, and camera controls
 * through UVCCameraControl. Descriptor blobs are built byte by byte by the helpers below and fed
 * to readFormatsForConfiguration, either directly or through FakeBus. Control tests give
 * UVCCameraControl either a FakeControls map or a V4l2CameraControlBackend over ControlNodeIo.
 * FakeSysfs builds a temporary sysfs tree, from which V4l2SysfsNodes picks the video node for a
 * USB location or for vendor and product ids.
 */
#include "support/testmain.h"

#include "capture/cameracontrolbackend.h"
#include "capture/cameradevice.h"
#include "capture/deviceformats.h"
#include "capture/usbbus.h"
#include "capture/usbexception.h"
#include "capture/uvccameracontrol.h"
#include "capture/v4l2cameracontrolbackend.h"
#include "capture/v4l2io.h"
#include "capture/v4l2sysfsnodes.h"
#include "core/stuvccameraprop.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <linux/videodev2.h>

#include <cerrno>
#include <initializer_list>
#include <map>

namespace {

// ---- descriptor blobs ------------------------------------------------------------------------

QByteArray bytes(std::initializer_list<int> values)
{
    // Each value is kept as its low byte, so 0x80 and char(0x80) store the same byte.
    QByteArray result;
    for (int value : values)
        result.append(char(value));
    return result;
}

QByteArray le16(int v)
{
    // Little-endian, low byte first: le16(0x0201) gives 01 02.
    return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF);
}

QByteArray le32(quint32 v)
{
    // Low 16 bits first, so le32(333333), which is 0x00051615, gives 15 16 05 00.
    return le16(int(v & 0xFFFF)) + le16(int(v >> 16));
}

QByteArray descriptor(int type, const QByteArray& body)
{
    // The first byte counts itself and the type byte too, so a 7-byte body gives length 9.
    return QByteArray(1, char(body.size() + 2)) + char(type) + body;
}

QByteArray interface(int number, int subclass)
{
    // A seven-byte body, making a 9-byte descriptor of type 4 that carries the number and
    // subclass.
    return descriptor(4, bytes({char(number), 0, 1, 14, char(subclass), 0, 0}));
}

QByteArray guid(const char fourcc[4])
{
    // The four fourcc bytes followed by a fixed 12-byte tail, 16 bytes in all.
    return QByteArray(fourcc, 4) + QByteArray::fromHex("00001000800000aa00389b71");
}

QByteArray uncompressedFormat(int index, const QByteArray& formatGuid)
{
    // The format index is the second body byte, and the 16-byte GUID follows the first three.
    return descriptor(36, bytes({4, char(index), 1}) + formatGuid + bytes({16, 1, 0, 0, 0, 0}));
}

// A frame descriptor: continuous intervals when intervals is empty (min, max = 2 * min,
// step), else the listed ones.
QByteArray frame(int subtype, int index, QSize size, quint32 defaultInterval, const QList<quint32>& intervals)
{
    // Byte offsets in the finished descriptor: 0 length, 1 type, 2 subtype, 3 index, 5 width, 7
    // height, 21 default interval, 25 count, then the intervals from 26.
    QByteArray body = bytes({char(subtype), char(index), 0}) + le16(size.width()) + le16(size.height())
        + le32(1000) + le32(2000) + le32(size.width() * size.height() * 2) + le32(defaultInterval);
    // A count of 0 marks a continuous range, whose three values are minimum, maximum and step.
    body += char(intervals.size());
    if (intervals.isEmpty())
        body += le32(defaultInterval) + le32(defaultInterval * 2) + le32(1);
    // Listed intervals start at byte 26. A list of two is 34 bytes with the second value at byte
    // 30; a list of one is only 30 bytes long.
    for (quint32 interval : intervals)
        body += le32(interval);
    return descriptor(36, body);
}

QByteArray configuration(const QByteArray& descriptors)
{
    const QByteArray rest = descriptors;
    // The total length counts the 9-byte header plus every descriptor after it.
    const int total = 9 + rest.size();
    return bytes({9, 2}) + le16(total) + bytes({2, 1, 0, char(0x80), 50}) + rest;
}

// A camera with YUY2, MJPEG and NV12, the pieces around them that carry no format, and an
// uncompressed frame misplaced under the MJPEG format.
QByteArray cameraConfiguration()
{
    QByteArray d;
    // The pieces before the first format carry no frames, so the walk must step over them by their
    // length bytes.
    d += descriptor(11, bytes({0, 2, 14, 3, 0, 0}));  // interface association
    d += interface(0, 1);
    d += descriptor(36, bytes({1, 0, 1}) + le16(30) + le32(48000000) + bytes({1, 1}));
    d += descriptor(36, bytes({2, 1}) + le16(0x0201) + bytes({0, 0}) + le16(0) + le16(0) + bytes({3, 0, 0, 0}));
    d += descriptor(5, bytes({char(0x83), 3}) + le16(16) + char(8));
    d += interface(1, 2);
    d += descriptor(36, bytes({1, 3}) + le16(400) + bytes({char(0x81), 0, 1, 0, 0, 0, 1, 0, 0, 0}));
    // YUY2 gets index 1, MJPEG 2 and NV12 3, the indexes the lookups expect.
    d += uncompressedFormat(1, guid("YUY2"));
    d += frame(5, 1, {640, 480}, 333333, {});
    d += frame(5, 2, {1280, 720}, 333333, {333333, 666666});
    d += frame(5, 3, {320, 240}, 333333, {333333});  // too short for the field at 30
    d += descriptor(36, bytes({13, 1, 1, 4}));  // colour matching
    d += descriptor(36, bytes({6, 2, 2, 0, 1, 0, 0, 0, 0}));  // MJPEG format
    d += frame(7, 1, {1920, 1080}, 333333, {333333, 500000});
    d += frame(7, 2, {1280, 720}, 333333, {333333, 400000});
    d += frame(5, 9, {800, 600}, 333333, {});  // no uncompressed format open here
    d += uncompressedFormat(3, guid("NV12"));
    // Frame index 1 again, now under NV12, so frame indexes count within each format.
    d += frame(5, 1, {640, 480}, 666666, {666666, 1000000});
    d += interface(2, 1);  // a second control interface: its frames-like bytes are not read
    d += frame(5, 1, {9999, 9999}, 1, {});
    return configuration(d);
}

DeviceFormats parsed(const QByteArray& blob)
{
    DeviceFormats formats;
    formats.readFormatsForConfiguration(reinterpret_cast<const uint8_t*>(blob.constData()), blob.size());
    return formats;
}

// ---- fakes -----------------------------------------------------------------------------------

class FakeBus : public UsbBus
{
public:
    // Reported in list order, which the any-location lookup relies on when it takes the first
    // match.
    QList<Device> attached;
    QByteArray config;
    bool descriptorFails = false;

    QList<Device> devices() override { return attached; }
    bool deviceDescriptor(quint32, QByteArray* descriptor) override
    {
        if (descriptorFails)
            return false;
        *descriptor = bytes({18, 1}) + QByteArray(16, 0);
        return true;
    }
    bool activeConfiguration(quint32, QByteArray* descriptors) override
    {
        *descriptors = config;
        // An empty config counts as a failed read.
        return !config.isEmpty();
    }
};

struct FakeControl
{
    qint32 minimum = 0;
    qint32 maximum = 0;
    qint32 value = 0;
};

class FakeControls : public CameraControlBackend
{
public:
    // Keyed by control id. A missing id makes range, value and setValue fail.
    std::map<quint32, FakeControl> controls;
    // Every successful write in order, so a test can check exactly what reached the camera.
    QList<QPair<quint32, qint32>> written;

    bool isOpen() const override { return true; }
    bool range(quint32 id, qint32* minimum, qint32* maximum) override
    {
        const auto found = controls.find(id);
        if (found == controls.end())
            return false;
        *minimum = found->second.minimum;
        *maximum = found->second.maximum;
        return true;
    }
    bool value(quint32 id, qint32* value) override
    {
        const auto found = controls.find(id);
        if (found == controls.end())
            return false;
        *value = found->second.value;
        return true;
    }
    bool setValue(quint32 id, qint32 value) override
    {
        if (!controls.count(id))
            return false;
        controls[id].value = value;
        written.append({id, value});
        return true;
    }
};

// A device node that knows a single control, brightness from -64 to 64.
class ControlNodeIo : public V4l2Io
{
public:
    bool failOpen = false;
    qint32 brightness = 10;
    // Counts close calls, so a test can check the node is closed exactly once.
    int closed = 0;
    // The last path passed to open, recorded even when the open fails.
    QByteArray opened;

    int open(const char* path, int) override
    {
        opened = path;
        if (failOpen) {
            errno = ENOENT;
            return -1;
        }
        // The same descriptor number for every successful open.
        return 7;
    }
    int close(int) override { return ++closed, 0; }
    int ioctl(int, unsigned long request, void* arg) override
    {
        // Only brightness is known, with range -64 to 64. Other ids fail with EINVAL.
        if (request == VIDIOC_QUERYCTRL) {
            auto* query = static_cast<v4l2_queryctrl*>(arg);
            if (query->id != V4L2_CID_BRIGHTNESS)
                return errno = EINVAL, -1;
            query->minimum = -64;
            query->maximum = 64;
            return 0;
        }
        // Any other request is read as a single control. G_CTRL reads brightness, S_CTRL stores
        // it, and anything else succeeds without effect.
        auto* control = static_cast<v4l2_control*>(arg);
        if (control->id != V4L2_CID_BRIGHTNESS)
            return errno = EINVAL, -1;
        if (request == VIDIOC_G_CTRL)
            control->value = brightness;
        else if (request == VIDIOC_S_CTRL)
            brightness = control->value;
        return 0;
    }
    void* mmap(size_t, int, int, int, int64_t) override { return nullptr; }
    int munmap(void*, size_t) override { return 0; }
    int poll(pollfd*, nfds_t, int) override { return 0; }
    ssize_t read(int, void*, size_t) override { return -1; }
};

// A sysfs tree as the kernel shows USB cameras: each video node links, as "device", into the
// interface folder inside its USB device's folder.
class FakeSysfs
{
public:
    FakeSysfs() { QVERIFY(_dir.isValid()); }

    QString root() const { return _dir.path(); }

    // A USB device at bus and devpath ("3.4": port 4 of the hub at port 3).
    QString addUsbDevice(const QString& name, int bus, const QString& devpath, const QString& vendor, const QString& product)
    {
        // Each device sits under one fixed PCI path, in usb<bus>/<name>.
        const QString folder = _dir.filePath("devices/pci0000:00/0000:00:14.0/usb" + QString::number(bus) + "/" + name);
        write(folder + "/idVendor", vendor);
        write(folder + "/idProduct", product);
        write(folder + "/busnum", QString::number(bus));
        write(folder + "/devpath", devpath);
        // Creates the interface folder name:1.0 that video nodes link to, and returns its path.
        QDir().mkpath(folder + "/" + name + ":1.0");
        return folder + "/" + name + ":1.0";
    }

    void addNode(const QString& node, const QString& deviceFolder, int index)
    {
        const QString folder = _dir.filePath("class/video4linux/" + node);
        // index tells apart the nodes of one device. The tests expect the lookup to choose index
        // 0.
        write(folder + "/index", QString::number(index));
        // The device link points at the interface folder, whose parent holds the USB ids and bus
        // position.
        QVERIFY(QFile::link(deviceFolder, folder + "/device"));
    }

private:
    static void write(const QString& path, const QString& text)
    {
        // Parent folders are made first. Each attribute ends in a newline, as sysfs files do.
        QDir().mkpath(path.section('/', 0, -2));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toLatin1() + "\n");
    }

    QTemporaryDir _dir;
};

}  // namespace

class TestUsbCamera : public QObject
{
    Q_OBJECT

private slots:
    void readsFormatsFramesAndIntervals();
    void malformedDescriptorsEndTheWalk_data();
    void malformedDescriptorsEndTheWalk();
    void closestMatch_data();
    void closestMatch();
    void defaultFormat_data();
    void defaultFormat();
    void formatNames_data();
    void formatNames();
    void errorTexts_data();
    void errorTexts();
    void findsDeviceById_data();
    void findsDeviceById();
    void fillFormatsKeepsTableOnFailure();
    void controlMapping();
    void autoExposureModes_data();
    void autoExposureModes();
    void controlsWithoutInterface();
    void v4l2ControlBackend();
    void controlsFoundByUsbIdentity_data();
    void controlsFoundByUsbIdentity();
};

void TestUsbCamera::readsFormatsFramesAndIntervals()
{
    const DeviceFormats formats = parsed(cameraConfiguration());
    QVERIFY(!formats.isEmpty());
    // The order of formats() is not checked, so the names are sorted.
    QStringList names = formats.formats();
    names.sort();
    // NV12 reads back as 21VN. The 800x600 frame under MJPEG and the 9999x9999 frame after the
    // second control interface add nothing.
    QCOMPARE(names, (QStringList{"21VN", "MJPEG", "YUY2"}));
    // Frames come back smallest first, not in descriptor order: 640, 1280, 320 becomes 320, 640,
    // 1280.
    QCOMPARE(formats.framesForFormat("YUY2"), (QList<QSize>{{320, 240}, {640, 480}, {1280, 720}}));
    QCOMPARE(formats.framesForFormat("MJPEG"), (QList<QSize>{{1280, 720}, {1920, 1080}}));
    QCOMPARE(formats.indexForFormat("YUY2"), 1);
    QCOMPARE(formats.indexForFormat("MJPEG"), 2);
    QCOMPARE(formats.indexForFormat("21VN"), 3);
    // Any unknown name, the empty one included, gives 255.
    QCOMPARE(formats.indexForFormat(""), 255);
    QCOMPARE(formats.indexForFormat("H264"), 255);
    QCOMPARE(formats.indexForFrame("YUY2", {1280, 720}), 2);
    QCOMPARE(formats.indexForFrame("MJPEG", {1280, 720}), 2);
    QCOMPARE(formats.indexForFrame("YUY2", {800, 600}), 255);
    // continuous range: its maximum; discrete: the second interval; too short: none
    QCOMPARE(formats.maxTimeIntervalForFrame("YUY2", {640, 480}), quint32(666666));
    QCOMPARE(formats.maxTimeIntervalForFrame("YUY2", {1280, 720}), quint32(666666));
    // The 320x240 descriptor is 30 bytes and ends just before byte 30, where the value would be
    // read.
    QCOMPARE(formats.maxTimeIntervalForFrame("YUY2", {320, 240}), quint32(0));
    QCOMPARE(formats.maxTimeIntervalForFrame("MJPEG", {1920, 1080}), quint32(500000));
    QCOMPARE(formats.defaultTimeIntervalForFrame("21VN", {640, 480}), quint32(666666));
    // An unknown frame or format gives 0xFFFFFFFF, unlike the 0 for a frame too short to hold the
    // value.
    QCOMPARE(formats.defaultTimeIntervalForFrame("YUY2", {1, 1}), quint32(0xFFFFFFFF));
    QCOMPARE(formats.maxTimeIntervalForFrame("", {640, 480}), quint32(0xFFFFFFFF));
}

void TestUsbCamera::malformedDescriptorsEndTheWalk_data()
{
    QTest::addColumn<QByteArray>("blob");
    QTest::addColumn<QStringList>("formats");
    // head holds a streaming interface and a YUY2 format, so that format survives whatever breaks
    // after it.
    const QByteArray head = configuration(interface(1, 2) + uncompressedFormat(1, guid("YUY2")));
    // Only 20 bytes of a 38-byte frame, so its length byte promises more than remains.
    QTest::newRow("cut inside a frame") << head + frame(5, 1, {640, 480}, 1, {}).left(20) << QStringList{"YUY2"};
    // A zero length byte would never advance the walk, so the walk ends there and the frame after
    // it is not read.
    QTest::newRow("zero length") << head + QByteArray(1, 0) + frame(5, 1, {640, 480}, 1, {}) << QStringList{"YUY2"};
    // The length byte says 200, but only four bytes are left.
    QTest::newRow("length past the end") << head + bytes({char(200), 36, 5, 1}) << QStringList{"YUY2"};
    // A format body cut off before its GUID gives no format at all.
    QTest::newRow("format too short") << configuration(interface(1, 2) + descriptor(36, bytes({4, 1, 1, 'Y', 'U'})))
                                      << QStringList{};
    // Seven bytes, ending after the width and before the height.
    QTest::newRow("frame too short")
        << head + descriptor(36, bytes({5, 1, 0}) + le16(640)) << QStringList{"YUY2"};
    // An empty blob and a bare 2-byte header must both give an empty table.
    QTest::newRow("nothing") << QByteArray() << QStringList{};
    QTest::newRow("header only") << bytes({9, 2}) << QStringList{};
}

void TestUsbCamera::malformedDescriptorsEndTheWalk()
{
    QFETCH(QByteArray, blob);
    QFETCH(QStringList, formats);
    // Parsed from a copy of exactly blob.size() bytes, so a read past the end is caught.
    QScopedArrayPointer<uint8_t> copy(new uint8_t[std::max(1, int(blob.size()))]);
    std::copy(blob.begin(), blob.end(), copy.data());
    DeviceFormats table;
    table.readFormatsForConfiguration(copy.data(), blob.size());
    QStringList names = table.formats();
    names.sort();
    QCOMPARE(names, formats);
    // Whatever survives must have positive sizes, so no half-read frame was kept.
    for (const QString& name : names) {
        for (const QSize& size : table.framesForFormat(name))
            QVERIFY(size.width() > 0 && size.height() > 0);
    }
}

void TestUsbCamera::closestMatch_data()
{
    QTest::addColumn<QSize>("request");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QSize>("match");
    // 1280x720 is on the list, yet 1920x1080 is chosen: the match must be strictly larger in area.
    QTest::newRow("equal area passed over") << QSize(1280, 720) << "F" << QSize(1920, 1080);
    // 800x600 is 480000 pixels, and the smallest larger is 1280x720 with 921600.
    QTest::newRow("between") << QSize(800, 600) << "F" << QSize(1280, 720);
    QTest::newRow("smaller than all") << QSize(16, 16) << "F" << QSize(640, 480);
    // With nothing larger, the largest frame is returned.
    QTest::newRow("larger than all") << QSize(4096, 2160) << "F" << QSize(1920, 1080);
    // Format G has no frames, and the expected answer is 640x640.
    QTest::newRow("no frames") << QSize(1280, 720) << "G" << QSize(640, 640);
}

void TestUsbCamera::closestMatch()
{
    QFETCH(QSize, request);
    QFETCH(QString, format);
    QFETCH(QSize, match);
    DeviceFormats formats;
    // Frames are added out of size order, so the lookup cannot rely on insertion order.
    formats.addFrameForFormat("F", {1920, 1080}, 3, 1, 1);
    formats.addFrameForFormat("F", {640, 480}, 1, 1, 1);
    formats.addFrameForFormat("F", {1280, 720}, 2, 1, 1);
    QCOMPARE(formats.closestMatchForSize(request, format), match);
}

void TestUsbCamera::defaultFormat_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("preferred");
    // YUY2 wins even when listed second. MJPEG alone is taken, and no formats give an empty
    // string.
    QTest::newRow("YUY2 among others") << QStringList{"MJPEG", "YUY2"} << "YUY2";
    QTest::newRow("only MJPEG") << QStringList{"MJPEG"} << "MJPEG";
    QTest::newRow("none") << QStringList{} << "";
}

void TestUsbCamera::defaultFormat()
{
    QFETCH(QStringList, names);
    QFETCH(QString, preferred);
    DeviceFormats formats;
    for (int i = 0; i < names.size(); ++i)
        formats.addFormat(names[i], i + 1);
    QCOMPARE(formats.defaultFormat(), preferred);
    QVERIFY(formats.isEmpty());  // formats without frames
}

void TestUsbCamera::formatNames_data()
{
    QTest::addColumn<QByteArray>("guidBytes");
    QTest::addColumn<QString>("name");
    QTest::newRow("YUY2") << guid("YUY2") << "YUY2";
    QTest::newRow("another fourcc, high byte first") << guid("NV12") << "21VN";
    QTest::newRow("nothing readable") << QByteArray(16, 0) << "";
    QTest::newRow("stops at the first non-letter") << (QByteArray("\x00-AB", 4) + QByteArray(12, 'x')) << "BA";
}

void TestUsbCamera::formatNames()
{
    QFETCH(QByteArray, guidBytes);
    QFETCH(QString, name);
    QCOMPARE(DeviceFormats::stringForFormat(reinterpret_cast<const uint8_t*>(guidBytes.constData())), name);
}

void TestUsbCamera::errorTexts_data()
{
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("not responding") << 0xE00002EDu << "(0xE00002ED)  Device not responding.";
    QTest::newRow("exclusive") << 0xE00002C5u << "(0xE00002C5)  Device already open with exclusive access.";
    QTest::newRow("stalled") << 0xE000404Fu << "(0xE000404F)  pipe stalled.";
    QTest::newRow("common") << 0xE0000001u << "(0xE0000001) IOKit common error 1(0x1) ";
    QTest::newRow("usb") << 0xE0004010u << "(0xE0004010) USB error 16(0x10) ";
    QTest::newRow("other subsystem") << 0xE0008003u << "(0xE0008003) IOKit error 3(0x3) from subsytem 2(0x2) ";
    QTest::newRow("other system") << 0x00000005u << "(0x00000005) error 5(0x5) from system 0(0x0) - subsytem 0(0x0) ";
    // Negative codes print as their 32-bit two's complement, so -4 shows as 0xFFFFFFFC.
    QTest::newRow("libusb") << quint32(-4)
                            << "(0xFFFFFFFC) libusb error -4 LIBUSB_ERROR_NO_DEVICE: No such device (it may have been disconnected)";
}

void TestUsbCamera::errorTexts()
{
    QFETCH(quint32, code);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(USBException::descriptionForError(int(code))), text);
    const USBException exception(int(code), "opening the camera");
    // what() puts the context first, then " - ", then the same description.
    QCOMPARE(QString::fromUtf8(exception.what()), "opening the camera - " + text);
}

void TestUsbCamera::findsDeviceById_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("found");
    QTest::addColumn<quint32>("location");
    // Ids are 16 hex digits: location, vendor, product, as parseId shows with 12345678, 046D and
    // 0825.
    QTest::newRow("at its location") << "12345678046D0825" << true << 0x12345678u;
    // FFFFFFFF matches any location, and the first attached device with these ids is taken.
    QTest::newRow("any location: the first") << "FFFFFFFF046D0825" << true << 0x01100000u;
    QTest::newRow("other location") << "22345678046D0825" << false << 0u;
    QTest::newRow("other product") << "FFFFFFFF046D0826" << false << 0u;
    // Anything that is not pure hexadecimal is refused.
    QTest::newRow("not hexadecimal") << "0x046D:0825" << false << 0u;
}

void TestUsbCamera::findsDeviceById()
{
    QFETCH(QString, id);
    QFETCH(bool, found);
    QFETCH(quint32, location);
    FakeBus bus;
    // Two alike devices at different locations, and one with another vendor.
    bus.attached = {{0x046D, 0x0825, 0x01100000}, {0x046D, 0x0825, 0x12345678}, {0x1234, 0x0825, 0x02000000}};
    CameraDevice device(id, "Webcam", &bus);
    QCOMPARE(device.Init(), found);
    QCOMPARE(device.isEmprty(), found);
    // locationId is 0 when nothing matched.
    QCOMPARE(device.locationId(), location);
    // The id and name are kept as given, even when the lookup fails.
    QCOMPARE(device.getDevID(), id);
    QCOMPARE(device.getDevName(), QString("Webcam"));

    CameraDevice::Id parsedId;
    // Only the first row's id starts with 1234, so only that row checks the parsed fields.
    if (CameraDevice::parseId(id, &parsedId) && id.startsWith("1234")) {
        QCOMPARE(parsedId.vendorId, quint16(0x046D));
        QCOMPARE(parsedId.productId, quint16(0x0825));
        QCOMPARE(parsedId.locationId, 0x12345678u);
    }
}

void TestUsbCamera::fillFormatsKeepsTableOnFailure()
{
    FakeBus bus;
    bus.attached = {{0x046D, 0x0825, 0x01100000}};
    bus.config = cameraConfiguration();
    CameraDevice device("FFFFFFFF046D0825", "Webcam", &bus);
    QVERIFY(device.Init());
    // Init reads the configuration through the bus, so MJPEG has index 2 as in the parsed blob.
    QCOMPARE(device.getFormats().indexForFormat("MJPEG"), 2);

    bus.config.clear();
    // With no configuration to read, the table from Init is kept.
    QCOMPARE(device.getFormats().indexForFormat("MJPEG"), 2);
    bus.descriptorFails = true;
    // A failing device descriptor together with a configuration lacking formats also leaves the
    // old table.
    bus.config = configuration(interface(1, 2));
    QCOMPARE(device.getFormats().indexForFormat("MJPEG"), 2);

    nsVideoLM::stUVCCameraProp camera;
    camera.devName = "Visualiser";
    camera.devModelID = "FFFFFFFF046D0825";
    camera.devUniqueID = "usb-1";
    // Built from a camera record: devModelID becomes the id and devName the name.
    const CameraDevice fromCamera(&camera, &bus);
    QCOMPARE(fromCamera.getDevID(), QString("FFFFFFFF046D0825"));
    QCOMPARE(fromCamera.getDevName(), QString("Visualiser"));
}

void TestUsbCamera::controlMapping()
{
    auto backend = std::make_unique<FakeControls>();
    // The raw pointer stays usable after the backend moves into the control.
    FakeControls* fake = backend.get();
    fake->controls[V4L2_CID_BRIGHTNESS] = {0, 255, 51};
    fake->controls[V4L2_CID_EXPOSURE_ABSOLUTE] = {3, 2047, 3};
    fake->controls[V4L2_CID_CONTRAST] = {-64, 64, 0};
    fake->controls[V4L2_CID_GAIN] = {5, 5, 5};
    UVCCameraControl control(std::move(backend));
    QVERIFY(control.isOpen());

    // 0.5 of 0..255 is 127.5, written as 127.
    QVERIFY(control.setBrightness(0.5f));
    // Exposure is inverted: 0.25 is mapped as 0.75, and 3 + 0.75 * 2044 = 1536.
    QVERIFY(control.setExposure(0.25f));
    QCOMPARE(fake->written, (QList<QPair<quint32, qint32>>{{V4L2_CID_BRIGHTNESS, 127}, {V4L2_CID_EXPOSURE_ABSOLUTE, 1536}}));
    fake->controls[V4L2_CID_BRIGHTNESS].value = 51;
    // 51 of 0..255 reads as 0.2.
    QCOMPARE(control.getBrightness(), 0.2f);
    fake->controls[V4L2_CID_EXPOSURE_ABSOLUTE].value = 3;
    // The exposure minimum reads as 1.0, inverted again.
    QCOMPARE(control.getExposure(), 1.0f);
    // A range below zero is read as the signed numbers it is.
    QCOMPARE(control.getContrast(), 0.5f);
    QVERIFY(control.setContrast(0.0f));
    QCOMPARE(fake->controls[V4L2_CID_CONTRAST].value, -64);
    // An empty range cannot be mapped; a control the camera lacks neither.
    QVERIFY(!control.setGain(0.5f));
    QCOMPARE(control.getGain(), 0.0f);
    QVERIFY(!control.setSharpness(0.5f));
    QCOMPARE(control.getSharpness(), 0.0f);
    // This is the mapping used for exposure above: 3 + 0.75 * (2047 - 3) = 1536.
    QCOMPARE(UVCCameraControl::mapValue(0.75f, 0, 1, 3, 2047), 1536.0f);
}

void TestUsbCamera::autoExposureModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("automatic");
    QTest::newRow("manual") << int(V4L2_EXPOSURE_MANUAL) << false;
    QTest::newRow("auto") << int(V4L2_EXPOSURE_AUTO) << false;
    QTest::newRow("shutter priority") << int(V4L2_EXPOSURE_SHUTTER_PRIORITY) << false;
    // Only aperture priority reads as automatic. Turning automatic on writes aperture priority,
    // and turning it off writes manual.
    QTest::newRow("aperture priority") << int(V4L2_EXPOSURE_APERTURE_PRIORITY) << true;
}

void TestUsbCamera::autoExposureModes()
{
    QFETCH(int, mode);
    QFETCH(bool, automatic);
    auto backend = std::make_unique<FakeControls>();
    FakeControls* fake = backend.get();
    fake->controls[V4L2_CID_EXPOSURE_AUTO] = {0, 3, mode};
    fake->controls[V4L2_CID_AUTO_WHITE_BALANCE] = {0, 1, 0};
    UVCCameraControl control(std::move(backend));
    QCOMPARE(control.getAutoExposure(), automatic);
    QVERIFY(control.setAutoExposure(!automatic));
    QCOMPARE(fake->controls[V4L2_CID_EXPOSURE_AUTO].value,
        automatic ? int(V4L2_EXPOSURE_MANUAL) : int(V4L2_EXPOSURE_APERTURE_PRIORITY));
    QCOMPARE(control.getAutoExposure(), !automatic);

    QVERIFY(!control.getAutoWhiteBalance());
    QVERIFY(control.setAutoWhiteBalance(true));
    QCOMPARE(fake->controls[V4L2_CID_AUTO_WHITE_BALANCE].value, 1);
    QVERIFY(control.getAutoWhiteBalance());
}

void TestUsbCamera::controlsWithoutInterface()
{
    // With no backend, isOpen is false, and calls fail with 0.0 or false while logging a warning.
    UVCCameraControl control(nullptr);
    QVERIFY(!control.isOpen());
    // Four copies of the warning are expected from the calls below.
    for (int i = 0; i < 4; ++i)
        QTest::ignoreMessage(QtWarningMsg, "CameraControl Error: No interface to send request");
    QCOMPARE(control.getWhiteBalance(), 0.0f);
    QVERIFY(!control.setWhiteBalance(1.0f));
    QVERIFY(!control.setAutoExposure(true));
}

void TestUsbCamera::v4l2ControlBackend()
{
    ControlNodeIo io;
    {
        // The constructor opens the node through io.
        V4l2CameraControlBackend backend("/dev/video7", &io);
        QVERIFY(backend.isOpen());
        qint32 minimum = 0, maximum = 0, value = 0;
        QVERIFY(backend.range(V4L2_CID_BRIGHTNESS, &minimum, &maximum));
        QCOMPARE(minimum, -64);
        QCOMPARE(maximum, 64);
        QVERIFY(backend.value(V4L2_CID_BRIGHTNESS, &value));
        QCOMPARE(value, 10);
        QVERIFY(backend.setValue(V4L2_CID_BRIGHTNESS, -20));
        QCOMPARE(io.brightness, -20);
        // Gain is unknown to the node, so both the range query and the set fail.
        QVERIFY(!backend.range(V4L2_CID_GAIN, &minimum, &maximum));
        QVERIFY(!backend.setValue(V4L2_CID_GAIN, 1));
    }
    // Destroying the backend closed the node exactly once.
    QCOMPARE(io.closed, 1);

    io.failOpen = true;
    // A node that fails to open leaves the backend closed, and reads through it fail.
    V4l2CameraControlBackend missing("/dev/video9", &io);
    QVERIFY(!missing.isOpen());
    qint32 value = 0;
    QVERIFY(!missing.value(V4L2_CID_BRIGHTNESS, &value));
}

void TestUsbCamera::controlsFoundByUsbIdentity_data()
{
    QTest::addColumn<bool>("byLocation");
    QTest::addColumn<quint32>("locationId");
    QTest::addColumn<quint16>("vendorId");
    QTest::addColumn<quint16>("productId");
    QTest::addColumn<QString>("node");
    // Location ids hold the bus in the top byte, then one port per nibble. 0x01200000 is bus 1,
    // port 2: the device 1-2.
    QTest::newRow("location, camera at a root port") << true << 0x01200000u << quint16(0) << quint16(0) << "/dev/video0";
    // 0x02340000 is bus 2, ports 3 then 4, matching devpath 3.4. Its index-0 node video3 is chosen
    // over video2.
    QTest::newRow("location, camera behind a hub") << true << 0x02340000u << quint16(0) << quint16(0) << "/dev/video3";
    // Port 3 on bus 2 leads only to the hub, which has no node of its own.
    QTest::newRow("location, hub alone") << true << 0x02300000u << quint16(0) << quint16(0) << "";
    QTest::newRow("location, nothing there") << true << 0x01500000u << quint16(0) << quint16(0) << "";
    // Two devices share 046d:0825, and the one on bus 1, with video0, is taken.
    QTest::newRow("ids, first of two alike") << false << 0u << quint16(0x046d) << quint16(0x0825) << "/dev/video0";
    QTest::newRow("ids, capture node before metadata") << false << 0u << quint16(0x2b4f) << quint16(0x1a0c) << "/dev/video3";
    QTest::newRow("ids, unknown") << false << 0u << quint16(0x046d) << quint16(0x0826) << "";
}

void TestUsbCamera::controlsFoundByUsbIdentity()
{
    QFETCH(bool, byLocation);
    QFETCH(quint32, locationId);
    QFETCH(quint16, vendorId);
    QFETCH(quint16, productId);
    QFETCH(QString, node);

    FakeSysfs sysfs;
    const QString first = sysfs.addUsbDevice("1-2", 1, "2", "046d", "0825");
    // Device folder names are bus-devpath, as the kernel names them.
    const QString hubbed = sysfs.addUsbDevice("2-3.4", 2, "3.4", "2b4f", "1a0c");
    const QString second = sysfs.addUsbDevice("2-5", 2, "5", "046d", "0825");
    sysfs.addNode("video0", first, 0);
    sysfs.addNode("video1", first, 1);
    sysfs.addNode("video2", hubbed, 1);  // the metadata node may come first
    sysfs.addNode("video3", hubbed, 0);
    sysfs.addNode("video11", second, 0);
    sysfs.addNode("video12", second, 1);
    // A parent folder that carries no USB ids.
    QDir().mkpath(sysfs.root() + "/devices/platform/vivid.0");
    sysfs.addNode("video4", sysfs.root() + "/devices/platform/vivid.0", 0);  // no USB camera

    const V4l2SysfsNodes nodes(sysfs.root());
    QCOMPARE(byLocation ? nodes.nodeForLocation(locationId) : nodes.nodeForIds(vendorId, productId), node);

    ControlNodeIo io;
    if (node.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^CameraControl Error: no video node for USB"));
    const auto control = byLocation ? UVCCameraControl::forLocationId(locationId, nodes, &io)
                                    : UVCCameraControl::forVendorId(vendorId, productId, nodes, &io);
    QCOMPARE(control->isOpen(), !node.isEmpty());
    QCOMPARE(QString::fromLocal8Bit(io.opened), node);
    if (!node.isEmpty()) {
        QVERIFY(control->setBrightness(1.0f));
        // 1.0 maps to the node's maximum, 64.
        QCOMPARE(io.brightness, 64);
    }
}

LUMORA_TEST_MAIN(TestUsbCamera)
#include "tst_usbcamera.moc"
