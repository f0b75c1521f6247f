#pragma once

#include <QLoggingCategory>

// Debug output of the ui library ("lumora.ui"): off unless the log is switched on.
Q_DECLARE_LOGGING_CATEGORY(lcUi)
