#pragma once

#include <QString>

// A resolved video encoder: FFmpeg codec id and the encoder's name.
struct CodecDesc
{
    CodecDesc(int codecId, const QString& codecName)
        : id(codecId)
        , name(codecName)
    {
    }

    int id;
    QString name;
};
