#pragma once

#include <QLoggingCategory>

#include <functional>

// Debug output of the recording library ("lumora.recording"): off unless the log is switched on
// or QT_LOGGING_RULES asks for it.
Q_DECLARE_LOGGING_CATEGORY(lcRecording)

// Sends FFmpeg's own messages (every library of it, on every thread) into the recording
// category: warnings and errors only, and only while its debug output is on (the log, or
// QT_LOGGING_RULES), so that a normal run keeps the terminal quiet. Safe to call more than
// once; the first call sets it up.
void routeFfmpegLog();

// Runs probe with FFmpeg's messages from this thread as debug lines: a probe expects failures
// (a hardware encoder that is not there), which are no problem to report.
bool probeWithFfmpegAsDebug(const std::function<bool()>& probe);
