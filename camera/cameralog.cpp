/*
 * Defines lcCamera; its debug output stays off unless the logging rules enable it.
 */
#include "camera/cameralog.h"

Q_LOGGING_CATEGORY(lcCamera, "lumora.camera", QtInfoMsg)
