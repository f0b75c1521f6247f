#pragma once

#include "capture/audiosource.h"
#include "capture/videosource.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class CaptureQueue;

// One capture session: a camera input with its picture output and, optionally, a microphone
// input with its sample output, each output delivering on its own serial queue (a named
// thread). The verbs follow what the capture code asks of a session; the devices behind
// them are the platform's (V4L2, ALSA) or the virtual ones.
//
// All calls come from the main thread. Pictures and blocks reach their handlers on the
// queues; the runtime-failure and microphone-lost notices come from the queue that noticed.
class CaptureSession
{
public:
    using FrameHandler = std::function<void(const VideoSource::Frame&)>;
    using BlockHandler = std::function<void(const AudioSource::Block&)>;

    struct Notices
    {
        std::function<void()> started;
        std::function<void()> stopped;
        // The session stopped delivering pictures: error code and device name.
        std::function<void(int code, const QString& device)> runtimeError;
        // The microphone failed while running; pictures go on.
        std::function<void(int code)> microphoneLost;
    };

    CaptureSession();
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    void setNotices(Notices notices) { m_notices = std::move(notices); }

    bool canAddVideoInput(VideoSource& input);
    void addVideoInput(std::unique_ptr<VideoSource> input, const QString& deviceName);
    bool canAddVideoOutput(const QSize& size, const QString& codec);
    void addVideoOutput(const QString& queueName, FrameHandler handler);

    bool canAddAudioInput(AudioSource& input);
    void addAudioInput(std::unique_ptr<AudioSource> input);
    bool canAddAudioOutput(int channels);
    void addAudioOutput(const QString& queueName, BlockHandler handler);
    bool setAudioSampleRate(double hz);

    bool hasVideoOutput() const { return bool(m_frameHandler); }
    bool hasAudioOutput() const { return bool(m_blockHandler); }

    // Blocks until the streams run or failed to start; isRunning() tells the outcome.
    void startRunning();
    bool isRunning() const { return m_running.load(std::memory_order_acquire); }
    // Joins the queues: no handler runs after it returns.
    void stopRunning();
    void removeInputsAndOutputs();

private:
    bool videoStep();
    bool audioStep();
    void stopQueues();

    Notices m_notices;
    std::unique_ptr<VideoSource> m_video;
    QString m_videoName;
    QString m_videoQueueName;
    FrameHandler m_frameHandler;
    std::unique_ptr<AudioSource> m_audio;
    QString m_audioQueueName;
    BlockHandler m_blockHandler;
    std::unique_ptr<CaptureQueue> m_videoQueue;
    std::unique_ptr<CaptureQueue> m_audioQueue;
    std::atomic<bool> m_running{false};
    bool m_streamsStarted = false;
};
