/*
 * Holds at most one video source and one audio source with their handlers, and runs each on a
 * CaptureQueue that calls a step function until the device is gone or the queue is stopped. The
 * order is canAdd then add for each input, then its output, then startRunning. stopRunning joins
 * the queues before it stops the streams, and removeInputsAndOutputs stops before it drops the
 * sources, so no queue outlives the source it reads.
 */
#include "capture/capturesession.h"

#include "capture/capturequeue.h"

#include <QDebug>

CaptureSession::CaptureSession() = default;

CaptureSession::~CaptureSession()
{
    stopRunning();
    removeInputsAndOutputs();
}

bool CaptureSession::canAddVideoInput(VideoSource& input)
{
    // attach() is called only when no video input is set yet, and its result decides;
    // addVideoInput itself does no check.
    return !m_video && input.attach();
}

void CaptureSession::addVideoInput(std::unique_ptr<VideoSource> input, const QString& deviceName)
{
    m_video = std::move(input);
    m_videoName = deviceName;
}

bool CaptureSession::canAddVideoOutput(const QSize& size, const QString& codec)
{
    // Needs a video input and no handler yet. The source is configured for the size and codec as
    // part of the check.
    return m_video && !m_frameHandler && m_video->configureOutput(size, codec);
}

void CaptureSession::addVideoOutput(const QString& queueName, FrameHandler handler)
{
    m_videoQueueName = queueName;
    m_frameHandler = std::move(handler);
}

bool CaptureSession::canAddAudioInput(AudioSource& input)
{
    return !m_audio && input.attach();
}

void CaptureSession::addAudioInput(std::unique_ptr<AudioSource> input)
{
    m_audio = std::move(input);
}

bool CaptureSession::canAddAudioOutput(int channels)
{
    return m_audio && !m_blockHandler && m_audio->configureOutput(channels);
}

void CaptureSession::addAudioOutput(const QString& queueName, BlockHandler handler)
{
    m_audioQueueName = queueName;
    m_blockHandler = std::move(handler);
}

bool CaptureSession::setAudioSampleRate(double hz)
{
    return m_audio && m_audio->setSampleRate(hz);
}

void CaptureSession::startRunning()
{
    if (isRunning())
        return;
    stopQueues();  // a queue that ended on its own (failed device) is joined first
    // A failed start still calls stopStream on the source, to undo any part that did start.
    if (!m_video || !m_frameHandler || !m_video->startStream()) {
        if (m_video)
            m_video->stopStream();
        return;
    }
    m_streamsStarted = true;
    // Running is set before the queue starts, so a step that finds the device gone at once can
    // clear it again.
    m_running.store(true, std::memory_order_release);
    VideoSource* video = m_video.get();
    // The wake lambda keeps a raw source pointer. It stays valid because every path that resets
    // the source joins the queues first.
    m_videoQueue = std::make_unique<CaptureQueue>(m_videoQueueName, [this] { return videoStep(); },
                                                  [video] { video->interrupt(); });
    m_videoQueue->start();

    if (m_audio && m_blockHandler) {
        if (m_audio->startStream()) {
            AudioSource* audio = m_audio.get();
            m_audioQueue = std::make_unique<CaptureQueue>(m_audioQueueName, [this] { return audioStep(); },
                                                          [audio] { audio->interrupt(); });
            m_audioQueue->start();
        } else if (m_notices.microphoneLost) {
            m_notices.microphoneLost(m_audio->errorCode());
        }
    }
    if (m_notices.started)
        m_notices.started();
}

void CaptureSession::stopQueues()
{
    if (m_videoQueue)
        m_videoQueue->stop();
    if (m_audioQueue)
        m_audioQueue->stop();
    m_videoQueue.reset();
    m_audioQueue.reset();
}

void CaptureSession::stopRunning()
{
    // The exchange makes stopped fire once per run. When a video failure has already cleared
    // running, no stopped notice follows.
    const bool wasRunning = m_running.exchange(false, std::memory_order_acq_rel);
    stopQueues();
    // The streams are stopped only after the queues are joined, so no step reads a stopped source.
    if (m_streamsStarted) {
        m_streamsStarted = false;
        if (m_video)
            m_video->stopStream();
        if (m_audio)
            m_audio->stopStream();
    }
    if (wasRunning && m_notices.stopped)
        m_notices.stopped();
}

void CaptureSession::removeInputsAndOutputs()
{
    stopRunning();
    m_frameHandler = nullptr;
    m_blockHandler = nullptr;
    m_video.reset();
    m_audio.reset();
    m_videoName.clear();
}

bool CaptureSession::videoStep()
{
    VideoSource::Frame frame;
    switch (m_video->nextFrame(frame)) {
    // Frames go to the handler on the video queue; empty and dropped reads just loop again.
    case VideoSource::Result::Frame:
        m_frameHandler(frame);
        return true;
    case VideoSource::Result::NoFrame:
    case VideoSource::Result::Dropped:
        return true;
    case VideoSource::Result::Gone:
        break;
    }
    // Gone clears running and reports the error from this queue. Returning false ends the queue,
    // which is joined at the next start or stop.
    m_running.store(false, std::memory_order_release);
    if (m_notices.runtimeError)
        m_notices.runtimeError(m_video->errorCode(), m_videoName);
    return false;
}

bool CaptureSession::audioStep()
{
    AudioSource::Block block;
    switch (m_audio->nextBlock(block)) {
    case AudioSource::Result::Block:
        m_blockHandler(block);
        return true;
    case AudioSource::Result::NoBlock:
        return true;
    case AudioSource::Result::Gone:
        break;
    }
    // A lost microphone ends only the audio queue; running stays set.
    if (m_notices.microphoneLost)
        m_notices.microphoneLost(m_audio->errorCode());
    return false;
}
