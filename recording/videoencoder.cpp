/*
 * Front of the encoding worker: the caller's thread hands pictures and audio notices to a
 * VideoEncoderPrivate2 running in a thread of its own, and the worker's reports come back as
 * queued signals. A shared picture slot and an audio pending flag keep at most one queued wake-up
 * of each kind waiting. init must come before startRecord; stopRecord ends the thread, deletes the
 * worker and reports status 3.
 */
#include "recording/videoencoder.h"

#include "capture/audiodatacontainer.h"
#include "recording/latestpictureslot.h"
#include "recording/recordinglog.h"
#include "recording/videoencoderprivate2.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

VideoEncoder::VideoEncoder()
    : m_pictureSlot(QSharedPointer<LatestPictureSlot>::create())
    , m_audioPending(QSharedPointer<std::atomic<bool>>::create(false))
    , m_counters(QSharedPointer<RecordingCounters>::create())
{
    qRegisterMetaType<record::RecordStatus>("record::RecordStatus");
}

VideoEncoder::~VideoEncoder()
{
    // With a thread, the worker is deleted by the finished handler; without one it was never moved
    // and goes here.
    if (m_thread)
        endThread();
    else
        delete m_worker;
}

bool VideoEncoder::init(const record::RecordOptions& options)
{
    // A second init while a worker exists is refused.
    if (m_worker)
        return false;
    routeFfmpegLog();
    m_worker = new VideoEncoderPrivate2(this);
    m_worker->setPictureSlot(m_pictureSlot);
    m_worker->setCounters(m_counters);
    connect(m_worker, &VideoEncoderPrivate2::recordStatusChange, this, &VideoEncoder::recordStatusChange,
            Qt::QueuedConnection);
    connect(m_worker, &VideoEncoderPrivate2::recordingTimeChange, this, &VideoEncoder::recordingTimeChange,
            Qt::QueuedConnection);
    connect(m_worker, &VideoEncoderPrivate2::outputFailed, this, &VideoEncoder::outputFailed, Qt::QueuedConnection);
    connect(this, &VideoEncoder::pictureWaiting, m_worker, &VideoEncoderPrivate2::addVideoFrame, Qt::QueuedConnection);
    // The lambda captures copies rather than this, so it reads nothing of this object.
    const auto audioPending = m_audioPending;
    VideoEncoderPrivate2* worker = m_worker;
    connect(
        this, &VideoEncoder::audioWaiting, m_worker,
        [worker, audioPending] {
            // Cleared before the worker reads audio, so a notice that arrives meanwhile queues one
            // more wake-up instead of being lost.
            audioPending->store(false);
            worker->addAudioFrame();
        },
        Qt::QueuedConnection);
    const bool ok = m_worker->init(options);
    // Taken even when init fails.
    m_size = m_worker->frameSize();
    return ok;
}

void VideoEncoder::setAudioDataContainer(const QSharedPointer<audioDataContainer>& container)
{
    if (m_worker)
        m_worker->setAudioDataContainer(container);
}

void VideoEncoder::startRecord()
{
    qCDebug(lcRecording) << "start record id" << QThread::currentThreadId();
    if (!m_worker || m_thread)
        return;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("Video encoder"));
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::started, m_worker, &VideoEncoderPrivate2::startRecord);
    // The worker finishes the file as its thread ends and is deleted there. Its last step
    // releases m_workerEnded, which endThread acquires (see there).
    m_workerEnded.store(false, std::memory_order_relaxed);
    VideoEncoderPrivate2* worker = m_worker;
    std::atomic<bool>* ended = &m_workerEnded;
    connect(
        m_thread, &QThread::finished, m_thread,
        [worker, ended] {
            worker->stopRecord();
            delete worker;
            ended->store(true, std::memory_order_release);
        },
        Qt::DirectConnection);
    m_thread->start(QThread::InheritPriority);
}

void VideoEncoder::stopRecord()
{
    if (m_thread) {
        // m_worker is null afterwards, so frames are ignored until the next init.
        endThread();
        // What the worker reported in its last moments is stale now; status 3 follows here.
        QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    }
    // The write error goes out before status 3 so its receiver knows why the recording stopped.
    if (const int error = m_counters->outputError.load())
        emit writeFailed(error);
    emit recordStatusChange(record::RecordStatus(3));
}

void VideoEncoder::endThread()
{
    // Asked before quit so the worker leaves its work before the thread's loop ends.
    m_worker->requestStop();
    m_thread->quit();
    m_thread->wait();
    // QThread::wait orders the thread's end before this through a lock ThreadSanitizer cannot
    // see, and the worker read this object (as a receiver of its signals) until it was deleted.
    m_workerEnded.load(std::memory_order_acquire);
    delete m_thread;
    m_thread = nullptr;
    m_worker = nullptr;
}

void VideoEncoder::addVideoFrame(const QImage& img)
{
    // A false put means a wake-up is already queued and will take this picture.
    if (m_worker && m_pictureSlot->put(img))
        emit pictureWaiting();
}

void VideoEncoder::addAudioFrame()
{
    // exchange returns the earlier value: only the first notice since the last handled one emits.
    if (m_worker && !m_audioPending->exchange(true))
        emit audioWaiting();
}
