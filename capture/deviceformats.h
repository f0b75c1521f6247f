#pragma once

#include "capture/usbformatinfo.h"

#include <QHash>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

// The formats and frames a USB Video Class camera declares, by format name ("YUY2", "MJPEG",
// or the four characters of an uncompressed format's GUID).
class DeviceFormats
{
public:
    static const QString kYUY2String;
    static const QString kMJPEGString;
    static constexpr int NoIndex = 255;
    static constexpr quint32 NoInterval = 0xFFFFFFFFu;

    bool isEmpty() const { return _empty; }
    QStringList formats() const;
    // Frame sizes sorted by area, smallest first.
    QList<QSize> framesForFormat(const QString& name) const;

    void addFormat(const QString& name, int index);
    void addFormat(const uint8_t* guid, int index);
    void addFrameForFormat(const QString& name, QSize size, int frameIndex, quint32 defaultInterval, quint32 maxInterval);
    void addFrameForFormat(const uint8_t* guid, QSize size, int frameIndex, quint32 defaultInterval, quint32 maxInterval);

    int indexForFormat(const QString& name) const;
    int indexForFrame(const QString& name, QSize size) const;
    quint32 defaultTimeIntervalForFrame(const QString& name, QSize size) const;
    quint32 maxTimeIntervalForFrame(const QString& name, QSize size) const;
    // "YUY2" when offered, else the first format, else empty.
    QString defaultFormat() const;
    // The first size larger in area than size (an equal area is passed over), else the largest;
    // 640 x 640 for a format without frames.
    QSize closestMatchForSize(QSize size, const QString& name) const;

    // The format name of a 16-byte GUID as stored in an uncompressed format descriptor.
    static QString stringForFormat(const uint8_t* guid);

    // Replaces the table with the video streaming formats of a configuration descriptor
    // (the whole descriptor set, wTotalLength bytes). Malformed descriptors end the walk.
    void readFormatsForConfiguration(const uint8_t* data, int length);

private:
    const USBFrameInfo* frame(const QString& name, QSize size) const;

    QHash<QString, USBFormatInfo> _hash;
    bool _empty = true;
};

// Little-endian values stored at p, in host order.
uint16_t Swap16(const uint8_t* p);
uint32_t Swap32(const uint8_t* p);
uint64_t Swap64(const uint8_t* p);
