#pragma once

#include <atomic>

// What a recording wrote and lost; written by the encoder thread, read from any thread.
struct RecordingCounters
{
    std::atomic<int> framesWritten{0};
    // Frame slots left out because encoding fell behind the wall clock.
    std::atomic<int> droppedFrames{0};
    // Frames or packets that could not be encoded or written.
    std::atomic<int> writeErrors{0};
    // The system error (errno) that stopped the file from growing; 0 while it can be written.
    std::atomic<int> outputError{0};
};
