/*
 * Builds the per-microphone format table from an ALSA device scan, one float entry per rate and
 * channel count, and adds the virtual microphone when it is enabled.
 */
#include "capture/audiodevicecfg.h"

#include "capture/alsadevicelist.h"
#include "capture/alsaio.h"
#include "capture/virtualdevices.h"

namespace {
void addFormats(std::vector<audioDeviceCfg::audioInputParam>& formats, const QVector<unsigned>& rates,
                unsigned channelsMin, unsigned channelsMax)
{
    for (unsigned rate : rates) {
        // Channel counts are clamped to 1..2 whatever the device reports: a device of 1 to 8
        // channels yields mono and stereo, while one whose minimum is above 2 yields none and is
        // left out of the map.
        for (unsigned channels = qMax(1u, channelsMin); channels <= qMin(2u, channelsMax); ++channels) {
            audioDeviceCfg::audioInputParam format;
            format.sampleRate = rate;
            // Packed 32-bit float, so a stereo frame is 8 bytes; a packet is one frame.
            format.bytesPerFrame = uint32_t(sizeof(float)) * channels;
            format.bytesPerPacket = format.bytesPerFrame;
            format.channels = channels;
            format.bitsPerChannel = 32;
            format.formatFlags = audioDeviceCfg::FormatFlagIsFloat | audioDeviceCfg::FormatFlagIsPacked;
            format.sampleFormat = AudioSampleFloat;
            format.endian = 0;
            formats.push_back(format);
        }
    }
}
}  // namespace

bool audioDeviceCfg::getAudioInputConfig(std::map<QString, std::vector<audioInputParam>>& map)
{
    return getAudioInputConfig(map, AlsaIo::system());
}

bool audioDeviceCfg::getAudioInputConfig(std::map<QString, std::vector<audioInputParam>>& map, AlsaIo& io)
{
    map.clear();
    const QVector<AlsaDeviceList::Device> devices = AlsaDeviceList::scan(io);
    for (const AlsaDeviceList::Device& device : devices) {
        std::vector<audioInputParam> formats;
        addFormats(formats, device.rates, device.channelsMin, device.channelsMax);
        if (!formats.empty())
            map[device.id] = formats;
    }
    if (VirtualDevices::enabled()) {
        std::vector<audioInputParam> formats;
        // The virtual microphone gets entries at 44100 and at its own rate, from mono up to its
        // channel count.
        addFormats(formats, {44100, unsigned(VirtualDevices::MicrophoneRate)}, 1, VirtualDevices::MicrophoneChannels);
        map[VirtualDevices::MicrophoneId] = formats;
    }
    return !map.empty();
}
