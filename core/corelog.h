#pragma once

#include <QLoggingCategory>

// Debug output of the core library ("lumora.core"): off unless the log is switched on.
Q_DECLARE_LOGGING_CATEGORY(lcCore)

// Where the messages of the whole run go, set once at the start. With the log on, every message
// goes to the log file (txtMessageOutput) and the program's own debug output is switched on.
// With it off, the program's own categories ("lumora.*") and Qt's platform messages
// ("qt.qpa.*", the X server's errors among them) go nowhere; other messages keep Qt's own
// output. A fatal message is always written to stderr as well, the log on or off.
void routeMessages(bool logOn);
