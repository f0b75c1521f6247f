#include "snapshots/mediatraits.h"

#include "snapshots/imageformat.h"

namespace MediaTraits {

const QStringList& mediaFilesFilters()
{
    static const QStringList filters =
        QStringLiteral("*.wmv;*.avi;*.mov;*.mp4;*.mpeg;*.flv;*.jpg;*.bmp;*.png;*.tif;*.tiff;*.pdf")
            .split(QLatin1Char(';'));
    return filters;
}

const QStringList& videoSuffixes()
{
    // The recording layer's container suffixes, which this layer cannot see.
    static const QStringList suffixes{QStringLiteral("AVI"), QStringLiteral("MOV"), QStringLiteral("WMV"),
        QStringLiteral("FLV"), QStringLiteral("MP4"), QStringLiteral("MPEG")};
    return suffixes;
}

const QList<ImageFormat>& snapsetFolderFormats()
{
    static const QList<ImageFormat> formats{
        ImageFormat::Jpg, ImageFormat::Bmp, ImageFormat::Png, ImageFormat::Tiff, ImageFormat::Pdf};
    return formats;
}

}  // namespace MediaTraits
