#pragma once

#include <QImage>
#include <QPainter>
#include <QSizeF>
#include <QString>

#include <cmath>

namespace testsupport {

// Red, green, blue and yellow quarters from the top left, so that a turned, mirrored or cropped
// picture shows.
inline QImage quarters(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    painter.fillRect(0, 0, w, h, Qt::red);
    painter.fillRect(w, 0, size.width() - w, h, Qt::green);
    painter.fillRect(0, h, w, size.height() - h, Qt::blue);
    painter.fillRect(w, h, size.width() - w, size.height() - h, Qt::yellow);
    return image;
}

inline QString sizeText(const QSizeF& size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

// Sizes (or points given as sizes) within two pixels of each other: placement rounds to whole pixels.
inline bool nearSize(const QSizeF& a, const QSizeF& b)
{
    return std::abs(a.width() - b.width()) <= 2 && std::abs(a.height() - b.height()) <= 2;
}

}  // namespace testsupport
