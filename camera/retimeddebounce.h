#pragma once

#include "core/debounce.h"

// Starts `debounce` with `interval` unless a start is pending (a pending start is never pushed
// back or retimed). The debounce is made on first use as a child of `owner`, its timeout()
// running `slot`.
template <typename Owner, typename Slot>
void startRetimedDebounce(Debounce*& debounce, int interval, Owner* owner, Slot slot)
{
    if (!debounce) {
        debounce = new Debounce(interval, owner);
        QObject::connect(debounce, &Debounce::timeout, owner, slot);
    }
    if (!debounce->isPending())
        debounce->setInterval(interval);
    debounce->startIfIdle();
}
