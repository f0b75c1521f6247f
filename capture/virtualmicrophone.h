/*
 * A virtual microphone whose channel count (1 or 2) and rate (8000 to 192000 Hz) can be set before
 * the stream starts, and whose faults are fixed when it is created.
 */
#pragma once

#include "capture/audiosource.h"
#include "capture/virtualdevices.h"

#include <vector>

// A virtual stereo microphone that hears a steady test tone, delivered in real time in
// blocks of MaxBlockFrames frames.
class VirtualMicrophone final : public AudioSource
{
public:
    explicit VirtualMicrophone(const QString& uniqueId);

    bool attach() override { return !m_faults.refuseInput; }
    bool configureOutput(int channels) override;
    bool setSampleRate(double hz) override;
    bool startStream() override;
    void stopStream() override {}
    Result nextBlock(Block& block) override;
    void interrupt() override { m_pacer.wake(); }
    int errorCode() const override { return m_errorCode; }
    uint64_t overruns() const override { return 0; }

private:
    VirtualDevices::Faults m_faults;
    int m_channels = VirtualDevices::MicrophoneChannels;
    int m_rate = VirtualDevices::MicrophoneRate;
    std::vector<float> m_samples;
    VirtualDevices::Pacer m_pacer;
    VirtualDevices::Pacer::Clock::time_point m_started;
    // Frames since startStream(); drives both the block timestamps and the due times.
    int64_t m_framesDelivered = 0;
    // Blocks since start, compared with vanishAfter.
    int m_blocks = 0;
    int m_errorCode = 0;
};
