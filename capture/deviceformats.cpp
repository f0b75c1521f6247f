/*
 * Parses the USB Video Class descriptors of a configuration into a table from format name to a
 * format index and a frame list, and answers queries about that table. readFormatsForConfiguration
 * walks the descriptors and tracks the current interface to know which class-specific ones to
 * read. It fills the table through addFormat and addFrameForFormat, and stringForFormat names the
 * uncompressed formats from their GUID. The queries look up a format by name and a frame by exact
 * size, and return NoIndex or NoInterval when either is missing.
 */
#include "capture/deviceformats.h"

#include "capture/capturelog.h"
#include "core/picturelimits.h"

#include <algorithm>

const QString DeviceFormats::kYUY2String = QStringLiteral("YUY2");
const QString DeviceFormats::kMJPEGString = QStringLiteral("MJPEG");

namespace {

const QString LogPrefix = QStringLiteral("DeviceFormats::");

// USB Video Class descriptor numbers.
constexpr uint8_t InterfaceDescriptor = 4;
constexpr uint8_t ClassSpecificInterface = 36;
constexpr uint8_t VideoClass = 14;
constexpr uint8_t VideoControlSubclass = 1;
constexpr uint8_t VideoStreamingSubclass = 2;
constexpr uint8_t VcInputTerminal = 2;
constexpr uint16_t CameraTerminal = 0x0201;
constexpr uint8_t VsUncompressedFormat = 4;
constexpr uint8_t VsUncompressedFrame = 5;
constexpr uint8_t VsMjpegFormat = 6;
constexpr uint8_t VsMjpegFrame = 7;
constexpr uint8_t VsStillImageFrame = 3;
constexpr uint8_t VsColorFormat = 13;
// The format GUID starts at byte 5 of an uncompressed format descriptor, so the descriptor needs
// 21 bytes to hold it.
constexpr int GuidOffset = 5;
constexpr int GuidLength = 16;
constexpr int UncompressedFormatLength = GuidOffset + GuidLength;
constexpr int FrameLength = 26;  // up to bFrameIntervalType
// Offset of the 4-byte value read as the maximum interval; it is read only when the descriptor
// reaches 34 bytes.
constexpr int MaxIntervalOffset = 30;

// Orders by pixel count only, so 1280x720 and 720x1280 compare equal.
bool sizeLessThan(const QSize& a, const QSize& b)
{
    return pixelCount(a) < pixelCount(b);
}

bool isNameByte(uint8_t byte)
{
    // True for a Latin-1 character that Qt classes as a letter or digit.
    return QChar(QLatin1Char(char(byte))).isLetterOrNumber();
}

}  // namespace

// Reads a little-endian value byte by byte, whatever the host byte order or alignment. For
// example, bytes 0x80 0x07 give 0x0780, which is 1920.
uint16_t Swap16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t Swap32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint64_t Swap64(const uint8_t* p)
{
    // The first four bytes form the low half and the next four form the high half.
    return uint64_t(Swap32(p)) | (uint64_t(Swap32(p + 4)) << 32);
}

QStringList DeviceFormats::formats() const
{
    // QHash keys come in no set order.
    return _hash.keys();
}

QList<QSize> DeviceFormats::framesForFormat(const QString& name) const
{
    QList<QSize> sizes;
    if (name.isEmpty())
        return sizes;
    const auto format = _hash.constFind(name);
    if (format == _hash.constEnd())
        return sizes;
    for (const USBFrameInfo& frame : format->frames)
        sizes.append(frame.size);
    // Sorted by ascending pixel count; stable_sort keeps frames of equal area in the order they
    // were added.
    std::stable_sort(sizes.begin(), sizes.end(), sizeLessThan);
    return sizes;
}

void DeviceFormats::addFormat(const QString& name, int index)
{
    if (name.isEmpty()) {
        qCDebug(lcCapture).noquote() << LogPrefix + "addFormat null formatString";
        return;
    }
    // operator[] creates the entry when it is missing. A repeated format name overwrites its index
    // and keeps its frames.
    _hash[name].formatIndex = index;
}

void DeviceFormats::addFormat(const uint8_t* guid, int index)
{
    addFormat(stringForFormat(guid), index);
}

void DeviceFormats::addFrameForFormat(
    const QString& name, QSize size, int frameIndex, quint32 defaultInterval, quint32 maxInterval)
{
    _empty = false;
    if (name.isEmpty()) {
        qCDebug(lcCapture).noquote() << LogPrefix + "addFrameForFormat null formatString";
        return;
    }
    // Frames are appended even when a size repeats, and lookups by size find the first one.
    _hash[name].frames.append(USBFrameInfo{frameIndex, size, defaultInterval, maxInterval});
}

void DeviceFormats::addFrameForFormat(
    const uint8_t* guid, QSize size, int frameIndex, quint32 defaultInterval, quint32 maxInterval)
{
    addFrameForFormat(stringForFormat(guid), size, frameIndex, defaultInterval, maxInterval);
}

int DeviceFormats::indexForFormat(const QString& name) const
{
    if (name.isEmpty() || !_hash.contains(name))
        return NoIndex;
    // Only the low eight bits are returned, as with the frame indices below.
    return _hash.value(name).formatIndex & 0xFF;
}

const USBFrameInfo* DeviceFormats::frame(const QString& name, QSize size) const
{
    const auto format = _hash.constFind(name);
    if (name.isEmpty() || format == _hash.constEnd())
        return nullptr;
    // Returns a pointer into the table, which must not be kept across any change to it.
    for (const USBFrameInfo& frame : format->frames) {
        if (frame.size == size)
            return &frame;
    }
    return nullptr;
}

int DeviceFormats::indexForFrame(const QString& name, QSize size) const
{
    const USBFrameInfo* found = frame(name, size);
    return found ? found->frameIndex & 0xFF : NoIndex;
}

quint32 DeviceFormats::defaultTimeIntervalForFrame(const QString& name, QSize size) const
{
    const USBFrameInfo* found = frame(name, size);
    return found ? found->defaultInterval : NoInterval;
}

quint32 DeviceFormats::maxTimeIntervalForFrame(const QString& name, QSize size) const
{
    const USBFrameInfo* found = frame(name, size);
    return found ? found->maxInterval : NoInterval;
}

QString DeviceFormats::defaultFormat() const
{
    const QStringList names = formats();
    if (names.contains(kYUY2String))
        return kYUY2String;
    // Without YUY2, the choice is whichever key the hash lists first, which is not fixed.
    return names.isEmpty() ? QString() : names.first();
}

QSize DeviceFormats::closestMatchForSize(QSize size, const QString& name) const
{
    const QList<QSize> sizes = framesForFormat(name);
    // A format with no frames gives a fixed fallback size.
    if (sizes.isEmpty())
        return QSize(640, 640);
    // The first size with strictly more pixels than the request wins, so an exact match is passed
    // over. Asking for 1280x720 among 640x480, 1280x720 and 1920x1080 gives 1920x1080, and a
    // request above every size gives the largest.
    for (const QSize& candidate : sizes) {
        if (pixelCount(candidate) > pixelCount(size))
            return candidate;
    }
    return sizes.last();
}

QString DeviceFormats::stringForFormat(const uint8_t* guid)
{
    static const uint8_t yuy2[GuidLength] = {
        0x59, 0x55, 0x59, 0x32, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    // A GUID equal to the stored table maps to kYUY2String before any other decoding.
    if (std::equal(yuy2, yuy2 + GuidLength, guid))
        return kYUY2String;

    // The three leading fields are read little-endian and their bytes are taken from the most
    // significant down. So the GUID bytes in memory order 0..7 come out as 3, 2, 1, 0, 5, 4, 7, 6;
    // a GUID starting "DCBA" gives a name starting "ABCD".
    const uint32_t first = Swap32(guid);
    const uint16_t second = Swap16(guid + 4);
    const uint16_t third = Swap16(guid + 6);
    // The characters of the three leading fields, most significant byte first, up to the
    // first one that is not a letter or digit.
    const uint8_t bytes[8] = {uint8_t(first >> 24), uint8_t(first >> 16), uint8_t(first >> 8), uint8_t(first),
        uint8_t(second >> 8), uint8_t(second), uint8_t(third >> 8), uint8_t(third)};
    QString name;
    for (uint8_t byte : bytes) {
        if (!isNameByte(byte))
            break;
        name.append(QLatin1Char(char(byte)));
    }
    // An unreadable GUID is logged in hex and yields an empty name, which addFormat and
    // addFrameForFormat then refuse.
    if (name.isEmpty()) {
        const quint64 high = (quint64(first) << 32) | (quint64(second) << 16) | third;
        QString low;
        for (int i = 8; i < GuidLength; ++i)
            low += QStringLiteral("%1").arg(guid[i], 2, 16, QLatin1Char('0'));
        qCDebug(lcCapture).noquote() << LogPrefix + "stringForFormat unknown uuid high "
                + QString::number(high, 16) + " low " + low;
    }
    return name;
}

void DeviceFormats::readFormatsForConfiguration(const uint8_t* data, int length)
{
    // The result is built in a local table and assigned at the end, so the old content is replaced
    // in full. Null or too-short data leaves the table empty.
    DeviceFormats table;
    if (!data || length < 2) {
        *this = table;
        return;
    }
    int interfaceClass = -1;
    int interfaceSubclass = -1;
    const uint8_t* uncompressedGuid = nullptr;
    // The walk starts after the first descriptor, whose length is its first byte.
    int offset = data[0];
    // At least two bytes remain at each step, so the length and type bytes can be read.
    while (offset < length - 1) {
        const uint8_t* descriptor = data + offset;
        const int descriptorLength = descriptor[0];
        // A zero or overlong length would stall the walk or read past the configuration.
        if (descriptorLength < 3 || offset + descriptorLength > length)
            break;
        const uint8_t type = descriptor[1];
        if (type == InterfaceDescriptor) {
            // The class and subclass sit at bytes 5 and 6. A shorter interface descriptor resets
            // both to -1, so the class-specific descriptors after it are skipped.
            interfaceClass = descriptorLength >= 7 ? descriptor[5] : -1;
            interfaceSubclass = descriptorLength >= 7 ? descriptor[6] : -1;
        } else if (type == ClassSpecificInterface && interfaceClass == VideoClass) {
            const uint8_t subtype = descriptor[2];
            if (interfaceSubclass == VideoStreamingSubclass) {
                // A frame descriptor under 26 bytes is dropped. The frame index is read at byte 3,
                // the width at 5, the height at 7 and the default interval at 21; the maximum
                // interval is read at 30 only when present, else it is 0.
                const auto addFrame = [&](const QString& name) {
                    if (descriptorLength < FrameLength)
                        return;
                    const quint32 maxInterval = descriptorLength >= MaxIntervalOffset + 4
                        ? Swap32(descriptor + MaxIntervalOffset) : 0;
                    table.addFrameForFormat(name, QSize(Swap16(descriptor + 5), Swap16(descriptor + 7)),
                        descriptor[3], Swap32(descriptor + 21), maxInterval);
                };
                if (subtype <= VsStillImageFrame || subtype == VsColorFormat) {
                    // headers, still images and colour matching name no format or frame
                } else if (subtype == VsUncompressedFormat) {
                    if (descriptorLength >= UncompressedFormatLength) {
                        table.addFormat(descriptor + GuidOffset, descriptor[3]);
                        // The GUID pointer points into data and names the uncompressed frames that
                        // follow, until another format descriptor replaces it.
                        uncompressedGuid = descriptor + GuidOffset;
                    }
                } else if (subtype == VsUncompressedFrame) {
                    // An uncompressed frame that comes before any uncompressed format is only
                    // logged.
                    if (uncompressedGuid)
                        addFrame(stringForFormat(uncompressedGuid));
                    else
                        qCDebug(lcCapture) << "readFormatsForConfiguration error NULL != uncompressedFormatDesc";
                } else if (subtype == VsMjpegFormat) {
                    if (descriptorLength >= 4)
                        table.addFormat(kMJPEGString, descriptor[3]);
                    // Clearing the GUID keeps uncompressed frames that follow an MJPEG format from
                    // being filed under the earlier uncompressed one.
                    uncompressedGuid = nullptr;
                } else if (subtype == VsMjpegFrame) {
                    addFrame(kMJPEGString);
                } else {
                    qCDebug(lcCapture).noquote()
                        << "readFormatsForConfiguration error unhandled videoInterface->bDescriptorSubType - "
                            + QString::number(subtype);
                }
            } else if (interfaceSubclass == VideoControlSubclass && subtype == VcInputTerminal
                && descriptorLength >= 6 && Swap16(descriptor + 4) != CameraTerminal) {
                // In the control interface, an input terminal of a type other than a camera is
                // only logged and does not end the walk.
                qCDebug(lcCapture) << "readFormatsForConfiguration (ITT_CAMERA != videoInTermDesc->wTerminalType)";
            }
        }
        // Each descriptor advances the walk by its own length.
        offset += descriptorLength;
    }
    *this = table;
}
