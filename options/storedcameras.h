#pragma once

#include "core/cameracfg.h"
#include "core/miccfg.h"
#include "core/pipgeometry.h"
#include "core/recordoptions.h"

class QSettings;

// The cameras, microphone and inset geometry as the settings store them, read the way the
// main window reads them when it starts the cameras.
namespace StoredCameras {

// The camera of group ("mainCamera" or "PictureInPicture") with its mirror flag; cleared
// (no identifier, invalid size) when its identifier is empty.
nsVideoLM::CameraCfg camera(const QSettings& settings, const QString& group);
// The main camera's microphone with the sample rate of the stored audio format.
nsVideoLM::MicCfg microphone(const QSettings& settings);
// What the main camera is started with: the stored codecs and audio format.
record::RecordOptions recordOptions(const QSettings& settings);
// The stored inset geometry; each absent or unreadable field keeps `base`'s value.
nsVideoLM::PipGeometry pipGeometry(const QSettings& settings, nsVideoLM::PipGeometry base);
bool pipEnabled(const QSettings& settings);

}  // namespace StoredCameras
