/*
 * On Linux, patchFfdshowWhitelist is an empty function with nothing to patch.
 */
#include "app/crutches.h"

void Crutches::patchFfdshowWhitelist()
{
}
