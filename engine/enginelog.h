#pragma once

#include <QLoggingCategory>

// Debug output of the engine library ("lumora.engine"): off unless the log is switched on.
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
