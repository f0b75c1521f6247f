#pragma once

#include "capture/audiosource.h"
#include "capture/videosource.h"

#include <QString>

#include <memory>

class CaptureSession;

// Opens the device behind a unique id: a virtual device (when they are switched on), else a
// V4L2 camera or an ALSA microphone. Null when the device cannot be opened.
class CaptureDeviceFactory
{
public:
    static std::unique_ptr<VideoSource> openCamera(const QString& uniqueId, const QString& name);
    static std::unique_ptr<AudioSource> openMicrophone(const QString& uniqueId, const QString& name);
    static std::unique_ptr<CaptureSession> createSession();
};
