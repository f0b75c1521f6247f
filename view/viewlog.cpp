/*
 * Defines the view logging category; debug output is off by default.
 */
#include "view/viewlog.h"

Q_LOGGING_CATEGORY(lcView, "lumora.view", QtInfoMsg)
