#pragma once

#include <QColor>
#include <QMetaType>
#include <QString>

// The style of the selected item as its floating toolbar and the text editor show it.
struct AnnotationTextProperties {
    QColor color;  // invalid by default
    int opacity = 100;  // percent
    int size = 10;
    QString font;  // QFont::toString() form

    bool operator==(const AnnotationTextProperties& other) const;
    bool operator!=(const AnnotationTextProperties& other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(AnnotationTextProperties)
