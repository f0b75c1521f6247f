#pragma once

#include <QLoggingCategory>

// Debug output of the snapshots library ("lumora.snapshots"): off unless the log is switched on
// or QT_LOGGING_RULES asks for it.
Q_DECLARE_LOGGING_CATEGORY(lcSnapshots)
