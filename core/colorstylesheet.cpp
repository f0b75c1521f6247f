/*
 * Builds one style-sheet declaration from a property name and the color's 0 to 255 RGBA
 * components.
 */
#include "core/colorstylesheet.h"

QString colorStyleSheet(const QString& property, const QColor& color)
{
    // For "color" and opaque red this gives "color:rgba(255,0,0,255)".
    return QStringLiteral("%1:rgba(%2,%3,%4,%5)")
        .arg(property)
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}
