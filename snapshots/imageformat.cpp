/*
 * Defines the five picture formats, registers each with RuntimeEnum during static initialisation,
 * and forwards lookups by id, suffix and dialog filter to that registry. The static members refer
 * to what registerValue returns, and equality goes by id, so copies made by imageFormatFromVariant
 * compare equal to them. The fallback overload of imageFormatFromVariant keeps an unknown stored
 * id from yielding a format without a suffix.
 */
#include "snapshots/imageformat.h"
#include "snapshots/snapshotslog.h"

#include "core/settingskeys.h"

#include <QImageWriter>
#include <QtDebug>

ImageFormat::ImageFormat(const QString& id, const QString& name, const QString& suffix, const QString& writerFormat)
    : m_id(id)
    , m_name(name)
    , m_suffix(suffix)
    , m_writerFormat(writerFormat)
{
}

namespace {
const ImageFormat& registerFormat(const char* id, const char* name, const char* suffix, const char* writerFormat)
{
    return RuntimeEnum<ImageFormat>::registerValue(ImageFormat(QString::fromLatin1(id), QString::fromLatin1(name),
        QString::fromLatin1(suffix), QString::fromLatin1(writerFormat)));
}
}  // namespace

const ImageFormat& ImageFormat::Jpg = registerFormat("image/jpeg", "Jpeg", "jpg", "JPG");
const ImageFormat& ImageFormat::Bmp = registerFormat("image/bmp", "Bmp", "bmp", "BMP");
const ImageFormat& ImageFormat::Png = registerFormat("image/Png", "Png", "png", "PNG");
const ImageFormat& ImageFormat::Tiff = registerFormat("image/tiff", "Tiff", "tif", "TIF");
const ImageFormat& ImageFormat::Pdf = registerFormat("text/pdf", "Pdf", "pdf", "PDF");

QStringList ImageFormat::suffixes() const
{
    if (m_suffix.isEmpty())
        return {};
    // Jpg and Tiff also list their second spelling after the suffix; the checks compare by id.
    if (*this == Jpg)
        return {m_suffix, QStringLiteral("jpeg")};
    if (*this == Tiff)
        return {m_suffix, QStringLiteral("tiff")};
    return {m_suffix};
}

const ImageFormat& ImageFormat::fromSuffix(const QString& suffix, const ImageFormat& fallback)
{
    return RuntimeEnum<ImageFormat>::fromSuffix(suffix, fallback);
}

QString ImageFormat::createFileDialogFilterFor(const QList<ImageFormat>& formats)
{
    return RuntimeEnum<ImageFormat>::fileDialogFilter(formats);
}

const ImageFormat& ImageFormat::defaultFor(const QString& group)
{
    // Both snap-set groups default to Pdf; every other group gets Jpg.
    if (group == SGroup::SnapSetFile || group == SGroup::SnapSetFolder)
        return Pdf;
    return Jpg;
}

bool ImageFormat::checkPluginsAvailable()
{
    const QList<QByteArray> available = QImageWriter::supportedImageFormats();
    // Stays true only when every non-Pdf format has a writer; the loop keeps going so each missing
    // plug-in gets its own warning.
    bool all = true;
    for (const ImageFormat& format : allImageFormats()) {
        if (format == Pdf)
            continue;  // written by Qt's own PDF engine, not by an image plug-in
        // Matched in lower case, as Qt lists its writer formats.
        if (!available.contains(format.writerFormat().toLower().toLatin1())) {
            qCWarning(lcSnapshots).noquote() << "Image format" << format.name() << "cannot be written: Qt's image plug-in for"
                                 << format.writerFormat() << "is missing (package qt5-image-formats-plugins)";
            all = false;
        }
    }
    return all;
}

QList<ImageFormat> allImageFormats()
{
    return {ImageFormat::Jpg, ImageFormat::Bmp, ImageFormat::Png, ImageFormat::Tiff, ImageFormat::Pdf};
}

ImageFormat imageFormatFromVariant(const QVariant& value)
{
    // An empty or unregistered id gives a copy of the undefined format.
    return RuntimeEnum<ImageFormat>::fromId(value.toString());
}

ImageFormat imageFormatFromVariant(const QVariant& value, const ImageFormat& fallback)
{
    const ImageFormat& format = RuntimeEnum<ImageFormat>::fromId(value.toString());
    // Checked through isUndefined, so an empty setting and an unknown id both give `fallback`.
    return format.isUndefined() ? fallback : format;
}
