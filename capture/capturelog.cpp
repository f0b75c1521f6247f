/*
 * Defines the capture log category, which by default shows info messages and above.
 */
#include "capture/capturelog.h"

Q_LOGGING_CATEGORY(lcCapture, "lumora.capture", QtInfoMsg)
