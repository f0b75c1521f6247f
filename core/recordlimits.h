#pragma once

namespace record {

// The recording time limits, in seconds, that the record page offers and the settings keep.
constexpr int MinRecordLimitSeconds = 5;
constexpr int MaxRecordLimitSeconds = 999999;

// The countdown before a recording, in seconds, that the record page offers and the settings keep.
constexpr int MinCountdownSeconds = 1;
constexpr int MaxCountdownSeconds = 99;

}  // namespace record
