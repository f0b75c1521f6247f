/*
 * Turns an errno value into text with std::strerror, decoded from the local 8-bit encoding.
 */
#include "core/systemerror.h"

#include <cstring>

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
