#pragma once

#include <QColor>
#include <QString>

// The one-line style-sheet declaration "<property>:rgba(r,g,b,a)" for color, components
// 0 to 255; it has no selector, so it applies to the widget it is set on.
QString colorStyleSheet(const QString& property, const QColor& color);
