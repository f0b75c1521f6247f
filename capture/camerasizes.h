#pragma once

#include "core/stuvccameraprop.h"

#include <QSize>
#include <QString>

// The picture size a camera is opened at. A size from the settings is taken only when the
// camera offers it (a virtual camera renders any size up to MaxVirtualSize); otherwise the
// offered size nearest to it, so that a stale or hand-edited setting neither asks for a
// picture that does not fit in memory nor keeps the camera from opening.
class CameraSizes
{
public:
    // Stands in for a missing or non-positive size.
    static constexpr QSize DefaultSize{1920, 1080};
    static constexpr QSize MaxVirtualSize{4096, 2160};

    static QSize usableSize(const nsVideoLM::stUVCCameraProp& camera, const QSize& wanted);
    // The camera looked up among the connected ones; one that is not there counts as offering
    // no size.
    static QSize usableSize(const QString& uniqueId, const QSize& wanted);
    // Nearest: the least sum of the differences in width and height; of two as near, the larger.
    static QSize nearestSize(const QList<QSize>& offered, const QSize& wanted);
};
