#pragma once

#include "core/recordoptions.h"
#include "core/recordstatus.h"
#include "recording/recordingcounters.h"

#include <QImage>
#include <QObject>
#include <QSharedPointer>
#include <QSize>
#include <QTime>

#include <atomic>

class QThread;
class audioDataContainer;
class LatestPictureSlot;
class VideoEncoderPrivate2;

// The encoder as the main thread sees it: one recording into one file. init(), then
// startRecord() starts the encoder thread; composed pictures and microphone notifications go
// in; stopRecord() blocks until the file is finished. Status 2, 3 and 4 come back through
// recordStatusChange, the elapsed time through recordingTimeChange.
class VideoEncoder : public QObject
{
    Q_OBJECT
public:
    VideoEncoder();
    ~VideoEncoder() override;

    bool init(const record::RecordOptions& options);
    void setAudioDataContainer(const QSharedPointer<audioDataContainer>& container);
    QSize size() const { return m_size; }
    // Frames written and lost so far; kept after the stop.
    const RecordingCounters& counters() const { return *m_counters; }
    // The encoder thread from startRecord() to the stop; null otherwise.
    QThread* encoderThread() const { return m_thread; }

signals:
    void recordStatusChange(record::RecordStatus status);
    void recordingTimeChange(QTime time);
    // The file can no longer be written (a full disk): the encoder has closed it at its last
    // complete fragment; the owner should stop the recording.
    void outputFailed();
    // Sent by stopRecord() just before status 3 when the file stopped growing because of the
    // system error `error` (errno).
    void writeFailed(int error);
    // Internal: a picture is waiting in the slot, or a microphone block in the container.
    void pictureWaiting();
    void audioWaiting();

public slots:
    void startRecord();
    void stopRecord();
    // One composed picture of the record size, 32-bit BGRA; replaces one not yet encoded.
    void addVideoFrame(const QImage& img);
    // A microphone block was queued in the audio container.
    void addAudioFrame();

private:
    void endThread();

    VideoEncoderPrivate2* m_worker = nullptr;
    QThread* m_thread = nullptr;
    // Set by the encoder thread after its last step, the worker's deletion.
    std::atomic<bool> m_workerEnded{false};
    QSize m_size{-1, -1};
    QSharedPointer<LatestPictureSlot> m_pictureSlot;
    // Set while an audio notification is on its way, so notifications never pile up.
    QSharedPointer<std::atomic<bool>> m_audioPending;
    QSharedPointer<RecordingCounters> m_counters;
};
