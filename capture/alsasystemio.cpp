#include "capture/alsaio.h"

namespace {
class AlsaSystemIo final : public AlsaIo
{
public:
    int open(snd_pcm_t** pcm, const char* name) override
    {
        return snd_pcm_open(pcm, name, SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    }
    int close(snd_pcm_t* pcm) override { return snd_pcm_close(pcm); }
    int setParams(snd_pcm_t* pcm, unsigned channels, unsigned* rate) override
    {
        snd_pcm_hw_params_t* params = nullptr;
        snd_pcm_hw_params_alloca(&params);
        int err = snd_pcm_hw_params_any(pcm, params);
        if (err >= 0)
            err = snd_pcm_hw_params_set_access(pcm, params, SND_PCM_ACCESS_RW_INTERLEAVED);
        if (err >= 0)
            err = snd_pcm_hw_params_set_format(pcm, params, SND_PCM_FORMAT_FLOAT_LE);
        if (err >= 0)
            err = snd_pcm_hw_params_set_channels(pcm, params, channels);
        if (err >= 0 && *rate) {
            err = snd_pcm_hw_params_set_rate(pcm, params, *rate, 0);
        } else if (err >= 0) {
            unsigned usual = 48000;
            err = snd_pcm_hw_params_set_rate_near(pcm, params, &usual, nullptr);
        }
        // About 20 ms periods in a buffer of half a second: short blocks, room for a busy thread.
        unsigned periodUs = 20000;
        if (err >= 0)
            err = snd_pcm_hw_params_set_period_time_near(pcm, params, &periodUs, nullptr);
        unsigned bufferUs = 500000;
        if (err >= 0)
            err = snd_pcm_hw_params_set_buffer_time_near(pcm, params, &bufferUs, nullptr);
        if (err >= 0)
            err = snd_pcm_hw_params(pcm, params);
        if (err >= 0) {
            int dir = 0;
            err = snd_pcm_hw_params_get_rate(params, rate, &dir);
        }
        return err;
    }
    int prepare(snd_pcm_t* pcm) override { return snd_pcm_prepare(pcm); }
    int start(snd_pcm_t* pcm) override { return snd_pcm_start(pcm); }
    int drop(snd_pcm_t* pcm) override { return snd_pcm_drop(pcm); }
    int wait(snd_pcm_t* pcm, int timeoutMs) override { return snd_pcm_wait(pcm, timeoutMs); }
    snd_pcm_sframes_t readi(snd_pcm_t* pcm, void* buffer, snd_pcm_uframes_t frames) override
    {
        return snd_pcm_readi(pcm, buffer, frames);
    }
    int recover(snd_pcm_t* pcm, int error) override { return snd_pcm_recover(pcm, error, 1); }
};
}  // namespace

AlsaIo& AlsaIo::system()
{
    static AlsaSystemIo io;
    return io;
}
