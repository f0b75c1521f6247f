/*
 * Decodes a PNG straight into a smaller premultiplied ARGB image of a requested size, one source
 * row at a time, so the full-size picture is never held in memory. libpng is set to deliver every
 * colour type as 8-bit BGRA; each source pixel is added, weighted by its alpha, into the target
 * pixel its column and row map to, and a target row is written out once the source rows move past
 * it. Errors from libpng end in a longjmp back to the setjmp in read() or decode(), which return
 * an empty image with the saved message as the error.
 */
#include "engine/libpngscaledreader.h"

#include <QIODevice>
#include <QVector>

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace libpngscaled {

namespace {

constexpr int SignatureBytes = 8;

struct ReadState
{
    QIODevice* device = nullptr;
    char message[256] = {};
};

// A short read raises a libpng error, which jumps back instead of leaving a partial row.
void readFromDevice(png_structp png, png_bytep data, png_size_t length)
{
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    const qint64 got = state->device->read(reinterpret_cast<char*>(data), qint64(length));
    if (got != qint64(length))
        png_error(png, "the file ends before the picture does");
}

void onError(png_structp png, png_const_charp message)
{
    auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
    // The message is kept in the state the caller still holds after the jump; the last byte stays
    // zero from initialisation, so the copy is always terminated.
    std::strncpy(state->message, message ? message : "", sizeof state->message - 1);
    // libpng error handlers must not return; this jumps to whichever setjmp last filled
    // png_jmpbuf.
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop decoding.
void onWarning(png_structp, png_const_charp)
{
}

// What the decoding loop works on; everything is allocated before libpng may jump back, so
// that no destructor is skipped.
struct Buffers
{
    QVector<png_byte> row;          // one source row, BGRA
    QVector<quint64> sums;          // per target pixel of the current target row: a*b, a*g, a*r, a
    QVector<quint32> counts;        // source pixels added to each target pixel
    QVector<int> targetColumn;      // the target column of each source column
};

void flushRow(QImage& image, int y, Buffers& buffers)
{
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
        const quint64 n = buffers.counts[x];
        const quint64* s = buffers.sums.constData() + 4 * x;
        if (n == 0) {
            // A target pixel with no source pixels is written fully transparent.
            line[x] = 0;
            continue;
        }
        // Premultiplied: each colour is the alpha-weighted mean over 255.
        const auto colour = [&](quint64 sum) { return int((sum + n * 255 / 2) / (n * 255)); };
        // E.g. red 200 at alphas 255 and 51 gives a sum of 61200 with n = 2: colour (61200 + 255)
        // / 510 = 120 and alpha (306 + 1) / 2 = 153.
        const int alpha = int((s[3] + n / 2) / n);
        line[x] = qRgba(colour(s[2]), colour(s[1]), colour(s[0]), alpha);
    }
    // Clearing readies the accumulators for the next target row.
    std::fill(buffers.sums.begin(), buffers.sums.end(), 0);
    std::fill(buffers.counts.begin(), buffers.counts.end(), 0);
}

// Only plain data lives in this frame between setjmp and the end of decoding.
bool decode(png_structp png, png_infop info, QImage& image, Buffers& buffers, png_uint_32 width, png_uint_32 height)
{
    // Errors while reading rows jump back here; returning false lets the caller report
    // state.message.
    if (setjmp(png_jmpbuf(png)))
        return false;
    const int targetHeight = image.height();
    int currentTarget = 0;
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, buffers.row.data(), nullptr);
        // E.g. 1000 source rows into 300: row 3 maps to 0 and row 4 to 1, so each target row
        // averages three or four source rows.
        const int target = int(quint64(y) * quint64(targetHeight) / height);
        // Source rows arrive in order, so a new target means the previous target row is complete.
        if (target != currentTarget) {
            flushRow(image, currentTarget, buffers);
            currentTarget = target;
        }
        const png_byte* pixel = buffers.row.constData();
        for (png_uint_32 x = 0; x < width; ++x, pixel += 4) {
            const int column = buffers.targetColumn[int(x)];
            quint64* s = buffers.sums.data() + 4 * column;
            const quint64 alpha = pixel[3];
            s[0] += alpha * pixel[0];
            s[1] += alpha * pixel[1];
            s[2] += alpha * pixel[2];
            s[3] += alpha;
            ++buffers.counts[column];
        }
    }
    // The last target row is flushed only here.
    flushRow(image, currentTarget, buffers);
    png_read_end(png, info);
    return true;
}

}  // namespace

bool isPng(QIODevice& device)
{
    // Peeking leaves the signature in the device for libpng to read again.
    const QByteArray signature = device.peek(SignatureBytes);
    return signature.size() == SignatureBytes
           && png_sig_cmp(reinterpret_cast<png_const_bytep>(signature.constData()), 0, SignatureBytes) == 0;
}

QImage read(QIODevice& device, const QSize& target, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QImage();
    };
    // With no pixels to aim at, the call is refused before libpng starts.
    if (target.isEmpty())
        return fail(QStringLiteral("no size to read at"));
    ReadState state;
    state.device = &device;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    if (!png)
        return fail(QStringLiteral("libpng could not start"));
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return fail(QStringLiteral("libpng could not start"));
    }
    // Frees libpng's structures on every return, including those taken after a longjmp into this
    // frame.
    struct Release
    {
        png_structp* png;
        png_infop* info;
        ~Release() { png_destroy_read_struct(png, info, nullptr); }
    } release{&png, &info};
    png_set_read_fn(png, &state, readFromDevice);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int interlace = PNG_INTERLACE_NONE;
    // Errors from reading the header and from the setup below jump back here.
    if (setjmp(png_jmpbuf(png)))
        return fail(QString::fromLocal8Bit(state.message));
    png_read_info(png, info);
    int bitDepth = 0;
    int colourType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    if (interlace != PNG_INTERLACE_NONE)
        return fail(QStringLiteral("interlaced"));
    // Only shrinking is supported, so the target may not exceed the source in either direction;
    // the width cap keeps width × 4 within a signed int for the row buffer.
    if (width == 0 || height == 0 || width > 0x7fffffffu / 4 || quint64(target.width()) > width
        || quint64(target.height()) > height)
        return fail(QStringLiteral("not a picture to shrink to %1 × %2").arg(target.width()).arg(target.height()));
    // Any kind of PNG arrives as 8-bit blue, green, red, alpha: QRgb's byte order.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    // The loop assumes exactly four bytes per source pixel after the transforms.
    if (png_get_rowbytes(png, info) != png_size_t(width) * 4)
        return fail(QStringLiteral("unexpected row layout"));

    // Only the target-sized image is allocated, never one at the source size.
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return fail(QStringLiteral("no memory for %1 × %2 pixels").arg(target.width()).arg(target.height()));
    // Allocated before decode's setjmp, as the struct's comment requires.
    Buffers buffers;
    buffers.row.resize(int(width) * 4);
    buffers.sums.fill(0, target.width() * 4);
    buffers.counts.fill(0, target.width());
    buffers.targetColumn.resize(int(width));
    for (int x = 0; x < int(width); ++x)
        buffers.targetColumn[x] = int(quint64(x) * quint64(target.width()) / width);
    if (!decode(png, info, image, buffers, width, height))
        return fail(QString::fromLocal8Bit(state.message));
    return image;
}

}  // namespace libpngscaled
