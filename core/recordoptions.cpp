/*
 * Two recording requests are equal only when every field matches, audio through audioCodecParam's
 * own comparison and the two durations by their counts of seconds.
 */
#include "core/recordoptions.h"

namespace record {

bool RecordOptions::operator==(const RecordOptions& other) const
{
    return resolution == other.resolution && size == other.size && fileName == other.fileName
        && countdown == other.countdown && videoCodecId == other.videoCodecId
        && videoCodecName == other.videoCodecName && audioCodecId == other.audioCodecId && audio == other.audio
        && audioDelay == other.audioDelay && applyZoom == other.applyZoom && recordLimit == other.recordLimit;
}

}  // namespace record
