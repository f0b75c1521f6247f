#pragma once

#include <QSize>
#include <QString>

#include <cstdint>

// One opened camera as the capture session drives it. The platform layers (V4L2, virtual)
// implement it; all calls except interrupt() come from one thread at a time: set-up and
// start/stop from the main thread, nextFrame() from the camera's capture thread.
class VideoSource
{
public:
    // A picture borrowed from the source: 32-bit BGRA, valid until the next nextFrame().
    // A broken picture has no data.
    struct Frame
    {
        const uint8_t* data = nullptr;
        int width = 0;
        int height = 0;
        int bytesPerLine = 0;
    };

    enum class Result {
        Frame,    // `frame` holds the next picture
        NoFrame,  // woken or timed out; ask again
        Dropped,  // a picture was broken and dropped (counted); ask again
        Gone,     // the device failed for good; errorCode() says why
    };

    virtual ~VideoSource() = default;

    // Whether the device can serve a capture session (false: the session refuses the input).
    virtual bool attach() = 0;
    // Sets the output: every picture exactly `size`, BGRA; `codec` is the configured format name.
    virtual bool configureOutput(const QSize& size, const QString& codec) = 0;
    virtual bool startStream() = 0;
    virtual void stopStream() = 0;
    virtual Result nextFrame(Frame& frame) = 0;
    // Any thread: makes a waiting nextFrame() return soon.
    virtual void interrupt() = 0;

    virtual int errorCode() const = 0;
    virtual uint64_t droppedFrames() const = 0;
};
