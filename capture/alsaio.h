#pragma once

#include <alsa/asoundlib.h>

// The ALSA calls of the microphone layer, so that a test can stand in for a device: an
// overrun (-EPIPE), an unplugged device (-ENODEV), an interrupted call (-EINTR) or a wait
// that times out. Results follow ALSA: a negative errno on failure.
class AlsaIo
{
public:
    virtual ~AlsaIo() = default;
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
