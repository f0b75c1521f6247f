/*
 * Two encoder entries are equal only when name, description, container and id all match.
 */
#include "core/infomedia.h"

namespace record {

bool InfoMedia::operator==(const InfoMedia& other) const
{
    return name == other.name && description == other.description && container == other.container
        && id == other.id;
}

}  // namespace record
