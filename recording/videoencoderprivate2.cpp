#include "recording/videoencoderprivate2.h"

#include "capture/audiocaptureclock.h"
#include "capture/audiodatacontainer.h"
#include "capture/samplesbuffer.h"
#include "recording/averror.h"
#include "recording/codechelper.h"
#include "recording/encodehelper.h"
#include "recording/latestpictureslot.h"
#include "recording/recordinglog.h"
#include "recording/threadeventtimer.h"
#include "recording/vaapiupload.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {
// Wait for the audio container's lock, in milliseconds: the capture side must never stall us.
constexpr int AudioPopWaitMs = 1;
// Frame slots the video may lag behind the wall clock before the missed ones are left out.
constexpr std::int64_t MaxLagFrames = 2;
// Frame size used for encoders that accept any number of samples per frame.
constexpr int VariableFrameSamples = 10000;
// Silence put before sound that began after the first picture; a longer gap means a clock
// that cannot be trusted, and the sound simply starts with the video.
constexpr int MaxLeadingSilenceSeconds = 2;

QString sampleFormatText(AVSampleFormat format)
{
    switch (format) {
    case AV_SAMPLE_FMT_NONE: return QStringLiteral("none");
    case AV_SAMPLE_FMT_U8: return QStringLiteral("unsigned 8 bits");
    case AV_SAMPLE_FMT_S16: return QStringLiteral("signed 16 bits");
    case AV_SAMPLE_FMT_S32: return QStringLiteral("signed 32 bits");
    case AV_SAMPLE_FMT_FLT: return QStringLiteral("float");
    case AV_SAMPLE_FMT_DBL: return QStringLiteral("double");
    case AV_SAMPLE_FMT_U8P: return QStringLiteral("unsigned 8 bits, planar");
    case AV_SAMPLE_FMT_S16P: return QStringLiteral("signed 16 bits, planar");
    case AV_SAMPLE_FMT_S32P: return QStringLiteral("signed 32 bits, planar");
    case AV_SAMPLE_FMT_FLTP: return QStringLiteral("float, planar");
    case AV_SAMPLE_FMT_DBLP: return QStringLiteral("double, planar");
    default: return QStringLiteral("unknown");
    }
}

// MP4 is written in fragments that start at video key frames (one per GOP, 0.48 s), after an
// index without samples, so a file cut short by a crash plays up to its last fragment. The
// index waits for the first fragment, which AC-3 needs for its stream description.
constexpr const char* FragmentedFormat = "mp4";
constexpr const char* FragmentedFlags = "frag_keyframe+empty_moov+delay_moov+default_base_moof";

// Planes for `samples` samples in the encoder's layout and format; null (logged) on failure.
ffmpeg::SamplesPtr allocSamples(const AVCodecContext* context, int samples, const char* purpose)
{
    std::uint8_t** planes = nullptr;
    const int error = av_samples_alloc_array_and_samples(&planes, nullptr, context->ch_layout.nb_channels, samples,
                                                         context->sample_fmt, 0);
    if (error < 0) {
        qCWarning(lcRecording) << "Could not allocate" << purpose << "samples:" << AvError::text(error);
        return nullptr;
    }
    return ffmpeg::SamplesPtr(planes);
}

ffmpeg::FramePtr allocAudioFrame(const AVCodecContext* context, int samples)
{
    ffmpeg::FramePtr frame(av_frame_alloc());
    if (!frame) {
        qCWarning(lcRecording) << "Error allocating an audio frame";
        return nullptr;
    }
    frame->format = context->sample_fmt;
    frame->sample_rate = context->sample_rate;
    frame->nb_samples = samples;
    if (av_channel_layout_copy(&frame->ch_layout, &context->ch_layout) < 0
        || (samples > 0 && av_frame_get_buffer(frame.get(), 0) < 0)) {
        qCWarning(lcRecording) << "Error allocating an audio buffer";
        frame.reset();
    }
    return frame;
}
}  // namespace

VideoEncoderPrivate2::VideoEncoderPrivate2(VideoEncoder* owner)
    : m_owner(owner)
{
    qCDebug(lcRecording) << "VideoEncoderPrivate::initConnection";
}

VideoEncoderPrivate2::~VideoEncoderPrivate2()
{
    qCDebug(lcRecording) << "VideoEncoderPrivate::~VideoEncoderPrivate()" << QThread::currentThreadId();
    disconnect();
    if (m_ticker)
        m_ticker->stop();
    finishOutput();
    m_audioContainer.reset();
}

bool VideoEncoderPrivate2::init(const record::RecordOptions& options)
{
    if (m_initialised || options.fileName.isEmpty())
        return false;
    // Only a plain absolute file path: never a name FFmpeg could read as a protocol or a pattern.
    if (!QDir::isAbsolutePath(options.fileName)) {
        qCWarning(lcRecording) << "Recording needs an absolute file path, not" << options.fileName;
        return false;
    }
    m_options = options;
    m_frameSize = EncodeHelper::recordFrameSize(options);
    qCDebug(lcRecording) << "width = " << m_frameSize.width() << " height = " << m_frameSize.height();
    m_frameRate = CodecHelper::FrameRate;
    m_initialised = true;
    return true;
}

void VideoEncoderPrivate2::setAudioDataContainer(const QSharedPointer<audioDataContainer>& container)
{
    m_audioContainer = container;
}

void VideoEncoderPrivate2::setPictureSlot(const QSharedPointer<LatestPictureSlot>& slot)
{
    m_pictureSlot = slot;
}

void VideoEncoderPrivate2::setCounters(const QSharedPointer<RecordingCounters>& counters)
{
    m_counters = counters;
}

void VideoEncoderPrivate2::requestStop()
{
    const std::int64_t now = AudioCaptureClock::nowNs();
    std::int64_t none = 0;
    m_stopRequestedNs.compare_exchange_strong(none, now);
}

void VideoEncoderPrivate2::startRecord()
{
    if (m_recording)
        return;
    qCDebug(lcRecording) << "VideoEncoderPrivate::startRecord " << QThread::currentThreadId();
    if (!m_initialised || !setupOutput()) {
        freeOutput();
        // The record manager created the file empty to test that it can be written.
        const QFileInfo file(m_options.fileName);
        if (m_initialised && file.isFile() && (m_outputFileOpened || file.size() == 0))
            QFile::remove(m_options.fileName);
        m_outputFileOpened = false;
        emit recordStatusChange(record::RecordStatus(4));
        return;
    }
    m_recording = true;
    m_tickCount = 0;
}

bool VideoEncoderPrivate2::setupOutput()
{
    const QByteArray fileName = m_options.fileName.toUtf8();
    const AVOutputFormat* format = av_guess_format(nullptr, fileName.constData(), nullptr);
    if (!format)
        return false;
    if (format->flags & AVFMT_NOFILE) {
        qCWarning(lcRecording) << "Container" << format->name << "does not write a plain file";
        return false;
    }
    AVFormatContext* output = nullptr;
    int error = avformat_alloc_output_context2(&output, format, nullptr, fileName.constData());
    m_output.reset(output);
    if (error < 0) {
        qCWarning(lcRecording) << "Could not allocate the output:" << AvError::text(error);
        return false;
    }
    if (std::strcmp(format->name, FragmentedFormat) == 0) {
        error = av_opt_set(m_output->priv_data, "movflags", FragmentedFlags, 0);
        // The file is still whole when it is finished normally, so the recording goes on.
        if (error < 0)
            qCWarning(lcRecording) << "Could not write" << m_options.fileName << "in fragments:" << AvError::text(error);
    }
    // What the muxer hands over reaches the file at once (for MP4 a whole fragment; the muxer
    // keeps the packets of an open fragment itself), so the file's length after a write is
    // where its complete part ends, and the buffer never holds back the last 256 KiB.
    m_output->flush_packets = 1;
    m_output->video_codec_id = static_cast<AVCodecID>(m_options.videoCodecId);
    m_output->audio_codec_id = static_cast<AVCodecID>(m_options.audioCodecId);

    const bool withVideo = m_options.videoCodecId != 0;
    bool withAudio = m_options.audioCodecId != 0;
    if (m_options.audioCodecId < 0) {
        qCWarning(lcRecording) << "Recording without sound: no audio codec was chosen";
        withAudio = false;
    }
    if (withAudio && (static_cast<int>(m_options.audio.sampleRate * 1000.0f) <= 0 || m_options.audio.bitRate <= 0)) {
        qCWarning(lcRecording) << "Recording without sound: invalid audio parameters, sample rate"
                   << m_options.audio.sampleRate << "kHz, bit rate" << m_options.audio.bitRate << "kbit/s";
        withAudio = false;
    }
    if ((withVideo && !addVideoStream()) || (withAudio && !addAudioStream()))
        return false;
    if ((withVideo && !openVideo()) || (withAudio && !openAudio()))
        return false;

    av_dump_format(m_output.get(), 0, fileName.constData(), 1);

    // The "file:" protocol takes the rest of the name as it stands.
    const QByteArray url = "file:" + fileName;
    error = avio_open(&m_output->pb, url.constData(), AVIO_FLAG_WRITE);
    if (error < 0) {
        qCWarning(lcRecording) << "Could not open" << m_options.fileName << ":" << AvError::text(error);
        return false;
    }
    m_outputFileOpened = true;
    m_outputFailed = false;
    m_committedBytes = 0;
    error = avformat_write_header(m_output.get(), nullptr);
    if (error < 0) {
        qCWarning(lcRecording) << "Error occurred when opening output file:" << AvError::text(error);
        return false;
    }
    m_headerWritten = true;
    return true;
}

bool VideoEncoderPrivate2::newStream(OtputStream& stream, const AVCodec* codec, AVCodecID id)
{
    if (!codec) {
        qCWarning(lcRecording) << "Could not find encoder for" << avcodec_get_name(id);
        return false;
    }
    stream.stream = avformat_new_stream(m_output.get(), nullptr);
    if (!stream.stream) {
        qCWarning(lcRecording) << "Could not allocate stream";
        return false;
    }
    stream.stream->id = static_cast<int>(m_output->nb_streams) - 1;
    stream.context.reset(avcodec_alloc_context3(codec));
    if (!stream.context) {
        qCWarning(lcRecording) << "Could not alloc an encoding context";
        return false;
    }
    return true;
}

bool VideoEncoderPrivate2::addVideoStream()
{
    const AVCodecID id = m_output->video_codec_id;
    m_videoCodec = m_options.videoCodecName.isEmpty()
                       ? avcodec_find_encoder(id)
                       : avcodec_find_encoder_by_name(m_options.videoCodecName.toUtf8().constData());
    if (!newStream(m_videoStream, m_videoCodec, id))
        return false;
    AVCodecContext* context = m_videoStream.context.get();
    if (!CodecHelper::setupVideoContext(context, m_videoCodec, id, m_frameSize))
        return false;
    qCDebug(lcRecording) << "codecContext->bit_rate" << context->bit_rate;
    m_videoStream.stream->time_base = AVRational{1, m_frameRate};
    context->time_base = m_videoStream.stream->time_base;
    if (m_output->oformat->flags & AVFMT_GLOBALHEADER)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    return true;
}

bool VideoEncoderPrivate2::addAudioStream()
{
    const AVCodecID id = m_output->audio_codec_id;
    m_audioCodec = avcodec_find_encoder(id);
    if (!newStream(m_audioStream, m_audioCodec, id))
        return false;
    AVCodecContext* context = m_audioStream.context.get();
    context->sample_fmt = EncodeHelper::audioAvFormatForCodecID(id);
    context->bit_rate = static_cast<std::int64_t>(m_options.audio.bitRate) * 1000;
    context->sample_rate = static_cast<int>(m_options.audio.sampleRate * 1000.0f);
    if (id == AV_CODEC_ID_MP2)
        context->profile = 1;
    av_channel_layout_uninit(&context->ch_layout);
    av_channel_layout_default(&context->ch_layout, m_options.audio.stereo != 0 ? 2 : 1);
    context->thread_count = 0;
    m_audioStream.stream->time_base = AVRational{1, context->sample_rate};
    context->time_base = m_audioStream.stream->time_base;
    if (m_output->oformat->flags & AVFMT_GLOBALHEADER)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    return true;
}

bool VideoEncoderPrivate2::openVideo()
{
    AVCodecContext* context = m_videoStream.context.get();
    int error = avcodec_open2(context, m_videoCodec, nullptr);
    if (error < 0) {
        qCWarning(lcRecording) << "Could not open video codec:" << AvError::text(error);
        return false;
    }
    const bool hardwareFrames = context->pix_fmt == AV_PIX_FMT_VAAPI;
    m_videoStream.frame.reset(av_frame_alloc());
    if (!m_videoStream.frame) {
        qCWarning(lcRecording) << "Could not allocate video frame";
        return false;
    }
    if (!hardwareFrames) {
        m_videoStream.frame->format = context->pix_fmt;
        m_videoStream.frame->width = context->width;
        m_videoStream.frame->height = context->height;
        if (av_frame_get_buffer(m_videoStream.frame.get(), 0) < 0) {
            qCWarning(lcRecording) << "Could not allocate frame data";
            return false;
        }
    }
    if (hardwareFrames || context->pix_fmt != AV_PIX_FMT_YUV420P) {
        m_videoStream.tmpFrame.reset(av_frame_alloc());
        if (!m_videoStream.tmpFrame) {
            qCWarning(lcRecording) << "Could not allocate temporary picture";
            return false;
        }
        m_videoStream.tmpFrame->format = hardwareFrames ? VaapiUpload::SoftwareFormat : AV_PIX_FMT_YUV420P;
        m_videoStream.tmpFrame->width = context->width;
        m_videoStream.tmpFrame->height = context->height;
        if (av_frame_get_buffer(m_videoStream.tmpFrame.get(), 0) < 0) {
            qCWarning(lcRecording) << "Could not allocate temporary picture";
            return false;
        }
    }
    error = avcodec_parameters_from_context(m_videoStream.stream->codecpar, context);
    if (error < 0) {
        qCWarning(lcRecording) << "Could not copy the stream parameters";
        return false;
    }
    return true;
}

bool VideoEncoderPrivate2::openAudio()
{
    AVCodecContext* context = m_audioStream.context.get();
    const int error = avcodec_open2(context, m_audioCodec, nullptr);
    if (error < 0) {
        qCWarning(lcRecording) << "Could not open audio codec:" << AvError::text(error);
        return false;
    }
    m_audioQuantum = (m_audioCodec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || context->frame_size <= 0
                         ? VariableFrameSamples
                         : context->frame_size;
    m_audioStream.frame = allocAudioFrame(context, m_audioQuantum);
    if (!m_audioStream.frame) {
        qCWarning(lcRecording) << "Could not allocate audio frame";
        return false;
    }
    if (avcodec_parameters_from_context(m_audioStream.stream->codecpar, context) < 0) {
        qCWarning(lcRecording) << "Could not copy the stream parameters";
        return false;
    }
    return true;
}

void VideoEncoderPrivate2::addVideoFrame()
{
    if (!m_pictureSlot)
        return;
    const QImage picture = m_pictureSlot->take();
    if (!m_recording || picture.isNull())
        return;
    convertPicture(picture);
    if (m_clockStarted)
        return;
    m_clockStarted = true;
    // Sound captured before the first picture would play ahead of it.
    discardQueuedAudio();
    // The clock starts before the ticker, so every tick lands inside the slot it closes.
    m_rateCorrection.clear(m_frameRate, 1);
    m_videoStartNs = AudioCaptureClock::nowNs();
    // Without a video stream (sound only) there is nothing to tick for.
    if (m_videoStream.frame) {
        m_ticker = std::make_unique<ThreadEventTimer>();
        m_ticker->init(m_frameRate);
        connect(m_ticker.get(), &ThreadEventTimer::timeOut, this, &VideoEncoderPrivate2::onFrameFill);
        m_ticker->start();
    }
    emit recordStatusChange(record::RecordStatus(2));
}

void VideoEncoderPrivate2::convertPicture(const QImage& source)
{
    AVCodecContext* context = m_videoStream.context.get();
    if (!context || !m_videoStream.frame)
        return;
    // Blue, green, red, alpha in memory on this little-endian platform.
    QImage picture = source;
    if (picture.format() != QImage::Format_ARGB32 && picture.format() != QImage::Format_RGB32
        && picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture = picture.convertToFormat(QImage::Format_RGB32);

    AVFrame* target = m_videoStream.tmpFrame ? m_videoStream.tmpFrame.get() : m_videoStream.frame.get();
    // Frees the old context when it returns another one (or none).
    m_videoStream.scaler.reset(sws_getCachedContext(m_videoStream.scaler.release(), picture.width(), picture.height(),
                                                    AV_PIX_FMT_BGRA, target->width, target->height,
                                                    static_cast<AVPixelFormat>(target->format),
                                                    SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
    if (!m_videoStream.scaler) {
        qCWarning(lcRecording) << "Could not create the picture converter for" << picture.size();
        return;
    }
    // The encoder may still hold the frame it was sent last; never change its pixels under it.
    int error = av_frame_make_writable(target);
    if (error < 0) {
        qCWarning(lcRecording) << "Could not make the video frame writable:" << AvError::text(error);
        return;
    }
    const std::uint8_t* planes[] = {picture.constBits()};
    const int strides[] = {static_cast<int>(picture.bytesPerLine())};
    sws_scale(m_videoStream.scaler.get(), planes, strides, 0, picture.height(), target->data, target->linesize);
    if (m_videoStream.tmpFrame && context->pix_fmt == AV_PIX_FMT_VAAPI)
        VaapiUpload::upload(context, m_videoStream.tmpFrame.get(), m_videoStream.frame.get());
}

void VideoEncoderPrivate2::onFrameFill()
{
    if (!m_recording)
        return;
    if (!m_videoStream.frame) {
        qCWarning(lcRecording) << "VideoEncoder::onFrameFill -> no m_frameBuffer!!!";
        return;
    }
    // Once the stop is asked, the stop fills up to that moment itself: a tick that ran late
    // behind a stalled thread must not stretch the video past it.
    if (m_stopRequestedNs.load() != 0)
        return;
    // Each tick fills the next slot. The ticker keeps exact time by itself, so a tick that finds
    // every due slot filled is stale. A late tick (a busy machine) still fills its own slot, but
    // once the encoder lags further behind the wall clock the missed slots are left out rather
    // than replayed, so the video never outlasts the recording nor drifts from the sound.
    const std::int64_t due = dueFrames(m_rateCorrection.elapsed());
    if (due <= m_videoStream.nextPts)
        return;
    // The first frame starts the video with the recording, however late the ticker thread came
    // up on a busy machine; the first picture then stands until the frame of the late tick.
    encodeVideoFrame(m_videoStream.nextPts == 0 ? 0 : std::max(m_videoStream.nextPts, due - 1 - MaxLagFrames));

    std::chrono::microseconds unusedCorrection(0);
    m_rateCorrection.checkNeedCorrection(unusedCorrection);
    if (++m_tickCount >= m_frameRate) {
        m_tickCount = 0;
        emit recordingTimeChange(m_rateCorrection.recordedTime());
    }
}

void VideoEncoderPrivate2::encodeNextFrame()
{
    if (m_recording && m_videoStream.frame)
        encodeVideoFrame(m_videoStream.nextPts);
}

std::int64_t VideoEncoderPrivate2::dueFrames(std::chrono::microseconds elapsed) const
{
    // Rounded, so a tick a little early or late still counts for its own slot.
    const std::int64_t periodUs = 1000000 / m_frameRate;
    return (elapsed.count() + periodUs / 2) / periodUs;
}

void VideoEncoderPrivate2::encodeVideoFrame(std::int64_t pts)
{
    const std::int64_t skipped = pts - m_videoStream.nextPts;
    if (skipped > 0 && m_counters)
        m_counters->droppedFrames += static_cast<int>(skipped);
    m_videoStream.frame->pts = pts;
    m_videoStream.nextPts = pts + 1;
    if (write_frame(m_output.get(), m_videoStream.context.get(), m_videoStream.stream, m_videoStream.frame.get()) >= 0
        && m_counters)
        ++m_counters->framesWritten;
}

int VideoEncoderPrivate2::write_frame(AVFormatContext* output, AVCodecContext* context, AVStream* stream, AVFrame* frame)
{
    if (m_outputFailed || !output || !context)
        return AVERROR(EIO);
    int result = avcodec_send_frame(context, frame);
    if (result < 0) {
        qCWarning(lcRecording) << "Error sending a frame to the encoder:" << AvError::text(result);
        if (m_counters)
            ++m_counters->writeErrors;
        return result;
    }
    const ffmpeg::PacketPtr packet(av_packet_alloc());
    if (!packet) {
        qCWarning(lcRecording) << "Error encoding a frame: no packet";
        return AVERROR(ENOMEM);
    }
    for (;;) {
        result = avcodec_receive_packet(context, packet.get());
        if (result == AVERROR(EAGAIN)) {
            result = 0;
            break;
        }
        if (result == AVERROR_EOF) {
            result = 1;
            break;
        }
        if (result < 0) {
            qCWarning(lcRecording) << "Error encoding a frame:" << AvError::text(result);
            if (m_counters)
                ++m_counters->writeErrors;
            break;
        }
        // Without a duration the MP4 muxer ends the track's edit list at the last frame's start,
        // and players drop that frame.
        if (packet->duration == 0 && context->codec_type == AVMEDIA_TYPE_VIDEO)
            packet->duration = 1;
        av_packet_rescale_ts(packet.get(), context->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // The muxer takes over the packet's data and leaves it blank.
        result = av_interleaved_write_frame(output, packet.get());
        if (output == m_output.get() && !checkOutput())
            return result < 0 ? result : AVERROR(EIO);
        if (result < 0) {
            qCWarning(lcRecording) << "Error while writing output packet:" << AvError::text(result);
            if (m_counters)
                ++m_counters->writeErrors;
            break;
        }
    }
    return result;
}

void VideoEncoderPrivate2::stopRecord()
{
    if (m_recording) {
        // The newest picture and the sound captured so far still belong in the file; queued
        // ticks do not, the last frame below covers them.
        QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
        addVideoFrame();
        if (m_audioContainer)
            addAudioFrame();
    }
    if (m_ticker) {
        m_ticker->stop();
        // One last frame reaches the moment the stop was asked, so the video lasts as long as
        // the recording did, however far the encoder had fallen behind.
        std::int64_t stopNs = m_stopRequestedNs.load();
        const auto stopAt = stopNs != 0 ? std::chrono::steady_clock::time_point(std::chrono::nanoseconds(stopNs))
                                        : std::chrono::steady_clock::now();
        // One reading of the clock: a thread paused between two would date the stop too early
        // and leave out the frame of the newest picture.
        const auto elapsed = m_rateCorrection.elapsedAt(stopAt);
        // A picture was taken, so the file shows it even when the stop came at once.
        const std::int64_t due = std::max<std::int64_t>(dueFrames(elapsed), 1);
        if (m_recording && m_videoStream.frame) {
            // A lag the ticks would have made up is filled; a longer one is left out.
            while (due - m_videoStream.nextPts > 1 && due - 1 - m_videoStream.nextPts <= MaxLagFrames)
                encodeVideoFrame(m_videoStream.nextPts);
            if (due > m_videoStream.nextPts)
                encodeVideoFrame(due - 1);
        }
    }
    qCDebug(lcRecording) << "VideoEncoderPrivate::stopRecord " << QThread::currentThreadId() << "after"
                         << m_videoStream.nextPts << "video frames";
    m_recording = false;
    if (m_pictureSlot) {
        if (const int replaced = m_pictureSlot->takeReplacedCount())
            qCDebug(lcRecording) << "Pictures replaced before the encoder took them:" << replaced;
    }
    finishOutput();
    if (m_counters) {
        qCDebug(lcRecording) << "Recording ended with" << m_counters->framesWritten.load() << "frames,"
                             << m_counters->droppedFrames.load() << "left out behind the clock";
        if (const int errors = m_counters->writeErrors.load())
            qCWarning(lcRecording) << "Recording" << m_options.fileName << "had" << errors << "write errors";
        else
            qCDebug(lcRecording) << "Recording had no write errors";
    }
    emit recordStatusChange(record::RecordStatus(3));
}

void VideoEncoderPrivate2::finishOutput()
{
    if (!m_output)
        return;
    if (m_headerWritten) {
        flushAudio();
        // Packets the encoders still hold (look-ahead, reordering) belong to the file.
        if (m_videoStream.context)
            write_frame(m_output.get(), m_videoStream.context.get(), m_videoStream.stream, nullptr);
        if (m_audioStream.context)
            write_frame(m_output.get(), m_audioStream.context.get(), m_audioStream.stream, nullptr);
        if (!m_outputFailed) {
            const int error = av_write_trailer(m_output.get());
            if (error < 0)
                qCWarning(lcRecording) << "Could not finish" << m_options.fileName << ":" << AvError::text(error);
            checkOutput();
        }
        m_headerWritten = false;
    }
    freeOutput();
}

bool VideoEncoderPrivate2::checkOutput()
{
    if (m_outputFailed)
        return false;
    if (!m_output || !m_output->pb)
        return true;
    if (m_output->pb->error >= 0) {
        m_committedBytes = avio_tell(m_output->pb);
        return true;
    }
    abandonOutput(m_output->pb->error);
    return false;
}

void VideoEncoderPrivate2::abandonOutput(int error)
{
    m_outputFailed = true;
    m_recording = false;
    if (m_ticker)
        m_ticker->stop();
    // FFmpeg's codes for system errors are the negated errno values.
    const int systemError = error < 0 && error > -4096 ? -error : EIO;
    if (m_counters)
        m_counters->outputError = systemError;
    qCWarning(lcRecording).noquote() << QStringLiteral("Recording %1 stopped: the file cannot be written (%2); its first %3 bytes are kept")
                                .arg(m_options.fileName, AvError::text(error))
                                .arg(m_committedBytes);
    // Closing writes out what is left in the buffer, which fails again or leaves a broken tail;
    // the cut below removes it. The encoders stay until the stop frees them.
    if (m_outputFileOpened) {
        avio_closep(&m_output->pb);
        m_outputFileOpened = false;
    }
    if (::truncate(QFile::encodeName(m_options.fileName).constData(), m_committedBytes) != 0)
        qCWarning(lcRecording) << "Could not cut" << m_options.fileName << "back to" << m_committedBytes << "bytes:" << std::strerror(errno);
    emit outputFailed();
}

void VideoEncoderPrivate2::freeOutput()
{
    if (m_ticker) {
        m_ticker->disconnect(this);
        m_ticker.reset();
    }
    m_videoStream = OtputStream();
    m_audioStream = OtputStream();
    m_samplesBuffer.reset();
    m_output.reset();
}

void VideoEncoderPrivate2::addAudioFrame()
{
    if (!m_recording)
        return;
    if (!m_audioContainer) {
        qCDebug(lcRecording) << "VideoEncoder no audioDataContainer";
        return;
    }
    if (!m_clockStarted) {
        discardQueuedAudio();
        return;
    }
    audioDataParams params;
    while (m_recording) {
        const std::uint8_t* block = popAudioChunk(*m_audioContainer, params, AudioPopWaitMs);
        if (!block)
            break;
        encodeAudio(block, params);
    }
}

void VideoEncoderPrivate2::discardQueuedAudio()
{
    if (!m_audioContainer)
        return;
    // Popping rather than clearing keeps the container's format, which only the first block
    // of a capture describes.
    audioDataParams params;
    while (popAudioChunk(*m_audioContainer, params, AudioPopWaitMs)) {
    }
}

void VideoEncoderPrivate2::encodeAudio(const std::uint8_t* buff, const audioDataParams& params)
{
    if (!buff) {
        qCWarning(lcRecording) << "audio buffer is NULL!!!!";
        return;
    }
    if (!m_audioStream.context || m_audioFailed)
        return;
    if (!m_audioParamsLogged) {
        logSampleParams(params);
        logAudioContext();
        m_audioParamsLogged = true;
    }
    if (!m_audioStream.resampler && !createResampler())
        return;
    // Each block's own length gives its sample count; blocks need not all be the same size.
    const int bytesPerFrame = m_audioContainer->format().bytesPerSample;
    if (bytesPerFrame <= 0) {
        dropAudio(QStringLiteral("the microphone reports no sample size"));
        return;
    }
    const std::uint8_t* samples = buff;
    const int count = static_cast<int>(params.byteLength / static_cast<std::uint64_t>(bytesPerFrame));
    const int first = m_soundAligned ? 0 : alignFirstSound(params, count);
    // In slices of one encoder frame, so that a long block never overflows the FIFO.
    for (int done = first; done < count && !m_audioFailed && !m_outputFailed; done += m_audioQuantum) {
        const std::uint8_t* planes[] = {samples + static_cast<std::ptrdiff_t>(done) * bytesPerFrame};
        pushResampled(planes, std::min(m_audioQuantum, count - done));
        encodeAudioQuanta();
    }
}

int VideoEncoderPrivate2::alignFirstSound(const audioDataParams& params, int count)
{
    // A microphone thread held up on a busy machine hands over blocks captured before the first
    // picture only after it: placed at time 0 they would make the whole sound lag the picture.
    if (params.capturedNs == 0) {
        m_soundAligned = true;  // nothing tells when it was captured
        return 0;
    }
    const double inRate = m_audioContainer->format().sampleRate;
    const auto lead = static_cast<std::int64_t>(static_cast<double>(params.capturedNs - m_videoStartNs) * inRate / 1e9);
    if (lead <= -count)
        return count;  // all of it before the video began
    m_soundAligned = true;
    if (lead < 0)
        return static_cast<int>(-lead);
    const int outRate = m_audioStream.context->sample_rate;
    const std::int64_t silence = av_rescale(lead, outRate, static_cast<std::int64_t>(inRate));
    if (silence > std::int64_t(MaxLeadingSilenceSeconds) * outRate) {
        qCWarning(lcRecording) << "The first sound came" << lead / inRate << "s after the first picture; not waited for";
        return 0;
    }
    for (std::int64_t left = silence; left > 0 && !m_audioFailed && !m_outputFailed; left -= m_audioQuantum) {
        addSilence(static_cast<int>(std::min<std::int64_t>(left, m_audioQuantum)));
        encodeAudioQuanta();
    }
    return 0;
}

void VideoEncoderPrivate2::addSilence(int samples)
{
    const AVCodecContext* context = m_audioStream.context.get();
    const ffmpeg::SamplesPtr silence = allocSamples(context, samples, "silence");
    if (!silence)
        return;
    av_samples_set_silence(silence.get(), 0, samples, context->ch_layout.nb_channels, context->sample_fmt);
    m_samplesBuffer->addSamples(silence.get(), samples);
}

bool VideoEncoderPrivate2::createResampler()
{
    AVCodecContext* context = m_audioStream.context.get();
    const audioSampleParams format = m_audioContainer->format();
    AVChannelLayout inLayout = EncodeHelper::sampleLayoutToAvLayout(format.layout);
    const AVSampleFormat inFormat = EncodeHelper::sampleFormatToAvSampleFormat(format.sampleFormat);
    if (inFormat == AV_SAMPLE_FMT_NONE || format.sampleRate < 1 || format.channels < 1) {
        dropAudio(QStringLiteral("unusable microphone format"));
        return false;
    }
    // The channel count is what the samples really hold; the layout flag only knows mono and stereo.
    if (inLayout.nb_channels != format.channels)
        av_channel_layout_default(&inLayout, format.channels);
    SwrContext* resampler = nullptr;
    int error = swr_alloc_set_opts2(&resampler, &context->ch_layout, context->sample_fmt, context->sample_rate,
                                    &inLayout, inFormat, static_cast<int>(format.sampleRate), 0, nullptr);
    m_audioStream.resampler.reset(resampler);
    if (error >= 0)
        error = swr_init(resampler);
    if (error < 0) {
        dropAudio(QStringLiteral("resampler not created: ") + AvError::text(error));
        return false;
    }
    m_samplesBuffer = std::make_unique<SamplesBuffer>();
    if (!m_samplesBuffer->init(context->ch_layout.nb_channels, m_audioQuantum, context->sample_fmt)) {
        dropAudio(QStringLiteral("no sample FIFO"));
        return false;
    }
    return true;
}

void VideoEncoderPrivate2::pushResampled(const std::uint8_t** input, int inputCount)
{
    const AVCodecContext* context = m_audioStream.context.get();
    const int inRate = static_cast<int>(m_audioContainer->format().sampleRate);
    const int capacity = static_cast<int>(av_rescale_rnd(swr_get_delay(m_audioStream.resampler.get(), inRate) + inputCount,
                                                         context->sample_rate, inRate, AV_ROUND_UP));
    if (capacity <= 0)
        return;
    const ffmpeg::SamplesPtr converted = allocSamples(context, capacity, "resampled");
    if (!converted) {
        dropAudio(QStringLiteral("no memory to resample"));
        return;
    }
    const int count = swr_convert(m_audioStream.resampler.get(), converted.get(), capacity, input, inputCount);
    if (count < 0) {
        dropAudio(QStringLiteral("resample error ") + AvError::text(count));
        return;
    }
    m_samplesBuffer->addSamples(converted.get(), count);  // drops and logs a block that does not fit
}

void VideoEncoderPrivate2::encodeAudioQuanta()
{
    while (!m_audioFailed && m_samplesBuffer && m_samplesBuffer->isSamplesAccumulated()) {
        int samples = 0;
        std::uint8_t** block = m_samplesBuffer->getSamplesQuantum(&samples);
        if (!block || samples <= 0) {
            dropAudio(QStringLiteral("sample FIFO failure"));
            return;
        }
        encodeAudioQuantum(block, samples);
    }
}

void VideoEncoderPrivate2::encodeAudioQuantum(std::uint8_t** block, int samples)
{
    AVCodecContext* context = m_audioStream.context.get();
    AVFrame* frame = m_audioStream.frame.get();
    // The encoder may keep a reference to the frame it was sent last.
    if (av_frame_make_writable(frame) < 0) {
        dropAudio(QStringLiteral("audio frame not writable"));
        return;
    }
    av_samples_copy(frame->data, block, 0, 0, samples, context->ch_layout.nb_channels, context->sample_fmt);
    frame->nb_samples = samples;
    frame->pts = m_audioStream.nextPts;
    m_audioStream.nextPts += samples;
    write_frame(m_output.get(), context, m_audioStream.stream, frame);
}

void VideoEncoderPrivate2::flushAudio()
{
    if (!m_audioStream.resampler || !m_samplesBuffer || m_audioFailed)
        return;
    // Take what the resampler still holds, then whatever is left below one frame.
    pushResampled(nullptr, 0);
    encodeAudioQuanta();
    const int remainder = m_samplesBuffer->storedSamples();
    if (m_audioFailed || remainder <= 0)
        return;
    addSilence(m_audioQuantum - remainder);
    int samples = 0;
    std::uint8_t** block = m_samplesBuffer->getSamplesQuantum(&samples);
    if (!block)
        return;
    // An encoder that takes a short last frame gets only the real samples.
    const bool shortLast = m_audioCodec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
    encodeAudioQuantum(block, shortLast ? remainder : samples);
}

void VideoEncoderPrivate2::dropAudio(const QString& reason)
{
    qCWarning(lcRecording) << "Recording goes on without sound:" << reason;
    m_audioFailed = true;
}

void VideoEncoderPrivate2::logSampleParams(const audioDataParams& params) const
{
    const audioSampleParams format = m_audioContainer->format();
    QString text = QStringLiteral("*** dump sample param ***\n----------------------------\n");
    const auto add = [&text](const char* label, const QString& value) {
        text += QLatin1String(label) + QLatin1Char(' ') + value + QLatin1Char('\n');
    };
    add("samples count", QString::number(format.samplesCount));
    add("samples rate", QString::number(format.sampleRate));
    add("channels", QString::number(format.channels));
    add("pts", QString::number(params.ptsSeconds));
    add("endian", format.endian == 0 ? QStringLiteral("LittleEndian") : QStringLiteral("BigEndian"));
    add("bytes per sample", QString::number(format.bytesPerSample));
    const int type = static_cast<int>(format.sampleFormat);
    add("samples format", type == 3   ? QStringLiteral("Float")
                          : type == 1 ? QStringLiteral("SignedInt")
                          : type == 2 ? QStringLiteral("UnSignedInt")
                                      : QStringLiteral("Unknown"));
    add("layout", static_cast<int>(format.layout) == 1 ? QStringLiteral("Stereo") : QStringLiteral("Mono"));
    add("size", QString::number(params.byteLength));
    text += QStringLiteral("----------------------------");
    qCDebug(lcRecording).noquote() << text;
}

void VideoEncoderPrivate2::logAudioContext() const
{
    const AVCodecContext* context = m_audioStream.context.get();
    QString text = QStringLiteral("*** dump audio codec context ***\n----------------------------\n");
    if (!context) {
        text += QStringLiteral("empty pointer to AVCodecContext\n");
    } else if (context->codec_type != AVMEDIA_TYPE_AUDIO) {
        text += QStringLiteral("type of context isn't audio\n");
    } else {
        const auto add = [&text](const char* label, const QString& value) {
            text += QLatin1String(label) + QLatin1Char(' ') + value + QLatin1Char('\n');
        };
        AVChannelLayout stereo{};
        AVChannelLayout mono{};
        av_channel_layout_default(&stereo, 2);
        av_channel_layout_default(&mono, 1);
        add("bit_rate", QString::number(context->bit_rate));
        add("time_base den", QString::number(context->time_base.den));
        add("channels", QString::number(context->ch_layout.nb_channels));
        add("layout", !av_channel_layout_compare(&context->ch_layout, &stereo) ? QStringLiteral("Stereo")
                      : !av_channel_layout_compare(&context->ch_layout, &mono)
                          ? QStringLiteral("Mono")
                          : QStringLiteral("Other ") + QString::number(context->ch_layout.u.mask));
        add("number sumples per frame", QString::number(context->frame_size));
        add("sample rate", QString::number(context->sample_rate));
        add("sample format", sampleFormatText(context->sample_fmt));
        text += QLatin1Char('\n');
    }
    text += QStringLiteral("----------------------------\n");
    qCDebug(lcRecording).noquote() << text;
}
