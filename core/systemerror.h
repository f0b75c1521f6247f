#pragma once

#include <QString>

// The system's words for an errno value, as the program's messages show them.
QString systemErrorText(int error);
