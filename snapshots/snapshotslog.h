#pragma once

#include <QLoggingCategory>

// Debug output of the snapshots library ("lumora.snapshots"): off unless the log is switched on.
Q_DECLARE_LOGGING_CATEGORY(lcSnapshots)
