/*
 * Equality of two camera choices, and the key that names a camera in the maps and queues, built
 * from its name and unique ID.
 */
#include "core/cameracfg.h"

namespace nsVideoLM {

bool CameraCfg::operator==(const CameraCfg& other) const
{
    return devName == other.devName && devModelID == other.devModelID && devUniqueID == other.devUniqueID
        && codec == other.codec && resolution == other.resolution
        && rotateAndMirrorMainCam == other.rotateAndMirrorMainCam
        && rotateAndMirrorPipCam == other.rotateAndMirrorPipCam;
}

QString cameraCfgKey(const CameraCfg& camera)
{
    // Without a unique ID there is no camera, so the key stays empty whatever the name; with name
    // "Cam" and ID "42" the key is "Cam_42".
    if (camera.devUniqueID.isEmpty())
        return QString();
    return camera.devName + QLatin1Char('_') + camera.devUniqueID;
}

}  // namespace nsVideoLM
