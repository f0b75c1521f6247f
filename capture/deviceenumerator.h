#pragma once

#include "core/miccfg.h"
#include "core/stuvccameraprop.h"

#include <QVector>

class AlsaIo;

// The cameras and microphones the system offers, asked afresh at every call: V4L2 cameras,
// ALSA capture devices and, when LUMORA_VIRTUAL_DEVICES=1, the virtual devices.
class DeviceEnumerator
{
public:
    // Appends one record per camera; true when at least one was found. The flag is unused.
    static bool connectedCamerasList(QVector<nsVideoLM::stUVCCameraProp>& list, bool);
    // Appends one record per microphone and then the "None" record; always true.
    static bool connectedMicsList(QVector<nsVideoLM::MicCfg>& list);
    static bool connectedMicsList(QVector<nsVideoLM::MicCfg>& list, AlsaIo& io);
    // The code's four bytes from the most significant down, up to the first zero byte.
    static QString fourCharCodeToString(const uint& code);
};
