#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

namespace record {

// One encoder offered for recording.
struct InfoMedia {
    QString name;  // FFmpeg short name ("mpeg4", "aac", ...) or "Auto"
    QString description;  // FFmpeg long name, or "Auto"
    QString container;  // default container suffix of a video encoder; empty for audio
    int id = -1;  // AVCodecID; -1 for "Auto"

    bool operator==(const InfoMedia& other) const;
    bool operator!=(const InfoMedia& other) const { return !(*this == other); }
};

}  // namespace record

Q_DECLARE_METATYPE(record::InfoMedia)
