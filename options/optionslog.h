#pragma once

#include <QLoggingCategory>

// Debug output of the options library ("lumora.options"): off unless the log is switched on.
Q_DECLARE_LOGGING_CATEGORY(lcOptions)
