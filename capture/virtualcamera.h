#pragma once

#include "capture/videosource.h"
#include "capture/virtualdevices.h"

#include <QImage>

#include <atomic>

// A virtual camera: a page with lines of text on a desk, slightly turned, with a marker that
// moves across it. The first four pixels carry the picture number and the moment the picture
// was taken, so that a test or a benchmark can read them back (frameNumber(), captureTime()).
// The second camera draws the same scene in other colours.
class VirtualCamera final : public VideoSource
{
public:
    VirtualCamera(const QString& uniqueId, const QString& name);

    bool attach() override;
    bool configureOutput(const QSize& size, const QString& codec) override;
    bool startStream() override;
    void stopStream() override {}
    Result nextFrame(Frame& frame) override;
    void interrupt() override { m_pacer.wake(); }
    int errorCode() const override { return m_errorCode; }
    uint64_t droppedFrames() const override { return 0; }

    // The picture number written into a picture of a virtual camera; -1 when there is none.
    static int frameNumber(const QImage& picture);
    static int frameNumber(const uint8_t* bgra);
    // When a picture was taken, in microseconds of std::chrono::steady_clock; -1 when the
    // picture carries no number.
    static int64_t captureTime(const uint8_t* bgra);

private:
    void renderBackground(const QSize& size);
    void drawMovingMarker(QImage& picture, int number) const;

    QString m_id;
    QString m_name;
    bool m_secondCamera = false;
    VirtualDevices::Faults m_faults;
    QImage m_background;
    QImage m_output;
    VirtualDevices::Pacer m_pacer;
    VirtualDevices::Pacer::Clock::time_point m_nextDue;
    int m_frameNumber = 0;
    int m_errorCode = 0;
};
