#pragma once

#include "capture/audiodatacontainer.h"

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

class AlsaIo;

// The input formats each microphone offers, as the capture delivers them: 32-bit float,
// little-endian, at the rates and channel counts the device supports.
class audioDeviceCfg
{
public:
    // Format flags of a sample format: float samples, packed (no padding bits).
    static constexpr uint32_t FormatFlagIsFloat = 0x1;
    static constexpr uint32_t FormatFlagIsPacked = 0x8;

    struct audioInputParam
    {
        double sampleRate = 0.0;
        uint32_t bytesPerPacket = 0;
        uint32_t bytesPerFrame = 0;
        uint32_t channels = 0;
        uint32_t bitsPerChannel = 0;
        uint32_t formatFlags = 0;
        AudioSampleTypeLM sampleFormat = AudioSampleFloat;
        int32_t endian = 0;
    };

    // Empties map, then one entry per microphone (by unique id) that reports formats; true
    // when at least one entry was added.
    static bool getAudioInputConfig(std::map<QString, std::vector<audioInputParam>>& map);
    static bool getAudioInputConfig(std::map<QString, std::vector<audioInputParam>>& map, AlsaIo& io);
};
