/*
 * Defines the ui logging category; debug messages are off by default.
 */
#include "ui/uilog.h"

Q_LOGGING_CATEGORY(lcUi, "lumora.ui", QtInfoMsg)
