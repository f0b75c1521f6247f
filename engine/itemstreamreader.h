#pragma once

#include <QBuffer>
#include <QDataStream>

class QBrush;
class QColor;
class QFont;
class QImage;
class QPainterPath;
class QPen;
class QPointF;
class QString;
class QTransform;

// Reads the item format from bytes any program may have put on the clipboard. Every field is
// checked before Qt's own operator reads it: counts and lengths must fit the bytes left, so a
// forged blob fails at once without a large allocation. A false answer leaves the stream failed.
class ItemStreamReader
{
public:
    static constexpr qint64 MaxBlobSize = 64 * 1024 * 1024;
    static constexpr QDataStream::Version StreamVersion = QDataStream::Qt_5_15;

    explicit ItemStreamReader(const QByteArray& data);

    bool ok() const { return m_ok; }
    qint64 bytesLeft() const;

    bool read(QPointF& value);
    bool read(double& value);
    bool read(bool& value);
    bool read(QTransform& value);
    bool read(QColor& value);
    bool read(QBrush& value);
    bool read(QPen& value);
    bool read(QFont& value);
    bool read(QString& value);
    bool read(QPainterPath& value);
    // Pictures over the pixel cap come back scaled down.
    bool read(QImage& value);

private:
    bool fail();
    bool check();
    bool peekUInt32(qint64 offset, quint32& value);
    bool brushFits(qint64 offset, qint64& size);

    QByteArray m_data;
    QBuffer m_buffer;
    QDataStream m_stream;
    bool m_ok = true;
};
