/*
 * Two cameras are equal when name, both ids and the whole per-size format table match, in any hash
 * order.
 */
#include "core/stuvccameraprop.h"

namespace nsVideoLM {

bool stUVCCameraProp::operator==(const stUVCCameraProp& other) const
{
    return devName == other.devName && devModelID == other.devModelID && devUniqueID == other.devUniqueID
        && formats == other.formats;
}

}  // namespace nsVideoLM
