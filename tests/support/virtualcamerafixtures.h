#pragma once

#include "core/cameracfg.h"
#include "core/miccfg.h"

#include <QSize>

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

}  // namespace testsupport
