#pragma once

#include <QLoggingCategory>

// Debug output of the core library ("lumora.core"): off unless the log is switched on or
// QT_LOGGING_RULES asks for it ("lumora.*.debug=true"); warnings are always on.
Q_DECLARE_LOGGING_CATEGORY(lcCore)

// Where the messages of the whole run go, set once at the start. With the log on, every message
// goes to the log file (txtMessageOutput), the program's own debug output is switched on, and a
// fatal message is written to stderr as well. With it off, Qt's own output stays: warnings reach
// the terminal, the program's debug lines only when QT_LOGGING_RULES asks for them.
void routeMessages(bool logOn);
