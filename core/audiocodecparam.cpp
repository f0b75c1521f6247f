/*
 * Equality of two audio parameter choices: all four fields must match, the legacy flag included.
 */
#include "core/audiocodecparam.h"

namespace record {

bool audioCodecParam::operator==(const audioCodecParam& other) const
{
    return sampleRate == other.sampleRate && bitRate == other.bitRate && stereo == other.stereo
        && legacy == other.legacy;
}

}  // namespace record
