#pragma once

#include <QString>

#include <cstdint>

// One opened microphone as the capture session drives it. The platform layers (ALSA,
// virtual) implement it; set-up and start/stop come from the main thread, nextBlock() from
// the microphone's capture thread, interrupt() from any thread.
class AudioSource
{
public:
    // A block borrowed from the source: interleaved 32-bit float, at most MaxBlockFrames
    // frames, valid until the next nextBlock(). The time stamp is monotonic: ptsValue in
    // units of 1/ptsTimescale seconds.
    struct Block
    {
        const float* samples = nullptr;
        int frames = 0;
        int channels = 0;
        double sampleRate = 0.0;
        int64_t ptsValue = 0;
        int32_t ptsTimescale = 0;
    };

    enum class Result { Block, NoBlock, Gone };

    static constexpr int MaxBlockFrames = 1024;

    virtual ~AudioSource() = default;

    virtual bool attach() = 0;
    virtual bool configureOutput(int channels) = 0;
    // Asks this stream (not the device for every program) for a rate; false when it cannot.
    virtual bool setSampleRate(double hz) = 0;
    virtual bool startStream() = 0;
    virtual void stopStream() = 0;
    virtual Result nextBlock(Block& block) = 0;
    virtual void interrupt() = 0;

    virtual int errorCode() const = 0;
    virtual uint64_t overruns() const = 0;
};
