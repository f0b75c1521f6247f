#pragma once

#include "core/orthogonalrotation.h"

#include <QMetaType>
#include <QTransform>

namespace nsVideoLM {

// The view of the main camera, kept while the main camera is replaced: the transform
// manager fills the first four fields, the frame processor the last three.
struct CameraViewState {
    QTransform panTransform;  // the pan, in output frame pixels
    double zoom = 1.0;
    OrthogonalRotation rotation;
    bool mirror = false;
    bool negative = false;
    bool blackAndWhite = false;
    int freezeMode = 0;  // 0 live, 1 freeze, 2 split screen
};

}  // namespace nsVideoLM

Q_DECLARE_METATYPE(nsVideoLM::CameraViewState)
