#pragma once

#include <QList>
#include <QSize>
#include <QtGlobal>

// One frame of a USB video format as its descriptor declares it. Intervals are in 100 ns units.
struct USBFrameInfo
{
    int frameIndex = 0;  // bFrameIndex, low 8 bits used
    QSize size;
    quint32 defaultInterval = 0;
    // The 32-bit field at byte 30 of the frame descriptor: the longest interval when the
    // descriptor gives a continuous range, else the second listed one; 0 when the descriptor
    // is too short to hold it.
    quint32 maxInterval = 0;
};

// A USB video format: its frames in descriptor order and its bFormatIndex.
struct USBFormatInfo
{
    QList<USBFrameInfo> frames;
    int formatIndex = 0;
};
