#pragma once

#include "app/debounce.h"

// Starts `debounce` unless a start is pending. A Debounce keeps the interval it was made
// with, so an idle one with another interval is first replaced by a new child of `owner`
// whose timeout() runs `slot`. A pending start is never pushed back or retimed.
template <typename Owner, typename Slot>
void startRetimedDebounce(Debounce*& debounce, int interval, Owner* owner, Slot slot)
{
    if (debounce && debounce->isPending())
        return;
    if (!debounce || debounce->interval() != interval) {
        if (debounce)
            debounce->deleteLater();  // idle, and perhaps the sender of the running slot
        debounce = new Debounce(interval, owner);
        QObject::connect(debounce, &Debounce::timeout, owner, slot);
    }
    debounce->startIfIdle();
}
