#pragma once

#include <QLoggingCategory>

// Debug output of the recording library ("lumora.recording"): off unless the log is switched on.
Q_DECLARE_LOGGING_CATEGORY(lcRecording)
