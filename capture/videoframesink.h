#pragma once

class QImage;

// Where a capture worker hands each camera picture. Called on the camera's capture thread; the
// picture is valid only during the call, so a sink that keeps it copies it.
class VideoFrameSink
{
public:
    virtual ~VideoFrameSink() = default;
    virtual void newVideoFrame(const QImage* image) = 0;
};
