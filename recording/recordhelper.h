#pragma once

#include "core/recordoptions.h"
#include "core/recordstatus.h"

#include <QImage>
#include <QObject>
#include <QSharedPointer>
#include <QSize>
#include <QTime>
#include <QTimer>

class audioDataContainer;
class VideoEncoder;

// The engine's side of a recording: one encoder per recording, the countdown before it, the
// time limit, and the gate that lets composed frames and microphone notifications through
// while it runs. Main thread only.
class RecordHelper : public QObject
{
    Q_OBJECT
public:
    explicit RecordHelper(QObject* parent = nullptr);
    ~RecordHelper() override;

    void setAudioDataContainer(const QSharedPointer<audioDataContainer>& container);
    QSharedPointer<audioDataContainer> audioContainer() const { return m_audio; }
    // From the end of the countdown to the stop.
    bool isRecording() const { return m_recording; }
    // From the start request to the stop, countdown included.
    bool hasEncoder() const { return m_encoder != nullptr; }
    // The last start request as it reached the session.
    const record::RecordOptions& options() const { return m_options; }
    // The running recording's encoder; null between recordings.
    const VideoEncoder* encoder() const { return m_encoder; }

public slots:
    // Ignored while an encoder exists. A request the encoder refuses is answered with status 4.
    void startRecord(const record::RecordOptions& options);
    void stopRecord();
    // A composed frame, held by value: the scene never paints into it again.
    void addVideoFrame(QImage frame);
    void addAudioFrame();
    void onDelayStart();
    void onRecordLimit();
    void recordStatus(record::RecordStatus status);

signals:
    void recordStatusChange(record::RecordStatus status);
    void recordingTimeChange(QTime time);
    // The recording stopped because its file could not be written (system error `error`);
    // comes just before the stop status.
    void recordWriteFailed(int error);
    void recordStarted(QSize resolution);
    void recordStopped();
    // Where the encoder takes the frames of a running recording.
    void encoderFrame(QImage frame);

private:
    void stopTimers();
    // Drops the encoder of a start that failed, so that the next start gets a fresh one.
    void releaseFailedEncoder();

    QTimer m_delayTimer;
    QTimer m_limitTimer;
    VideoEncoder* m_encoder = nullptr;  // owned
    QSharedPointer<audioDataContainer> m_audio;
    record::RecordOptions m_options;
    bool m_recording = false;
};
