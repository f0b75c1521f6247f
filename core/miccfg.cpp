/*
 * Two microphone choices are equal only when every field matches exactly, the float sample rate
 * included.
 */
#include "core/miccfg.h"

namespace nsVideoLM {

bool MicCfg::operator==(const MicCfg& other) const
{
    return devName == other.devName && devModelID == other.devModelID && devUniqueID == other.devUniqueID
        && subType == other.subType && stereo == other.stereo && sampleRate == other.sampleRate
        && legacySampleRate == other.legacySampleRate;
}

}  // namespace nsVideoLM
