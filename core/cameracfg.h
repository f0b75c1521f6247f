#pragma once

#include <QMetaType>
#include <QSize>
#include <QString>

namespace nsVideoLM {

// A camera as chosen in the options. An empty devUniqueID means "no camera".
struct CameraCfg {
    QString devName;
    QString devModelID;
    QString devUniqueID;
    QString codec;  // pixel-format name
    QSize resolution{-1, -1};
    bool rotateAndMirrorMainCam = false;
    bool rotateAndMirrorPipCam = false;

    bool operator==(const CameraCfg& other) const;
    bool operator!=(const CameraCfg& other) const { return !(*this == other); }
};

// The key that names a camera in device status, in the camera maps and in its capture queue:
// devName + "_" + devUniqueID, or empty when devUniqueID is empty.
QString cameraCfgKey(const CameraCfg& camera);

}  // namespace nsVideoLM

Q_DECLARE_METATYPE(nsVideoLM::CameraCfg)
