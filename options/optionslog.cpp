/*
 * Defines lcOptions with info as the default threshold, so debug messages stay off.
 */
#include "options/optionslog.h"

Q_LOGGING_CATEGORY(lcOptions, "lumora.options", QtInfoMsg)
