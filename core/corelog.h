#pragma once

#include <QLoggingCategory>

// Debug output of the core library ("lumora.core"): off unless the log is switched on.
Q_DECLARE_LOGGING_CATEGORY(lcCore)
