/*
 * Judges whether a recorded file plays: it opens the file with libavformat, reads its stream info
 * and looks for one packet of the best video stream. When the container knows its duration, that
 * becomes the length. Any failing step returns the default result, which does not play.
 */
#include "recording/recordedfile.h"

#include "capture/ffmpegptr.h"

#include <QFile>

#include <algorithm>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {
struct InputClose
{
    void operator()(AVFormatContext* input) const { avformat_close_input(&input); }
};
}  // namespace

RecordedFile RecordedFile::probe(const QString& path)
{
    RecordedFile result;
    // The "file:" protocol takes the rest of the name as it stands.
    const QByteArray url = "file:" + QFile::encodeName(path);
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, url.constData(), nullptr, nullptr) < 0)
        return result;
    // From here on the guard closes the input on every return.
    const std::unique_ptr<AVFormatContext, InputClose> input(opened);
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return result;
    const int video = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0)
        return result;
    const ffmpeg::PacketPtr packet(av_packet_alloc());
    if (!packet)
        return result;
    // Packets of other streams are released and skipped. If the file ends or reading fails before
    // a video packet, plays stays false.
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        const bool isVideo = packet->stream_index == video;
        av_packet_unref(packet.get());
        if (isVideo) {
            result.plays = true;
            break;
        }
    }
    if (input->duration != AV_NOPTS_VALUE && input->duration > 0)
        result.seconds = double(input->duration) / AV_TIME_BASE;
    return result;
}
