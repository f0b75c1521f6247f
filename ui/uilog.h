#pragma once

#include <QLoggingCategory>

// Debug output of the ui library ("lumora.ui"): off unless the log is switched on
// or QT_LOGGING_RULES asks for it.
Q_DECLARE_LOGGING_CATEGORY(lcUi)
