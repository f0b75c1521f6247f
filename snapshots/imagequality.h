#pragma once

#include "core/runtimeenum.h"

#include <QString>
#include <QVariant>

// How strongly a picture is compressed, or at what resolution a PDF page is laid out.
// Stored in the settings by id ("low", "medium", "high").
class ImageQuality {
public:
    explicit ImageQuality(const QString& id = QString(), const QString& name = QString());

    const QString& id() const { return m_id; }
    const QString& name() const { return m_name; }

    bool isUndefined() const { return RuntimeEnum<ImageQuality>::isUndefined(*this); }

    // Quality number handed to Qt's image writer: 60 for Low, 95 for High, 80 for anything
    // else (Medium and the undefined quality). PNG files do not take it.
    int writerQuality() const;
    // Dots per inch of a PDF page: 75 for Low, 300 for High, 150 for anything else.
    int pdfResolution() const;

    // Equal when the ids are equal; the names are not compared.
    bool operator==(const ImageQuality& other) const { return this == &other || m_id == other.m_id; }
    bool operator!=(const ImageQuality& other) const { return !(*this == other); }

    static const ImageQuality& Low;
    static const ImageQuality& Medium;
    static const ImageQuality& High;

private:
    QString m_id;
    QString m_name;
};

// A copy of the registered quality whose id is the value's text, else of the undefined one.
ImageQuality imageQualityFromVariant(const QVariant& value);
