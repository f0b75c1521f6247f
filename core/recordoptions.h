#pragma once

#include "core/audiocodecparam.h"

#include <QMetaType>
#include <QSize>
#include <QString>

#include <chrono>

Q_DECLARE_METATYPE(std::chrono::seconds)

namespace record {

// One recording request.
struct RecordOptions {
    // Size index of the recorded picture: 0 = 240 lines, 1 = 480, 2 = 720, 3 = 1080,
    // 4 = 1440, 5 = 2160, 6 = 4320.
    int resolution = 1;
    // Frame size in pixels; a side below 1 means "derive it from resolution".
    QSize size{-1, -1};
    QString fileName;  // absolute path; its suffix chooses the container
    std::chrono::seconds countdown{0};  // 0: no countdown
    int videoCodecId = -1;  // FFmpeg codec id; -1: automatic
    QString videoCodecName;  // encoder resolved from the automatic choice
    int audioCodecId = -1;  // FFmpeg codec id; -1: automatic
    audioCodecParam audio;
    int audioDelay = 0;
    bool applyZoom = true;
    std::chrono::seconds recordLimit{0};  // 0: unlimited

    bool operator==(const RecordOptions& other) const;
    bool operator!=(const RecordOptions& other) const { return !(*this == other); }
};

}  // namespace record

Q_DECLARE_METATYPE(record::RecordOptions)
