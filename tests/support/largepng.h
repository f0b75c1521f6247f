#pragma once

#include <QByteArray>
#include <QtEndian>

#include <array>

namespace testsupport {

// A grey PNG of any size without holding its pixels: `withPixels` false gives the header and
// hardly any pixel data (the size is readable, decoding fails); true gives black rows that compress to almost
// nothing, so a picture far above any cap costs the test only its compressed bytes.
inline QByteArray largePng(int width, int height, bool withPixels)
{
    const auto crc32 = [](const QByteArray& bytes) {
        static const std::array<quint32, 256> table = [] {
            std::array<quint32, 256> values {};
            for (quint32 n = 0; n < 256; ++n) {
                quint32 c = n;
                for (int k = 0; k < 8; ++k)
                    c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
                values[n] = c;
            }
            return values;
        }();
        quint32 crc = 0xffffffffu;
        for (const char byte : bytes)
            crc = table[(crc ^ quint8(byte)) & 0xff] ^ (crc >> 8);
        return crc ^ 0xffffffffu;
    };
    const auto number = [](quint32 value) {
        QByteArray bytes(4, Qt::Uninitialized);
        qToBigEndian(value, bytes.data());
        return bytes;
    };
    const auto chunk = [&](const char* type, const QByteArray& data) {
        const QByteArray typed = QByteArray(type) + data;
        return number(quint32(data.size())) + typed + number(crc32(typed));
    };
    // 8-bit greyscale, no interlacing.
    const QByteArray header = number(quint32(width)) + number(quint32(height)) + QByteArray("\x08\x00\x00\x00\x00", 5);
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header);
    // Each row: filter byte 0, then its pixels; qCompress puts a length before the zlib stream.
    // Without the pixels, the first row's start is there: readers learn the size, then run out.
    const QByteArray rows(withPixels ? int(qint64(width + 1) * height) : 16, '\0');
    png += chunk("IDAT", qCompress(rows, 9).mid(4));
    return png + chunk("IEND", QByteArray());
}

}  // namespace testsupport
