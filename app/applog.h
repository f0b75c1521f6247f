#pragma once

#include <QLoggingCategory>

// Debug output of the application library ("lumora.app"): off unless the log is switched on
// or QT_LOGGING_RULES asks for it.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
