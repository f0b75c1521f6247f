/*
 * Captures interleaved float audio from one ALSA device through AlsaIo. open() probes a hw: device
 * and opens its plug counterpart, configureOutput() and setSampleRate() fix the channels and the
 * rate, startStream() prepares and starts the PCM, and nextBlock() is then polled for blocks. Each
 * block is stamped with the number of frames read so far, at the granted rate, and an overrun
 * moves that count up to the elapsed clock so the stamps keep pace with real time. Failures store
 * the positive errno in m_errorCode and return Gone.
 */
#include "capture/alsamicrophone.h"
#include "capture/capturelog.h"

#include "capture/alsadevicelist.h"
#include "capture/alsaio.h"

#include <QDebug>

#include <cerrno>

AlsaMicrophone::AlsaMicrophone(AlsaIo& io, const QString& deviceId, const QString& name)
    : m_io(io)
    , m_deviceId(deviceId)
    , m_name(name)
{
}

AlsaMicrophone::~AlsaMicrophone()
{
    // The stream is stopped before the PCM is closed; m_pcm is null when open failed.
    stopStream();
    if (m_pcm) {
        const int err = m_io.close(m_pcm);
        if (err < 0)
            qCWarning(lcCapture) << "closing microphone" << m_deviceId << "failed:" << snd_strerror(err);
    }
}

QString AlsaMicrophone::plugName(const QString& deviceId)
{
    // For example, "hw:CARD=X,DEV=0" becomes "plughw:CARD=X,DEV=0", which lets ALSA's plug layer
    // convert format and rate; other ids pass unchanged.
    return deviceId.startsWith(QLatin1String("hw:")) ? QStringLiteral("plug") + deviceId : deviceId;
}

bool AlsaMicrophone::open()
{
    if (m_deviceId.startsWith(QLatin1String("hw:"))) {
        // Once open here the device refuses the list's probes: what this one finds stands in.
        AlsaDeviceList::Device device;
        device.id = m_deviceId;
        // The result is ignored: the probe only records the device in the list's table.
        AlsaDeviceList::probe(m_io, &device);
    }
    const QByteArray name = plugName(m_deviceId).toLocal8Bit();
    const int err = m_io.open(&m_pcm, name.constData());
    if (err < 0) {
        // Reset, so that the destructor and later calls see no open device.
        m_pcm = nullptr;
        qCWarning(lcCapture) << "opening microphone" << name << "failed:" << snd_strerror(err);
        return false;
    }
    return true;
}

bool AlsaMicrophone::configureOutput(int channels)
{
    // Only mono or stereo on an open device; it takes effect at the next setParams.
    if (!m_pcm || channels < 1 || channels > 2)
        return false;
    m_channels = unsigned(channels);
    return true;
}

bool AlsaMicrophone::setSampleRate(double hz)
{
    if (!m_pcm || hz <= 0)
        return false;
    // Truncated, so 44100.5 asks for 44100; setParams fails when the rate cannot be had exactly.
    unsigned rate = unsigned(hz);
    const int err = m_io.setParams(m_pcm, m_channels, &rate);
    if (err < 0) {
        qCWarning(lcCapture) << "microphone" << m_deviceId << "cannot capture at" << hz << "Hz:" << snd_strerror(err);
        return false;
    }
    m_rate = rate;
    m_paramsSet = true;
    return true;
}

bool AlsaMicrophone::startStream()
{
    if (m_running)
        return true;
    if (!m_pcm)
        return false;
    int err = 0;
    if (!m_paramsSet) {
        // No rate was set, so 0 asks for one near 48 kHz.
        unsigned rate = 0;
        err = m_io.setParams(m_pcm, m_channels, &rate);
        if (err < 0) {
            qCWarning(lcCapture) << "setting up microphone" << m_deviceId << "failed:" << snd_strerror(err);
            return false;
        }
        m_rate = rate;
        m_paramsSet = true;
    }
    err = m_io.prepare(m_pcm);
    if (err >= 0)
        err = m_io.start(m_pcm);
    if (err < 0) {
        qCWarning(lcCapture) << "starting microphone" << m_deviceId << "failed:" << snd_strerror(err);
        m_errorCode = -err;
        return false;
    }
    // Sized for the largest block, for example 2 × MaxBlockFrames floats for stereo, and rebuilt
    // at each start because the channel count may have changed.
    m_samples.assign(size_t(MaxBlockFrames) * m_channels, 0.0f);
    m_framesRead = 0;
    m_errorCode = 0;
    // The clock starts with the stream; overrun catch-up measures from here.
    m_clock.start();
    m_running = true;
    return true;
}

void AlsaMicrophone::stopStream()
{
    if (!m_running)
        return;
    m_running = false;
    const int err = m_io.drop(m_pcm);
    // -ENODEV, a device that is already gone, is not logged.
    if (err < 0 && err != -ENODEV)
        qCWarning(lcCapture) << "stopping microphone" << m_deviceId << "failed:" << snd_strerror(err);
}

AudioSource::Result AlsaMicrophone::fail(int error, const char* what)
{
    m_errorCode = -error;
    qCWarning(lcCapture) << what << "on microphone" << m_deviceId << "failed:" << snd_strerror(error);
    return Result::Gone;
}

AudioSource::Result AlsaMicrophone::nextBlock(Block& block)
{
    // Reset, so every result other than Block leaves an empty block.
    block = Block();
    const int ready = m_io.wait(m_pcm, WaitTimeoutMs);
    // A time-out or an interrupt means no block yet. -EPIPE and -ESTRPIPE go on to readi, which
    // reports the overrun so it can be recovered below.
    if (ready == 0 || ready == -EINTR)
        return Result::NoBlock;
    if (ready < 0 && ready != -EPIPE && ready != -ESTRPIPE)
        return fail(ready, "waiting");

    const snd_pcm_sframes_t frames = m_io.readi(m_pcm, m_samples.data(), snd_pcm_uframes_t(MaxBlockFrames));
    if (frames == -EAGAIN || frames == -EINTR || frames == 0)
        return Result::NoBlock;
    if (frames == -EPIPE || frames == -ESTRPIPE) {
        const uint64_t count = m_overruns.fetch_add(1, std::memory_order_relaxed) + 1;
        // Logs the first overrun and every 50th after it.
        if (count == 1 || count % 50 == 0)
            qCWarning(lcCapture) << "microphone" << m_deviceId << "overrun; samples lost (" << count << "so far)";
        const int err = m_io.recover(m_pcm, int(frames));
        if (err < 0)
            return fail(err, "recovering from an overrun");
        // Lost samples still took time: the next block's stamp follows the clock.
        m_framesRead = std::max<int64_t>(m_framesRead, m_clock.nsecsElapsed() * int64_t(m_rate) / 1000000000);
        // For example, 2 s after start at 48000 Hz the count is at least 96000; max keeps it from
        // going back.
        return Result::NoBlock;
    }
    if (frames < 0)
        return fail(int(frames), "reading");

    // Points into m_samples, so the samples stay valid only until the next nextBlock or
    // startStream.
    block.samples = m_samples.data();
    block.frames = int(frames);
    block.channels = int(m_channels);
    block.sampleRate = m_rate;
    block.ptsValue = m_framesRead;
    // Stamps count frames with the rate as timescale, so 48000 frames at 48000 Hz mean 1 s.
    block.ptsTimescale = int32_t(m_rate);
    m_framesRead += frames;
    return Result::Block;
}
