/*
 * Defines the lcSnapshots logging category; debug output is off by default, info and above are on.
 */
#include "snapshots/snapshotslog.h"

Q_LOGGING_CATEGORY(lcSnapshots, "lumora.snapshots", QtInfoMsg)
