/*
 * Turns an FFmpeg error code into text, or names the bare number when FFmpeg has none.
 */
#include "recording/averror.h"

extern "C" {
#include <libavutil/error.h>
}

QString AvError::text(int error)
{
    char text[64] = {};
    if (av_strerror(error, text, sizeof text) < 0)
        return QStringLiteral("unknown error %1").arg(error);
    return QString::fromUtf8(text);
}
