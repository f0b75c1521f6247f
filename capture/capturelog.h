#pragma once

#include <QLoggingCategory>

// Debug output of the capture library ("lumora.capture"): off unless the log is switched on.
Q_DECLARE_LOGGING_CATEGORY(lcCapture)
