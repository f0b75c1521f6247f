// Feeds bytes to the reader that shrinks a PNG above the picture cap row by row while it reads:
// the first two bytes give the target size (1 to 16 pixels each way), the rest is the file. It
// stops on a crash, a sanitizer report, or a picture read at another size than asked for.

#include "engine/libpngscaledreader.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const QSize target(1 + data[0] % 16, 1 + data[1] % 16);
    QByteArray bytes(reinterpret_cast<const char*>(data + 2), int(size - 2));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly) || !libpngscaled::isPng(buffer))
        return 0;
    QString error;
    const QImage picture = libpngscaled::read(buffer, target, &error);
    if (!picture.isNull() && picture.size() != target) {
        std::fprintf(stderr, "asked for %d x %d, read %d x %d\n", target.width(), target.height(), picture.width(),
            picture.height());
        std::abort();
    }
    return 0;
}
