#pragma once

#include <QString>
#include <QVector>

#include <alsa/asoundlib.h>

// The ALSA calls of the microphone layer, so that a test can stand in for a device: an
// overrun (-EPIPE), an unplugged device (-ENODEV), an interrupted call (-EINTR), a wait
// that times out or a device that is busy. Results follow ALSA: a negative errno on failure.
class AlsaIo
{
public:
    // A capture device of a sound card.
    struct CaptureDevice
    {
        QString id;  // "hw:CARD=<card id>,DEV=<device>"
        QString name;
        QString driver;
    };

    // What a device's hardware takes.
    struct Capabilities
    {
        unsigned channelsMin = 0;
        unsigned channelsMax = 0;
        QVector<unsigned> rates;  // of those asked about
    };

    virtual ~AlsaIo() = default;
    // The capture devices of every sound card, in card order.
    virtual QVector<CaptureDevice> captureDevices() = 0;
    // Opens the hardware device `name` without blocking, reads its channel range and which of
    // `rates` it takes, and closes it again. -EBUSY while the device is open, here or elsewhere.
    virtual int probe(const char* name, const QVector<unsigned>& rates, Capabilities* found) = 0;
    // Opens a capture PCM without blocking on a busy device.
    virtual int open(snd_pcm_t** pcm, const char* name) = 0;
    virtual int close(snd_pcm_t* pcm) = 0;
    // Interleaved 32-bit float with `channels`; *rate in: wanted (0: near 48 kHz),
    // out: granted. Fails when the wanted rate cannot be had exactly.
    virtual int setParams(snd_pcm_t* pcm, unsigned channels, unsigned* rate) = 0;
    virtual int prepare(snd_pcm_t* pcm) = 0;
    virtual int start(snd_pcm_t* pcm) = 0;
    virtual int drop(snd_pcm_t* pcm) = 0;
    // 1 when frames can be read, 0 on time-out.
    virtual int wait(snd_pcm_t* pcm, int timeoutMs) = 0;
    virtual snd_pcm_sframes_t readi(snd_pcm_t* pcm, void* buffer, snd_pcm_uframes_t frames) = 0;
    virtual int recover(snd_pcm_t* pcm, int error) = 0;

    static AlsaIo& system();
};
