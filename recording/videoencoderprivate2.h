#pragma once

#include "core/recordoptions.h"
#include "core/recordstatus.h"
#include "recording/otputstream.h"
#include "recording/recordingcounters.h"
#include "recording/videofpstimecorrection.h"

#include <QObject>
#include <QSharedPointer>
#include <QSize>
#include <QTime>

#include <atomic>
#include <chrono>
#include <memory>

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/samplefmt.h>
}

struct AVCodec;
struct AVFormatContext;
struct AVFrame;
struct AVStream;
class audioDataContainer;
struct audioDataParams;
class LatestPictureSlot;
class SamplesBuffer;
class ThreadEventTimer;
class VideoEncoder;

// The encoder's worker. Created in the main thread by VideoEncoder, then moved into the
// encoder thread, where every FFmpeg call, the ticks and the audio blocks are handled in the
// order of that thread's event loop.
class VideoEncoderPrivate2 : public QObject
{
    Q_OBJECT
public:
    explicit VideoEncoderPrivate2(VideoEncoder* owner);
    ~VideoEncoderPrivate2() override;

    // Main thread, before the thread starts. False for a second call, an empty or a relative
    // file name.
    bool init(const record::RecordOptions& options);
    QSize frameSize() const { return m_frameSize; }
    void setAudioDataContainer(const QSharedPointer<audioDataContainer>& container);
    void setPictureSlot(const QSharedPointer<LatestPictureSlot>& slot);
    void setCounters(const QSharedPointer<RecordingCounters>& counters);
    // Any thread, before the encoder thread is asked to end: the file lasts until this moment.
    void requestStop();

    // Encodes one frame (null: drains the encoder) and writes its packets. 0 when the encoder
    // wants more input, 1 at the end of the stream, negative on failure (logged).
    int write_frame(AVFormatContext* output, AVCodecContext* context, AVStream* stream, AVFrame* frame);

signals:
    void recordStatusChange(record::RecordStatus status);
    void recordingTimeChange(QTime time);
    // The file can no longer be written: the worker has closed it at its last complete
    // fragment and waits for the stop.
    void outputFailed();

public slots:
    void startRecord();
    void stopRecord();
    // Takes the newest picture out of the picture slot and converts it.
    void addVideoFrame();
    void addAudioFrame();
    void onFrameFill();
    // Encodes the converted picture as the next frame at once, outside the ticker's clock: for
    // driving the encoder as fast as it goes (benchmarks).
    void encodeNextFrame();

private:
    bool setupOutput();
    // A new stream of the output with a context for the codec (null: none found, logged).
    bool newStream(OtputStream& stream, const AVCodec* codec, AVCodecID id);
    bool addVideoStream();
    bool addAudioStream();
    bool openVideo();
    bool openAudio();
    void convertPicture(const QImage& picture);
    void encodeAudio(const std::uint8_t* buff, const audioDataParams& params);
    // Samples of the first block after the first picture to leave out (captured before it), or
    // silence put before them (captured after it), so that sound keeps its capture time.
    int alignFirstSound(const audioDataParams& params, int count);
    // Adds silence to the frame buffer; at most what one encoder frame holds.
    void addSilence(int samples);
    bool createResampler();
    void pushResampled(const std::uint8_t** input, int inputCount);
    void encodeAudioQuanta();
    void encodeAudioQuantum(std::uint8_t** block, int samples);
    void flushAudio();
    void dropAudio(const QString& reason);
    void discardQueuedAudio();
    // The frame slot the wall clock is in at `elapsed` since the first picture, counted from 1.
    std::int64_t dueFrames(std::chrono::microseconds elapsed) const;
    void encodeVideoFrame(std::int64_t pts);
    void finishOutput();
    void freeOutput();
    // After a write: false (and the recording ended) when the file refused data.
    bool checkOutput();
    // Closes the file without a trailer and cuts off the part that did not reach it whole.
    void abandonOutput(int error);
    void logSampleParams(const audioDataParams& params) const;
    void logAudioContext() const;

    VideoEncoder* m_owner;
    QSize m_frameSize{-1, -1};
    bool m_initialised = false;
    record::RecordOptions m_options;
    int m_frameRate = 0;
    bool m_recording = false;
    // Set by the first picture, the zero of the recording; the ticker runs only with a video stream.
    bool m_clockStarted = false;
    std::int64_t m_videoStartNs = 0;  // steady clock at video time 0
    bool m_soundAligned = false;      // the first sound was placed by its capture time
    std::unique_ptr<ThreadEventTimer> m_ticker;
    VideoFpsTimeCorrection m_rateCorrection;
    int m_tickCount = 0;
    bool m_audioParamsLogged = false;
    QSharedPointer<audioDataContainer> m_audioContainer;
    QSharedPointer<LatestPictureSlot> m_pictureSlot;
    ffmpeg::OutputContextPtr m_output;
    bool m_outputFileOpened = false;
    bool m_headerWritten = false;
    // Set once the file refused data: nothing more is written.
    bool m_outputFailed = false;
    // Bytes of the file that reached it whole: the header and every complete fragment.
    std::int64_t m_committedBytes = 0;
    OtputStream m_videoStream;
    const AVCodec* m_videoCodec = nullptr;
    OtputStream m_audioStream;
    const AVCodec* m_audioCodec = nullptr;
    std::unique_ptr<SamplesBuffer> m_samplesBuffer;
    int m_audioQuantum = 0;
    // Set after a resampling or FIFO failure: the rest of the recording has no sound.
    bool m_audioFailed = false;
    QSharedPointer<RecordingCounters> m_counters;
    // Steady-clock nanoseconds of the stop request; 0 while none came.
    std::atomic<std::int64_t> m_stopRequestedNs{0};
};
