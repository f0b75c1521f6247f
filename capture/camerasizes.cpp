/*
 * Chooses the size a camera is opened at from a requested size and the sizes the camera lists.
 * usableSize takes the request as it is when the camera lists it, or when a virtual camera can
 * render it. Otherwise nearestSize picks the closest listed size, and a camera that lists no size
 * falls back to the request or to DefaultSize. The lookup by unique id enumerates the connected
 * cameras afresh on each call.
 */
#include "capture/camerasizes.h"

#include "capture/capturelog.h"
#include "capture/deviceenumerator.h"
#include "capture/virtualdevices.h"
#include "core/picturelimits.h"

#include <QDebug>

#include <cstdlib>

namespace {
// A size counts only when both sides are positive, so an invalid (-1, -1) or an empty size does
// not.
bool usable(const QSize& size)
{
    return size.width() > 0 && size.height() > 0;
}

bool fitsVirtual(const QSize& size)
{
    return usable(size) && size.width() <= CameraSizes::MaxVirtualSize.width()
           && size.height() <= CameraSizes::MaxVirtualSize.height();
}
}  // namespace

QSize CameraSizes::nearestSize(const QList<QSize>& offered, const QSize& wanted)
{
    const QSize target = usable(wanted) ? wanted : DefaultSize;
    QSize best;
    qint64 bestDistance = 0;
    for (const QSize& size : offered) {
        if (!usable(size))
            continue;
        // The distance is the sum of the absolute width and height differences, in 64-bit
        // arithmetic. For a wanted 1600x900, 1280x720 and 1920x1080 are both 500 away, and the tie
        // goes to 1920x1080 for its larger pixel count.
        const qint64 distance = std::llabs(qint64(size.width()) - target.width())
                                + std::llabs(qint64(size.height()) - target.height());
        if (!best.isValid() || distance < bestDistance || (distance == bestDistance && pixelCount(size) > pixelCount(best))) {
            best = size;
            bestDistance = distance;
        }
    }
    return best;
}

QSize CameraSizes::usableSize(const nsVideoLM::stUVCCameraProp& camera, const QSize& wanted)
{
    const QList<QSize> offered = camera.formats.keys();
    if (usable(wanted) && offered.contains(wanted))
        return wanted;
    if (VirtualDevices::enabled() && VirtualDevices::isCamera(camera.devUniqueID) && fitsVirtual(wanted))
        return wanted;
    QSize chosen = nearestSize(offered, wanted);
    if (!chosen.isValid())  // the camera lists no size; opening it reports the failure
        chosen = fitsVirtual(wanted) ? wanted : DefaultSize;
    qCDebug(lcCapture) << "camera" << camera.devName << "does not offer" << wanted << "; opened at" << chosen;
    return chosen;
}

QSize CameraSizes::usableSize(const QString& uniqueId, const QSize& wanted)
{
    QVector<nsVideoLM::stUVCCameraProp> cameras;
    DeviceEnumerator::connectedCamerasList(cameras, false);
    for (const nsVideoLM::stUVCCameraProp& camera : qAsConst(cameras)) {
        if (camera.devUniqueID == uniqueId)
            return usableSize(camera, wanted);
    }
    // An unknown id gives a record with no formats, so the choice falls to a virtual-size request
    // or to DefaultSize. The id is kept so that a virtual camera still matches.
    nsVideoLM::stUVCCameraProp missing;
    missing.devUniqueID = uniqueId;
    return usableSize(missing, wanted);
}
