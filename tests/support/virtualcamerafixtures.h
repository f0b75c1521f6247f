#pragma once

#include "core/cameracfg.h"
#include "core/miccfg.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

namespace testsupport {

// Lists the built-in virtual devices, runs their cameras fast and registers the bus types;
// call from initTestCase().
void useVirtualDevices();
// Back to no faults and the fast frame rate; call from cleanup().
void resetVirtualDevices();

nsVideoLM::CameraCfg virtualDocumentCamera(const QSize& size = QSize(640, 480));
nsVideoLM::CameraCfg virtualSecondCamera(const QSize& size = QSize(640, 480));
// The virtual stereo microphone at a sample rate in kHz.
nsVideoLM::MicCfg virtualMicrophone(float kHz = 48.0f);

// Where each virtual camera's picture shows in a composed frame: the bounding box of the pixels
// near its desk colour, which surrounds its page on every side. Empty when it does not show.
QRect documentCameraArea(const QImage& frame);
QRect secondCameraArea(const QImage& frame);

// Empty when `frame` shows the second camera's picture (of `insetCamera` size) as an inset
// `fraction` of the document camera picture's width, in `corner` (nsVideoLM::PipGeometry) of that
// picture with its edges on the picture's, within the pixel that fitting and scaling round away.
// Otherwise what the frame shows instead.
QString insetOutOfCorner(const QImage& frame, int corner, double fraction, const QSize& insetCamera);
QString rectText(const QRectF& rect);

}  // namespace testsupport
