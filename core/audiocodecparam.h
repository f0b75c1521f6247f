#pragma once

#include <QList>
#include <QMetaType>

namespace record {

// One choice of audio parameters for a recording.
struct audioCodecParam {
    float sampleRate = 0.0f;  // kHz (22.05, 32, 44.1, 48)
    int bitRate = -1;  // kbit/s; -1 means none
    int stereo = 0;  // 1 stereo, 0 mono
    bool legacy = true;  // true when not checked against the microphone's formats

    bool operator==(const audioCodecParam& other) const;
    bool operator!=(const audioCodecParam& other) const { return !(*this == other); }
};

using audioCodecParamList = QList<audioCodecParam>;

}  // namespace record

Q_DECLARE_METATYPE(record::audioCodecParam)
