#pragma once

#include <QtGlobal>

#include <limits>

namespace record {

// The recording time limits, in seconds, that the record page offers.
constexpr int MinRecordLimitSeconds = 5;
constexpr int MaxRecordLimitSeconds = 999999;

// The limits the settings keep, in seconds: shorter ones than the page offers too, but none past
// MaxRecordLimitSeconds, the longest the limit timer counts beside the longest stored countdown.
constexpr int MinStoredRecordLimitSeconds = 1;

// The countdown before a recording, in seconds, that the record page offers.
constexpr int MinCountdownSeconds = 1;
constexpr int MaxCountdownSeconds = 99;

// The countdowns the settings keep, in seconds: 0 is none. The recording's timers count int
// milliseconds, the limit timer the countdown and the longest limit together, with a second
// to spare.
constexpr int MaxStoredCountdownSeconds = std::numeric_limits<int>::max() / 1000 - MaxRecordLimitSeconds - 1;
static_assert((qint64(MaxStoredCountdownSeconds) + MaxRecordLimitSeconds + 1) * 1000 <= std::numeric_limits<int>::max());

}  // namespace record
