#include "snapshots/simpleimageio.h"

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
    const int writerQuality = quality().writerQuality();
    qDebug().noquote() << "Saving" << fileName() << ", format:" << format().writerFormat() << ", quality:" << writerQuality;
    // Without a format of its own (the undefined one) the file name's suffix decides.
    QByteArray writerFormat = format().writerFormat().toLatin1();
    if (writerFormat.isEmpty())
        writerFormat = QFileInfo(fileName()).suffix().toLatin1();
    // Encoded in memory first: an image handler that meets a full disk half way through may
    // leave its own buffers behind (libpng does), a failed write of ours does not.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, writerFormat);
    writer.setQuality(writerQuality);
    if (!writer.write(withoutOpaqueAlpha(image)))
        return fail(writer.errorString());
    QIODevice* output = openOutput();
    if (!output)
        return false;
    if (output->write(encoded) != encoded.size())
        return fail(output->errorString());
    m_written = commitOutput();
    return m_written;
}

bool SimpleImageIO::end()
{
    if (!m_written && !failed())
        fail(QStringLiteral("no picture was added"));
    m_written = false;
    return ImageIO2::end();
}
