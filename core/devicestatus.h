#pragma once

#include <QMetaType>

namespace nsVideoLM {

// The device a status is about. A microphone's status carries its camera's key, so the key
// alone cannot tell the two apart.
enum class DeviceKind : int {
    Camera = 0,
    Microphone = 1,
};

// Codes of a capture device status. The numbers reach the user ("Error# -3"); never renumber
// them, add new ones at the end. Only SampleRateWarning lets capture go on as it was.
enum class DeviceStatus : int {
    Running = 0,
    NotFound = -1,           // the device is missing, or its input cannot be created
    RuntimeError = -3,       // the running session failed, or a picture was refused
    InputRefused = -5,
    OutputRefused = -6,
    NoSession = -7,
    StartFailed = -8,
    SampleRateWarning = -100,  // the microphone kept another sample rate; capture goes on
};

}  // namespace nsVideoLM

Q_DECLARE_METATYPE(nsVideoLM::DeviceKind)
Q_DECLARE_METATYPE(nsVideoLM::DeviceStatus)
