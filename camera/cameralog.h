#pragma once

#include <QLoggingCategory>

// Debug output of the camera library ("lumora.camera"): off unless the log is switched on
// or QT_LOGGING_RULES asks for it.
Q_DECLARE_LOGGING_CATEGORY(lcCamera)
