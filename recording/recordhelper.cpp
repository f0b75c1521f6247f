#include "recording/recordhelper.h"

#include "capture/audiodatacontainer.h"
#include "recording/recordinglog.h"
#include "recording/videoencoder.h"

#include <QDebug>
#include <QPointer>

namespace {
// The limit timer runs from the start request, so it covers the countdown and a little more.
constexpr int LimitSpareMs = 200;
}  // namespace

RecordHelper::RecordHelper(QObject* parent)
    : QObject(parent)
    , m_delayTimer(this)
    , m_limitTimer(this)
{
    m_delayTimer.setObjectName(QStringLiteral("delayTimer"));
    m_limitTimer.setObjectName(QStringLiteral("limitTimer"));
    m_delayTimer.setSingleShot(true);
    m_limitTimer.setSingleShot(true);
    connect(&m_delayTimer, &QTimer::timeout, this, &RecordHelper::onDelayStart);
    connect(&m_limitTimer, &QTimer::timeout, this, &RecordHelper::onRecordLimit);
}

RecordHelper::~RecordHelper()
{
    stopTimers();
    if (m_audio)
        m_audio->setAccept(false);
    // Ends the encoder thread and finishes the file, without a status.
    delete m_encoder;
    m_audio.reset();
}

void RecordHelper::setAudioDataContainer(const QSharedPointer<audioDataContainer>& container)
{
    m_audio = container;
}

void RecordHelper::startRecord(const record::RecordOptions& options)
{
    qCDebug(lcRecording) << "audio delay = " << options.audioDelay;
    if (m_encoder)
        return;
    m_options = options;
    auto* encoder = new VideoEncoder;
    if (!encoder->init(options)) {
        qCWarning(lcRecording) << "Recording not started: the encoder refused the request for" << options.fileName;
        delete encoder;
        emit recordStatusChange(record::RecordStatus(4));
        return;
    }
    m_encoder = encoder;
    m_encoder->setAudioDataContainer(m_audio);
    connect(m_encoder, &VideoEncoder::recordStatusChange, this, &RecordHelper::recordStatusChange);
    connect(m_encoder, &VideoEncoder::recordStatusChange, this, &RecordHelper::recordStatus);
    connect(m_encoder, &VideoEncoder::recordingTimeChange, this, &RecordHelper::recordingTimeChange);
    connect(this, &RecordHelper::encoderFrame, m_encoder, &VideoEncoder::addVideoFrame);
    connect(m_encoder, &VideoEncoder::writeFailed, this, &RecordHelper::recordWriteFailed);
    // Queued: the stop deletes the encoder, which is still sending. A later recording's
    // encoder is never stopped by an earlier one's failure.
    const QPointer<VideoEncoder> failing(m_encoder);
    connect(
        m_encoder, &VideoEncoder::outputFailed, this,
        [this, failing] {
            if (failing && failing == m_encoder)
                stopRecord();
        },
        Qt::QueuedConnection);

    const std::int64_t countdownMs = std::int64_t(options.countdown.count()) * 1000;
    if (options.recordLimit.count() != 0)
        m_limitTimer.start(int(std::int64_t(options.recordLimit.count()) * 1000 + countdownMs + LimitSpareMs));
    if (countdownMs != 0)
        emit recordStatusChange(record::RecordStatus(1));
    m_delayTimer.start(int(countdownMs));
    // The scene renders at the record size from now on, through the countdown already.
    emit recordStarted(m_encoder->size());
}

void RecordHelper::onDelayStart()
{
    if (!m_encoder)
        return;
    if (m_audio) {
        m_audio->setAccept(true);
        clearAudioChunks(*m_audio);
    }
    m_delayTimer.stop();
    m_recording = true;
    m_encoder->startRecord();
}

void RecordHelper::stopRecord()
{
    if (m_audio)
        m_audio->setAccept(false);
    if (!m_encoder) {
        qCDebug(lcRecording) << "encoder is already null";
        return;
    }
    m_recording = false;
    stopTimers();
    // Blocks until the encoder thread has finished the file; status 3 passes on meanwhile.
    m_encoder->stopRecord();
    m_encoder->disconnect(this);
    disconnect(this, nullptr, m_encoder, nullptr);
    delete m_encoder;
    m_encoder = nullptr;
    emit recordStopped();
}

void RecordHelper::onRecordLimit()
{
    stopRecord();
}

void RecordHelper::recordStatus(record::RecordStatus status)
{
    qCDebug(lcRecording) << "RecordHelper::recordStatus" << int(status);
    if (int(status) == 4)
        releaseFailedEncoder();
}

void RecordHelper::releaseFailedEncoder()
{
    if (m_audio)
        m_audio->setAccept(false);
    m_recording = false;
    stopTimers();
    if (m_encoder) {
        m_encoder->disconnect(this);
        disconnect(this, nullptr, m_encoder, nullptr);
        // Called from within the encoder's own signal: it goes once that returns. Its worker
        // never opened a file, so ending its thread writes nothing.
        m_encoder->deleteLater();
        m_encoder = nullptr;
    }
    emit recordStopped();
}

void RecordHelper::stopTimers()
{
    m_limitTimer.stop();
    m_delayTimer.stop();
}

void RecordHelper::addVideoFrame(QImage frame)
{
    if (m_recording && m_encoder)
        emit encoderFrame(frame);
}

void RecordHelper::addAudioFrame()
{
    if (m_recording && m_encoder)
        m_encoder->addAudioFrame();
}
