#include "snapshots/simpleimageio.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QtDebug>

SimpleImageIO::SimpleImageIO(const ImageFormat& format)
    : ImageIO2(format)
{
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
    QIODevice* output = openOutput();
    if (!output)
        return false;
    QImageWriter writer(output, writerFormat);
    writer.setQuality(writerQuality);
    if (!writer.write(withoutOpaqueAlpha(image)))
        return fail(writer.errorString());
    return commitOutput();
}
