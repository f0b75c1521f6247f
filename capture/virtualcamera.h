#pragma once

#include "capture/videosource.h"
#include "capture/virtualdevices.h"

#include <QImage>

#include <atomic>

// A virtual camera: a page with lines of text on a desk, slightly turned, with a marker that
// moves across it; the picture number is written into the first two pixels so that a test
// can read it back (frameNumber()). The second camera draws the same scene in other colours.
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
