#pragma once

#include <QImage>

#include <mutex>

// Hands composed pictures from the main thread to the encoder thread. Holds only the newest
// picture: one that arrives before the encoder took the previous replaces it, so a slow
// encoder never lets pictures pile up. Thread-safe.
class LatestPictureSlot
{
public:
    // True when the slot was empty, that is when the taker needs to be told.
    bool put(const QImage& picture);
    // The newest picture (null when none is waiting); empties the slot.
    QImage take();
    // Pictures replaced before they were taken, since the last call.
    int takeReplacedCount();

private:
    std::mutex m_mutex;  // guards the three members below
    QImage m_picture;
    bool m_waiting = false;
    int m_replaced = 0;
};
