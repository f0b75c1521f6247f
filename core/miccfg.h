#pragma once

#include <QMetaType>
#include <QString>

namespace nsVideoLM {

// A microphone as chosen in the options. devUniqueID "None" or empty means "no microphone".
struct MicCfg {
    QString devName;
    QString devModelID;
    QString devUniqueID;
    QString subType;  // four-character audio format code
    bool stereo = false;
    float sampleRate = -1.0f;  // kHz; the microphone is opened only when this is above 0
    bool legacySampleRate = true;  // true: the capture output is not asked for a sample rate

    bool operator==(const MicCfg& other) const;
    bool operator!=(const MicCfg& other) const { return !(*this == other); }
};

}  // namespace nsVideoLM

Q_DECLARE_METATYPE(nsVideoLM::MicCfg)
