#pragma once

#include <QLoggingCategory>

// Debug output of the application library ("lumora.app"): off unless the log is switched on.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
