#pragma once

#include "core/runtimeenum.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The kind of picture file written: Jpeg, Bmp, Png, Tiff or Pdf. Stored in the settings by
// id ("image/jpeg", "image/bmp", "image/Png", "image/tiff", "text/pdf"; ids are
// case-sensitive).
class ImageFormat {
public:
    explicit ImageFormat(const QString& id = QString(), const QString& name = QString(),
        const QString& suffix = QString(), const QString& writerFormat = QString());

    const QString& id() const { return m_id; }
    // Shown to the user in file dialogs and format lists.
    const QString& name() const { return m_name; }
    // File-name extension, lower case, without the dot.
    const QString& suffix() const { return m_suffix; }
    // Every suffix a file of this format is saved and listed under, lower case: the suffix
    // first, then its other spellings ("jpeg", "tiff"); empty for the undefined format.
    QStringList suffixes() const;
    // Format name for Qt's image writer; empty for the undefined format.
    const QString& writerFormat() const { return m_writerFormat; }

    bool isUndefined() const { return RuntimeEnum<ImageFormat>::isUndefined(*this); }

    // Equal when the ids are equal; the other strings are not compared.
    bool operator==(const ImageFormat& other) const { return this == &other || m_id == other.m_id; }
    bool operator!=(const ImageFormat& other) const { return !(*this == other); }

    static const ImageFormat& Jpg;
    static const ImageFormat& Bmp;
    static const ImageFormat& Png;
    static const ImageFormat& Tiff;
    static const ImageFormat& Pdf;

    // The registered format with that suffix (a leading "." dropped, any case), else
    // `fallback`. Only jpg, bmp, png, tif and pdf are known: "jpeg" and "tiff" give `fallback`.
    static const ImageFormat& fromSuffix(const QString& suffix, const ImageFormat& fallback);
    // "Jpeg (*.jpg);;Png (*.png)" for the list, in its order; empty for an empty list.
    static QString createFileDialogFilterFor(const QList<ImageFormat>& formats);

    // The built-in default of the key "imageFormat" in a settings group: Pdf for "snapSetFile"
    // and "snapSetFolder", Jpg for "snapshots" and any other group.
    static const ImageFormat& defaultFor(const QString& group);

    // Logs a warning for every format whose Qt image plug-in is missing (TIFF comes with
    // Debian's qt5-image-formats-plugins); returns whether all are there. Called at start-up.
    static bool checkPluginsAvailable();

private:
    QString m_id;
    QString m_name;
    QString m_suffix;
    QString m_writerFormat;
};

// Jpg, Bmp, Png, Tiff, Pdf, in that order.
QList<ImageFormat> allImageFormats();

// A copy of the registered format whose id is the value's text, else of the undefined one.
ImageFormat imageFormatFromVariant(const QVariant& value);
// The same, but `fallback` (usually ImageFormat::defaultFor(group)) where the stored id is
// absent or not registered, so that nothing is written without a suffix.
ImageFormat imageFormatFromVariant(const QVariant& value, const ImageFormat& fallback);
