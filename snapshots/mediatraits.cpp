#include "snapshots/mediatraits.h"

#include "snapshots/imageformat.h"

namespace MediaTraits {

const QStringList& mediaFilesFilters()
{
    // Every file the program writes: its videos and its pictures under each suffix they may have.
    static const QStringList filters = [] {
        QStringList patterns;
        for (const QString& video : videoSuffixes())
            patterns.append(QStringLiteral("*.") + video.toLower());
        for (const QString& image : imageSuffixes())
            patterns.append(QStringLiteral("*.") + image);
        return patterns;
    }();
    return filters;
}

const QStringList& videoSuffixes()
{
    // The recording layer's container suffixes, which this layer cannot see.
    static const QStringList suffixes{QStringLiteral("AVI"), QStringLiteral("MOV"), QStringLiteral("WMV"),
        QStringLiteral("FLV"), QStringLiteral("MP4"), QStringLiteral("MPEG")};
    return suffixes;
}

const QStringList& imageSuffixes()
{
    static const QStringList suffixes = [] {
        QStringList all;
        for (const ImageFormat& format : allImageFormats())
            all.append(format.suffixes());
        return all;
    }();
    return suffixes;
}

const QList<ImageFormat>& snapsetFolderFormats()
{
    static const QList<ImageFormat> formats{
        ImageFormat::Jpg, ImageFormat::Bmp, ImageFormat::Png, ImageFormat::Tiff, ImageFormat::Pdf};
    return formats;
}

}  // namespace MediaTraits
