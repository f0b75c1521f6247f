#pragma once

#include <QString>

// FFmpeg's text for one of its error codes.
class AvError
{
public:
    static QString text(int error);
};
