#include "engine/itemstreamreader.h"

#include "engine/itemmemento.h"
#include "engine/picturereader.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImageReader>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {
constexpr quint32 NullString = 0xffffffffu;
constexpr qint64 PathElementBytes = 4 + 8 + 8;
constexpr quint32 MaxFontFamilies = 256;
// Far beyond the annotation world (4000 x 3000) and any zoom of it; a forged coordinate beyond
// it would keep the rasterizer busy for seconds when the item is painted.
constexpr double MaxCoordinate = 1e6;

// Nothing of the program comes near it; Qt's stroker squares lengths, and a length whose square
// underflows to zero sends it into a loop that does not end.
constexpr double MinMagnitude = 1e-100;

bool fits(double value)
{
    const double magnitude = std::abs(value);
    return std::isfinite(value) && magnitude <= MaxCoordinate && (magnitude == 0 || magnitude >= MinMagnitude);
}

bool fits(const QPointF& point)
{
    return fits(point.x()) && fits(point.y());
}

template <typename T>
QByteArray written(const T& value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(ItemStreamReader::StreamVersion);
    out << value;
    return bytes;
}

// Sizes of the fixed parts of Qt's formats, measured once from Qt itself.
struct FormatSizes {
    qint64 plainBrush = 0;
    qint64 fontMiddle = 0;
    FormatSizes()
    {
        plainBrush = written(QBrush(Qt::red)).size();
        QFont font{QString()};
        font.setStyleName(QString());
        const QByteArray bytes = written(font);
        QDataStream in(bytes);
        in.setVersion(ItemStreamReader::StreamVersion);
        quint32 family = 0;
        in >> family;
        in.skipRawData(family == NullString ? 0 : int(family));
        quint32 style = 0;
        in >> style;
        fontMiddle = bytes.size() - 4 - (family == NullString ? 0 : family) - 4 - (style == NullString ? 0 : style) - 4;
    }
};

const FormatSizes& sizes()
{
    static const FormatSizes value;
    return value;
}

qint64 stringBytes(quint32 length)
{
    return length == NullString ? 0 : qint64(length);
}
}  // namespace

ItemStreamReader::ItemStreamReader(const QByteArray& data)
    : m_data(data)
    , m_buffer(&m_data)
{
    m_ok = m_data.size() <= MaxBlobSize && m_buffer.open(QIODevice::ReadOnly);
    m_stream.setDevice(&m_buffer);
    m_stream.setVersion(StreamVersion);
}

qint64 ItemStreamReader::bytesLeft() const
{
    return m_buffer.bytesAvailable();
}

bool ItemStreamReader::fail()
{
    m_ok = false;
    m_stream.setStatus(QDataStream::ReadCorruptData);
    return false;
}

bool ItemStreamReader::check()
{
    if (m_stream.status() != QDataStream::Ok)
        m_ok = false;
    return m_ok;
}

bool ItemStreamReader::peekUInt32(qint64 offset, quint32& value)
{
    if (offset < 0 || offset + 4 > bytesLeft())
        return false;
    const auto* p = reinterpret_cast<const uchar*>(m_data.constData() + m_buffer.pos() + offset);
    value = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    return true;
}

bool ItemStreamReader::brushFits(qint64 offset, qint64& size)
{
    if (offset < 0 || offset + 1 > bytesLeft())
        return false;
    // Items only ever carry plain brushes: gradients and textures hold counts and pictures, and
    // a byte beyond Qt's styles is no brush at all (and no value of the enumeration).
    const uchar style = uchar(m_data.at(int(m_buffer.pos() + offset)));
    if (style > Qt::DiagCrossPattern)
        return false;
    size = sizes().plainBrush;
    return offset + size <= bytesLeft();
}

bool ItemStreamReader::read(QPointF& value)
{
    if (!m_ok)
        return false;
    m_stream >> value;
    return check() && (fits(value) || fail());
}

bool ItemStreamReader::read(double& value)
{
    if (!m_ok)
        return false;
    m_stream >> value;
    return check() && (fits(value) || fail());
}

bool ItemStreamReader::read(bool& value)
{
    if (!m_ok)
        return false;
    m_stream >> value;
    return check();
}

bool ItemStreamReader::read(QTransform& value)
{
    if (!m_ok)
        return false;
    m_stream >> value;
    if (!check())
        return false;
    for (double m : {value.m11(), value.m12(), value.m13(), value.m21(), value.m22(), value.m23(), value.m31(),
                     value.m32(), value.m33()}) {
        if (!fits(m))
            return fail();
    }
    return true;
}

bool ItemStreamReader::read(QColor& value)
{
    if (!m_ok)
        return false;
    m_stream >> value;
    return check();
}

bool ItemStreamReader::read(QBrush& value)
{
    qint64 size = 0;
    if (!m_ok || !brushFits(0, size))
        return fail();
    m_stream >> value;
    return check();
}

bool ItemStreamReader::read(QPen& value)
{
    // Style bits, cosmetic flag and width come before the brush; the dash count after it.
    constexpr qint64 head = 2 + 1 + 8;
    qint64 brush = 0;
    quint32 dashes = 0;
    if (!m_ok || !brushFits(head, brush) || !peekUInt32(head + brush + 8, dashes))
        return fail();
    if (qint64(dashes) * 8 > bytesLeft() - (head + brush + 8 + 4))
        return fail();
    m_stream >> value;
    return check() && (fits(value.widthF()) || fail());
}

bool ItemStreamReader::read(QFont& value)
{
    quint32 family = 0;
    quint32 style = 0;
    quint32 families = 0;
    if (!m_ok || !peekUInt32(0, family))
        return fail();
    const qint64 afterFamily = 4 + stringBytes(family);
    if (!peekUInt32(afterFamily, style))
        return fail();
    const qint64 listAt = afterFamily + 4 + stringBytes(style) + sizes().fontMiddle;
    if (!peekUInt32(listAt, families) || families > MaxFontFamilies ||
        qint64(families) * 4 > bytesLeft() - listAt - 4)
        return fail();
    if ((family != NullString && (family % 2 || qint64(family) > bytesLeft())) ||
        (style != NullString && (style % 2 || qint64(style) > bytesLeft())))
        return fail();
    m_stream >> value;
    return check();
}

bool ItemStreamReader::read(QString& value)
{
    quint32 length = 0;
    if (!m_ok || !peekUInt32(0, length))
        return fail();
    if (length != NullString && (length % 2 || qint64(length) > bytesLeft() - 4))
        return fail();
    m_stream >> value;
    return check();
}

bool ItemStreamReader::read(QPainterPath& value)
{
    quint32 count = 0;
    if (!m_ok || !peekUInt32(0, count))
        return fail();
    if (qint32(count) < 0 || (count > 0 && qint64(count) * PathElementBytes > bytesLeft() - 4 - 8))
        return fail();
    m_stream >> value;
    if (!check())
        return false;
    for (int i = 0; i < value.elementCount(); ++i) {
        if (!fits(QPointF(value.elementAt(i))))
            return fail();
    }
    return true;
}

bool ItemStreamReader::read(QImage& value)
{
    if (!m_ok)
        return false;
    qint32 marker = 0;
    m_stream >> marker;
    if (!check())
        return false;
    if (marker == 0) {
        value = QImage();
        return true;
    }
    QImageReader reader(&m_buffer);
    value = PictureReader::read(reader);
    return value.isNull() ? fail() : true;
}

bool ItemStreamReader::fitsWorld(const ItemMemento& record)
{
    const QTransform& t = record.transform;
    if (!t.isAffine())
        return false;
    QRectF area = record.drawPath.controlPointRect() | record.shapePath.controlPointRect() |
                  record.erasedPath.controlPointRect();
    if (!record.image.isNull())
        area |= QRectF(record.image.rect());
    const QRectF mapped = t.mapRect(area);
    const double scale = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
    return fits(mapped.topLeft()) && fits(mapped.bottomRight()) && fits(record.pen.widthF() * scale);
}
