#include "recording/recordinglog.h"

#include <cstdarg>
#include <mutex>
#include <utility>

extern "C" {
#include <libavutil/log.h>
}

Q_LOGGING_CATEGORY(lcRecording, "lumora.recording", QtInfoMsg)

namespace {

thread_local bool probing = false;

// Runs on whichever thread FFmpeg logs from: the encoder's, a capture queue's, the main thread.
void ffmpegLogLine(void* object, int level, const char* format, va_list arguments)
{
    // The category's debug output is on with the log (see main), or when QT_LOGGING_RULES asks.
    if (level > AV_LOG_WARNING || !lcRecording().isDebugEnabled())
        return;
    // FFmpeg builds a line from several calls; the prefix ("[libx264 @ 0x…]") starts each line.
    thread_local int printPrefix = 1;
    char line[1024];
    va_list copy;
    va_copy(copy, arguments);
    av_log_format_line2(object, level, format, copy, line, sizeof line, &printPrefix);
    va_end(copy);
    const QString text = QString::fromUtf8(line).trimmed();
    if (text.isEmpty())
        return;
    if (probing)
        qCDebug(lcRecording).noquote() << "FFmpeg:" << text;
    else if (level <= AV_LOG_ERROR)
        qCCritical(lcRecording).noquote() << "FFmpeg:" << text;
    else
        qCWarning(lcRecording).noquote() << "FFmpeg:" << text;
}

}  // namespace

void routeFfmpegLog()
{
    static std::once_flag routed;
    std::call_once(routed, [] {
        av_log_set_level(AV_LOG_WARNING);
        av_log_set_callback(ffmpegLogLine);
    });
}

bool probeWithFfmpegAsDebug(const std::function<bool()>& probe)
{
    const bool wasProbing = std::exchange(probing, true);
    const bool result = probe();
    probing = wasProbing;
    return result;
}
