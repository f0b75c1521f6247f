#pragma once

#include <QtGlobal>

#include <algorithm>

namespace testsupport {

// The earliest a Qt::CoarseTimer of `interval` ms may fire, in whole ms after it was started.
// Qt drops the fraction of a millisecond from the deadline and then moves it to a round time
// by up to 5 % of the interval (by up to 4 ms for short ones), so it can come just over 5 % early.
constexpr qint64 coarseTimerEarliestMs(qint64 interval)
{
    return interval - std::max<qint64>(4, interval / 20) - 1;
}

}  // namespace testsupport
