/*
 * Defines the engine's logging category, with debug messages off and info and above on by default.
 */
#include "engine/enginelog.h"

Q_LOGGING_CATEGORY(lcEngine, "lumora.engine", QtInfoMsg)
