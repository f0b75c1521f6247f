#pragma once

#include "capture/eventfdwakeup.h"
#include "capture/frameconverter.h"
#include "capture/v4l2formats.h"
#include "capture/videosource.h"

#include <QByteArray>

#include <atomic>
#include <memory>
#include <vector>

class V4l2Io;
struct v4l2_buffer;

// A V4L2 camera node read through memory-mapped buffers. Each picture is converted straight
// from the driver's buffer into one BGRA buffer of the configured size (the only copy), and
// the driver's buffer is queued again at once. When several pictures are waiting, only the
// newest is converted and the older ones go back unread, so the picture never lags behind
// the camera by more than one. A broken picture is dropped and counted; a failing device
// (ENODEV, EIO, ...) ends the stream with its errno as the error code.
class V4l2Camera final : public VideoSource
{
public:
    static constexpr int BufferCount = 4;
    static constexpr int PollTimeoutMs = 200;
    static constexpr int StallWarningMs = 5000;

    V4l2Camera(V4l2Io& io, const QByteArray& devicePath, const QString& name);
    ~V4l2Camera() override;

    // Opens the node; false (with errno logged) when it cannot be opened.
    bool open();

    bool attach() override;
    bool configureOutput(const QSize& size, const QString& codec) override;
    bool startStream() override;
    void stopStream() override;
    Result nextFrame(Frame& frame) override;
    void interrupt() override;
    int errorCode() const override { return m_errorCode; }
    uint64_t droppedFrames() const override { return m_dropped.load(std::memory_order_relaxed); }

    // The formats and sizes a node offers (emulated formats left out); retries on EINTR.
    static QVector<V4l2Formats::Offer> queryOffers(V4l2Io& io, int fd);
    // ioctl that repeats an interrupted call.
    static int xioctl(V4l2Io& io, int fd, unsigned long request, void* arg);

    V4l2Formats::Offer captureFormat() const { return m_captureFormat; }

private:
    struct MappedBuffer
    {
        void* start = nullptr;
        size_t length = 0;
    };
    struct AvFree
    {
        void operator()(uint8_t* p) const;
    };

    enum class Dequeued { Buffer, None, Failed };

    // A filled buffer, if one is waiting; Failed sets the error code.
    Dequeued dequeue(v4l2_buffer& buffer);
    // Swaps `newest` for the last of the buffers waiting behind it, queueing the others again.
    void takeNewestBuffer(v4l2_buffer& newest);
    bool mapBuffers();
    void releaseBuffers();
    Result dropFrame(const char* why);

    V4l2Io& m_io;
    QByteArray m_path;
    QString m_name;
    int m_fd = -1;
    EventFdWakeup m_wakeup;
    FrameConverter m_converter;
    V4l2Formats::Offer m_captureFormat;
    int m_bytesPerLine = 0;
    std::vector<MappedBuffer> m_buffers;
    std::unique_ptr<uint8_t, AvFree> m_output;
    QSize m_outputSize;
    bool m_streaming = false;
    int m_errorCode = 0;
    int m_pendingError = 0;
    int m_idleMs = 0;
    bool m_stallReported = false;
    std::atomic<uint64_t> m_dropped{0};
};
