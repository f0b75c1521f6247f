#pragma once

#include <QLoggingCategory>

// Debug output of the view library ("lumora.view"): off unless the log is switched on.
Q_DECLARE_LOGGING_CATEGORY(lcView)
