#pragma once

#include "capture/audiosource.h"

#include <QElapsedTimer>
#include <QString>

#include <alsa/asoundlib.h>

#include <atomic>
#include <vector>

class AlsaIo;

// A microphone read through ALSA's plug layer ("plughw:"), which converts the device's own
// format and rate to interleaved 32-bit float at the rate this stream asks for, without
// touching what other programs hear. Overruns are recovered and counted; an unplugged
// device ends the stream with its errno.
class AlsaMicrophone final : public AudioSource
{
public:
    static constexpr int WaitTimeoutMs = 100;

    // `deviceId` is "hw:CARD=…,DEV=…".
    AlsaMicrophone(AlsaIo& io, const QString& deviceId, const QString& name);
    ~AlsaMicrophone() override;

    static QString plugName(const QString& deviceId);

    bool open();

    bool attach() override { return m_pcm != nullptr; }
    bool configureOutput(int channels) override;
    bool setSampleRate(double hz) override;
    bool startStream() override;
    void stopStream() override;
    Result nextBlock(Block& block) override;
    void interrupt() override {}
    int errorCode() const override { return m_errorCode; }
    uint64_t overruns() const override { return m_overruns.load(std::memory_order_relaxed); }

    unsigned sampleRate() const { return m_rate; }

private:
    Result fail(int error, const char* what);

    AlsaIo& m_io;
    QString m_deviceId;
    QString m_name;
    snd_pcm_t* m_pcm = nullptr;
    unsigned m_channels = 2;
    unsigned m_rate = 0;
    bool m_paramsSet = false;
    bool m_running = false;
    std::vector<float> m_samples;
    int64_t m_framesRead = 0;
    QElapsedTimer m_clock;
    int m_errorCode = 0;
    std::atomic<uint64_t> m_overruns{0};
};
