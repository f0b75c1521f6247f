/*
 * Registers the three qualities before main() and maps any quality to an encoder number and a PDF
 * resolution by comparing ids, so an unregistered or undefined quality gets the Medium values.
 */
#include "snapshots/imagequality.h"

ImageQuality::ImageQuality(const QString& id, const QString& name)
    : m_id(id)
    , m_name(name)
{
}

// The qualities are registered before the formats (imageformat.cpp), both before main().
const ImageQuality& ImageQuality::Low = RuntimeEnum<ImageQuality>::registerValue(ImageQuality(QStringLiteral("low"), QStringLiteral("Low")));
const ImageQuality& ImageQuality::Medium = RuntimeEnum<ImageQuality>::registerValue(ImageQuality(QStringLiteral("medium"), QStringLiteral("Medium")));
const ImageQuality& ImageQuality::High = RuntimeEnum<ImageQuality>::registerValue(ImageQuality(QStringLiteral("high"), QStringLiteral("High")));

// Compared by id, so a copy that imageQualityFromVariant made from the text "high" still gets 95.
int ImageQuality::writerQuality() const
{
    if (*this == Low)
        return 60;
    if (*this == High)
        return 95;
    return 80;
}

int ImageQuality::pdfResolution() const
{
    if (*this == Low)
        return 75;
    if (*this == High)
        return 300;
    return 150;
}

ImageQuality imageQualityFromVariant(const QVariant& value)
{
    return RuntimeEnum<ImageQuality>::fromId(value.toString());
}
