#include "snapshots/simpleimageio.h"

#include "snapshots/snapshotslog.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QtDebug>

SimpleImageIO::SimpleImageIO(const ImageFormat& format)
    : ImageIO2(format)
{
}

bool SimpleImageIO::begin(const QString& path)
{
    m_written = false;
    return ImageIO2::begin(path);
}

bool SimpleImageIO::addPage(const QImage& image)
{
    if (failed())
        return false;
    // Without a format of its own (the undefined one) the file name's suffix decides.
    QByteArray writerFormat = format().writerFormat().toLatin1();
    if (writerFormat.isEmpty())
        writerFormat = QFileInfo(fileName()).suffix().toLatin1();
    const bool png = writerFormat.compare("png", Qt::CaseInsensitive) == 0;
    // Qt's PNG writer reads a quality as the inverse of its compression level: the JPEG
    // qualities would store PNGs nearly uncompressed, so PNG keeps Qt's default level.
    const int writerQuality = png ? -1 : quality().writerQuality();
    qCDebug(lcSnapshots).noquote() << "Saving" << fileName() << ", format:" << writerFormat << ", quality:" << writerQuality;
    QIODevice* output = openOutput();
    if (!output)
        return false;
    // libpng leaves its row buffer behind when a write fails half way, so a PNG is encoded in
    // memory and then written; the other handlers write straight into the file.
    if (png) {
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        if (!encode(&buffer, writerFormat, writerQuality, image))
            return false;
        if (output->write(encoded) != encoded.size())
            return fail(output->errorString());
    } else if (!encode(output, writerFormat, writerQuality, image)) {
        return false;
    }
    m_written = commitOutput();
    return m_written;
}

bool SimpleImageIO::encode(QIODevice* device, const QByteArray& writerFormat, int writerQuality, const QImage& image)
{
    QImageWriter writer(device, writerFormat);
    writer.setQuality(writerQuality);
    if (!writer.write(withoutOpaqueAlpha(image)))
        return fail(writer.errorString());
    return true;
}

bool SimpleImageIO::end()
{
    if (!m_written && !failed())
        fail(QStringLiteral("no picture was added"));
    m_written = false;
    return ImageIO2::end();
}
