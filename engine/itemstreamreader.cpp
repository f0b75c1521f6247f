/*
 * Guards each QDataStream read of an item record by peeking at the raw bytes ahead of the stream
 * position and refusing any length, count or style that the remaining bytes or Qt's known layouts
 * cannot hold. The fixed parts of the brush and font formats are measured once by writing sample
 * values with the same stream version, so the checks follow Qt's own layout. Each read returns
 * false once an earlier read has failed, because fail() and check() keep the shared ok flag and
 * the stream status together; callers read fields in record order and stop at the first false.
 */
#include "engine/itemstreamreader.h"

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
// Qt writes this length for a null string, which has no bytes after it.
constexpr quint32 NullString = 0xffffffffu;
// One path element on the wire: a 32-bit type, then x and y as doubles.
constexpr qint64 PathElementBytes = 4 + 8 + 8;
constexpr quint32 MaxFontFamilies = 256;
constexpr double MaxPenWidth = 1e9;

// Uses the reader's stream version so that measured sizes match what the reads will meet.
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
    // A solid brush gives the size of any plain brush record. For the font, the family and style
    // name lengths are read back and subtracted with their two 4-byte length fields and the
    // trailing 4-byte list count, leaving the fixed bytes between the style name and that count.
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
    // Measured on first use; a function-local static is initialised only once, even across
    // threads.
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
    // A blob over MaxBlobSize is refused before any read; the buffer wraps the reader's own copy,
    // so offsets into m_data match m_buffer.pos().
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
    // Setting the stream status as well keeps check() reporting the same failure.
    m_stream.setStatus(QDataStream::ReadCorruptData);
    return false;
}

bool ItemStreamReader::check()
{
    // Qt's operators report short or corrupt input only through the stream status, so it is folded
    // into m_ok after every read.
    if (m_stream.status() != QDataStream::Ok)
        m_ok = false;
    return m_ok;
}

bool ItemStreamReader::peekUInt32(qint64 offset, quint32& value)
{
    if (offset < 0 || offset + 4 > bytesLeft())
        return false;
    // Big-endian, QDataStream's default byte order; the buffer position does not move.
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
    // A plain brush always takes the measured fixed size, whatever its colour.
    size = sizes().plainBrush;
    return offset + size <= bytesLeft();
}

bool ItemStreamReader::read(QPointF& value)
{
    if (!m_ok)
        return false;
    m_stream >> value;
    return check();
}

bool ItemStreamReader::read(double& value)
{
    if (!m_ok)
        return false;
    m_stream >> value;
    return check();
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
    return check();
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
    // The dash count sits after the brush and 8 further bytes; with a plain brush of b bytes it is
    // peeked at offset 11 + b + 8.
    if (!m_ok || !brushFits(head, brush) || !peekUInt32(head + brush + 8, dashes))
        return fail();
    // Each dash entry is a double, so the count must fit in what follows the count field.
    if (qint64(dashes) * 8 > bytesLeft() - (head + brush + 8 + 4))
        return fail();
    m_stream >> value;
    if (!check())
        return false;
    // The width is also taken as a whole number, which must hold it (and its negation).
    return std::abs(value.widthF()) <= MaxPenWidth || fail();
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
    // The family list count lies after both name strings and the fixed middle measured from Qt.
    const qint64 listAt = afterFamily + 4 + stringBytes(style) + sizes().fontMiddle;
    // At most MaxFontFamilies entries, each taking at least its own 4-byte length.
    if (!peekUInt32(listAt, families) || families > MaxFontFamilies ||
        qint64(families) * 4 > bytesLeft() - listAt - 4)
        return fail();
    // Qt strings are UTF-16, so a byte length must be even.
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
    // An odd length cannot be UTF-16, and a length past the remaining bytes would make Qt allocate
    // for data that is not there.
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
    // A count negative as a signed 32-bit value is refused; the 4 + 8 reserve the count field and
    // the 8 bytes that follow the elements.
    if (qint32(count) < 0 || (count > 0 && qint64(count) * PathElementBytes > bytesLeft() - 4 - 8))
        return fail();
    // Qt takes each element's type as it comes: an unknown type, or a curve without its two
    // data points, sends the stroker into a loop that does not end.
    int curveData = 0;
    for (quint32 i = 0; i < count; ++i) {
        quint32 type = 0;
        if (!peekUInt32(4 + qint64(i) * PathElementBytes, type))
            return fail();
        // Exactly two data elements must follow each CurveTo and none may appear elsewhere;
        // curveData counts how many are still owed.
        if (curveData > 0 ? type != QPainterPath::CurveToDataElement : type == QPainterPath::CurveToDataElement)
            return fail();
        if (type > QPainterPath::CurveToDataElement || (i == 0 && type != QPainterPath::MoveToElement))
            return fail();
        // E.g. MoveTo, CurveTo, data, data: curveData goes 0, 2, 1, 0, so the path is accepted.
        curveData = type == QPainterPath::CurveToElement ? 2 : std::max(0, curveData - 1);
    }
    // A path that ends inside a curve is refused.
    if (curveData > 0)
        return fail();
    m_stream >> value;
    return check();
}

bool ItemStreamReader::read(QImage& value)
{
    if (!m_ok)
        return false;
    qint32 marker = 0;
    m_stream >> marker;
    if (!check())
        return false;
    // A zero marker stands for an empty picture; any other value means encoded picture data
    // follows.
    if (marker == 0) {
        value = QImage();
        return true;
    }
    // The image reader reads from the same buffer, at the position the stream has reached.
    QImageReader reader(&m_buffer);
    value = PictureReader::read(reader);
    // A picture that cannot be decoded fails the whole record.
    return value.isNull() ? fail() : true;
}
