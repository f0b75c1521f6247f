#pragma once

#include "core/recordoptions.h"
#include "core/recordstatus.h"

#include <QImage>
#include <QObject>
#include <QSharedPointer>
#include <QSize>
#include <QTime>

class audioDataContainer;

// Stand-in for the engine-side recording controller: starts and stops a recording without an
// encoder and passes the composed frames of a running recording on through encoderFrame.
class RecordHelper : public QObject
{
    Q_OBJECT
public:
    explicit RecordHelper(QObject* parent = nullptr);
    ~RecordHelper() override;

    void setAudioDataContainer(const QSharedPointer<audioDataContainer>& container);
    QSharedPointer<audioDataContainer> audioContainer() const { return m_audio; }
    bool isRecording() const { return m_recording; }
    const record::RecordOptions& options() const { return m_options; }

public slots:
    // Does nothing while a recording runs.
    void startRecord(const record::RecordOptions& options);
    void stopRecord();
    // A composed frame, held by value: the scene never paints into it again.
    void addVideoFrame(QImage frame);
    void addAudioFrame();

signals:
    void recordStarted(QSize resolution);
    void recordStopped();
    void recordStatusChange(record::RecordStatus status);
    void recordingTimeChange(QTime time);
    // Where the encoder takes the frames of a running recording.
    void encoderFrame(QImage frame);

private:
    QSharedPointer<audioDataContainer> m_audio;
    record::RecordOptions m_options;
    bool m_recording = false;
};
