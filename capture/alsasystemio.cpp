/*
 * Implements AlsaIo on the ALSA library: captureDevices() walks sound cards and their PCM devices
 * through control handles, probe() reads a device's channel range and tests a given list of rates,
 * and the remaining methods forward to the matching snd_pcm call. Handles opened inside a method
 * are held by unique_ptr with these close functors, so every early return or continue closes them.
 */
#include "capture/alsaio.h"

#include "capture/capturelog.h"

#include <QDebug>

#include <memory>

namespace {
struct CtlClose
{
    void operator()(snd_ctl_t* ctl) const { snd_ctl_close(ctl); }
};
struct PcmClose
{
    void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};

class AlsaSystemIo final : public AlsaIo
{
public:
    QVector<CaptureDevice> captureDevices() override
    {
        QVector<CaptureDevice> devices;
        // snd_card_next starts from -1 and writes -1 after the last card, which ends the loop; a
        // failing call ends it as well.
        int card = -1;
        while (snd_card_next(&card) == 0 && card >= 0) {
            snd_ctl_t* rawCtl = nullptr;
            const QByteArray ctlName = "hw:" + QByteArray::number(card);
            int err = snd_ctl_open(&rawCtl, ctlName.constData(), 0);
            if (err < 0) {
                qCDebug(lcCapture) << "sound card" << card << "cannot be opened:" << snd_strerror(err);
                continue;
            }
            std::unique_ptr<snd_ctl_t, CtlClose> ctl(rawCtl);
            snd_ctl_card_info_t* info = nullptr;
            snd_ctl_card_info_alloca(&info);
            err = snd_ctl_card_info(ctl.get(), info);
            if (err < 0) {
                qCDebug(lcCapture) << "sound card" << card << "gives no information:" << snd_strerror(err);
                continue;
            }
            const QString cardId = QString::fromLocal8Bit(snd_ctl_card_info_get_id(info));
            const QString cardName = QString::fromLocal8Bit(snd_ctl_card_info_get_name(info));
            const QString driver = QString::fromLocal8Bit(snd_ctl_card_info_get_driver(info));
            int pcmDevice = -1;
            // Same -1 protocol, over this card's PCM devices.
            while (snd_ctl_pcm_next_device(ctl.get(), &pcmDevice) == 0 && pcmDevice >= 0) {
                snd_pcm_info_t* pcmInfo = nullptr;
                snd_pcm_info_alloca(&pcmInfo);
                // Only subdevice 0 in the capture direction is asked about, so a playback-only
                // device makes the query below fail.
                snd_pcm_info_set_device(pcmInfo, unsigned(pcmDevice));
                snd_pcm_info_set_subdevice(pcmInfo, 0);
                snd_pcm_info_set_stream(pcmInfo, SND_PCM_STREAM_CAPTURE);
                if (snd_ctl_pcm_info(ctl.get(), pcmInfo) < 0)
                    continue;  // no capture on this device
                CaptureDevice device;
                device.id = QStringLiteral("hw:CARD=%1,DEV=%2").arg(cardId).arg(pcmDevice);
                device.name = cardName;
                // Device 0 is named by the card alone; later devices append their PCM name, as in
                // "Card, Name".
                if (pcmDevice > 0)
                    device.name += QStringLiteral(", ") + QString::fromLocal8Bit(snd_pcm_info_get_name(pcmInfo));
                device.driver = driver;
                devices.append(device);
            }
        }
        return devices;
    }

    // Opens non-blocking, so a busy device fails at once rather than waiting. Returns the negative
    // ALSA error of the first failing step, or 0 with found filled.
    int probe(const char* name, const QVector<unsigned>& rates, Capabilities* found) override
    {
        snd_pcm_t* raw = nullptr;
        int err = snd_pcm_open(&raw, name, SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
        if (err < 0)
            return err;
        std::unique_ptr<snd_pcm_t, PcmClose> pcm(raw);
        snd_pcm_hw_params_t* params = nullptr;
        snd_pcm_hw_params_alloca(&params);
        err = snd_pcm_hw_params_any(pcm.get(), params);
        if (err < 0)
            return err;
        err = snd_pcm_hw_params_get_channels_min(params, &found->channelsMin);
        if (err >= 0)
            err = snd_pcm_hw_params_get_channels_max(params, &found->channelsMax);
        if (err < 0)
            return err;
        // Keeps the asked rates the device accepts, in their given order; testing does not narrow
        // params, so each rate is tested against the full space.
        found->rates.clear();
        for (unsigned rate : rates) {
            if (snd_pcm_hw_params_test_rate(pcm.get(), params, rate, 0) == 0)
                found->rates.append(rate);
        }
        return 0;
    }

    int open(snd_pcm_t** pcm, const char* name) override
    {
        return snd_pcm_open(pcm, name, SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    }
    int close(snd_pcm_t* pcm) override { return snd_pcm_close(pcm); }
    // Each step runs only while all before it succeeded, so the first error is the one returned. A
    // nonzero *rate must be met exactly; 0 takes the rate nearest 48000. On success *rate is
    // overwritten with the installed rate.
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
        // Installs the configuration; ALSA also prepares the handle here.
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
    // The 1 keeps snd_pcm_recover from printing its own message for the errors it handles.
    int recover(snd_pcm_t* pcm, int error) override { return snd_pcm_recover(pcm, error, 1); }
};
}  // namespace

AlsaIo& AlsaIo::system()
{
    // One function-local static, built on first use and shared by every caller.
    static AlsaSystemIo io;
    return io;
}
