#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

// Reads a PNG row by row through libpng and shrinks it on the way to `target` (averaging the
// source pixels that fall on each target pixel), so that only the target picture and one source
// row are ever held. Interlaced files, whose rows are complete only after the last pass, are
// not read here: the result is null and `error` says so. The result is premultiplied ARGB32.
namespace libpngscaled {

bool isPng(QIODevice& device);
QImage read(QIODevice& device, const QSize& target, QString* error);

}  // namespace libpngscaled
