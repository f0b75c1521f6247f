/*
 * Generates a 440 Hz sine tone at a quarter of full scale as interleaved float blocks, each handed
 * out on a real-time schedule measured from startStream().
 */
#include "capture/virtualmicrophone.h"

#include <cerrno>
#include <cmath>

VirtualMicrophone::VirtualMicrophone(const QString& uniqueId)
    : m_faults(VirtualDevices::faults(uniqueId))
{
}

bool VirtualMicrophone::configureOutput(int channels)
{
    if (m_faults.refuseOutput || channels < 1 || channels > 2)
        return false;
    m_channels = channels;
    return true;
}

bool VirtualMicrophone::setSampleRate(double hz)
{
    if (m_faults.refuseSampleRate || hz < 8000 || hz > 192000)
        return false;
    m_rate = int(hz);
    return true;
}

bool VirtualMicrophone::startStream()
{
    if (m_faults.failStart)
        return false;
    // One buffer reused for every block; a returned block points into it, so the next nextBlock()
    // overwrites it.
    m_samples.assign(size_t(MaxBlockFrames) * size_t(m_channels), 0.0f);
    m_started = VirtualDevices::Pacer::Clock::now();
    m_framesDelivered = 0;
    m_blocks = 0;
    m_errorCode = 0;
    return true;
}

AudioSource::Result VirtualMicrophone::nextBlock(Block& block)
{
    block = Block();
    // A block is due once its last frame has been "heard".
    const auto due = m_started + std::chrono::microseconds((m_framesDelivered + MaxBlockFrames) * 1000000 / m_rate);
    if (!m_pacer.sleepUntil(due))
        return Result::NoBlock;
    if (m_faults.vanishAfter >= 0 && m_blocks >= m_faults.vanishAfter) {
        m_errorCode = ENODEV;
        return Result::Gone;
    }
    const double step = 2.0 * M_PI * VirtualDevices::ToneHz / m_rate;
    for (int frame = 0; frame < MaxBlockFrames; ++frame) {
        // The phase uses the absolute frame index, so the tone continues without a jump from block
        // to block.
        const float value = float(0.25 * std::sin(step * double(m_framesDelivered + frame)));
        for (int channel = 0; channel < m_channels; ++channel)
            m_samples[size_t(frame * m_channels + channel)] = value;
    }
    block.samples = m_samples.data();
    block.frames = MaxBlockFrames;
    block.channels = m_channels;
    block.sampleRate = m_rate;
    // A timestamp in frames with the rate as timescale: the block's first sample is at ptsValue /
    // rate seconds after the start.
    block.ptsValue = m_framesDelivered;
    block.ptsTimescale = m_rate;
    m_framesDelivered += MaxBlockFrames;
    ++m_blocks;
    return Result::Block;
}
