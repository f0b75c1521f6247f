#include "recording/recordhelper.h"

#include "capture/audiodatacontainer.h"
#include "recording/recordinglog.h"

#include <QDebug>

RecordHelper::RecordHelper(QObject* parent)
    : QObject(parent)
{
}

RecordHelper::~RecordHelper() = default;

void RecordHelper::setAudioDataContainer(const QSharedPointer<audioDataContainer>& container)
{
    m_audio = container;
}

void RecordHelper::startRecord(const record::RecordOptions& options)
{
    if (m_recording)
        return;
    m_options = options;
    m_recording = true;
    emit recordStarted(options.size);
}

void RecordHelper::stopRecord()
{
    if (!m_recording) {
        qCDebug(lcRecording) << "encoder is already null";
        return;
    }
    m_recording = false;
    emit recordStopped();
}

void RecordHelper::addVideoFrame(QImage frame)
{
    if (m_recording)
        emit encoderFrame(frame);
}

void RecordHelper::addAudioFrame() {}
