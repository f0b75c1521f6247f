#include "capture/alsadevicelist.h"

#include "capture/capturelog.h"

#include <QDebug>

#include <alsa/asoundlib.h>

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

// Channel range and rates of the hardware itself; a busy device is listed without them.
void probeHardware(AlsaDeviceList::Device& device)
{
    snd_pcm_t* raw = nullptr;
    const QByteArray name = device.id.toLocal8Bit();
    int err = snd_pcm_open(&raw, name.constData(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (err < 0) {
        qCDebug(lcCapture) << "microphone" << device.id << "cannot be probed:" << snd_strerror(err);
        return;
    }
    std::unique_ptr<snd_pcm_t, PcmClose> pcm(raw);
    snd_pcm_hw_params_t* params = nullptr;
    snd_pcm_hw_params_alloca(&params);
    err = snd_pcm_hw_params_any(pcm.get(), params);
    if (err < 0) {
        qCDebug(lcCapture) << "microphone" << device.id << "reports no parameters:" << snd_strerror(err);
        return;
    }
    snd_pcm_hw_params_get_channels_min(params, &device.channelsMin);
    snd_pcm_hw_params_get_channels_max(params, &device.channelsMax);
    for (unsigned rate : AlsaDeviceList::usualRates()) {
        if (snd_pcm_hw_params_test_rate(pcm.get(), params, rate, 0) == 0)
            device.rates.append(rate);
    }
}
}  // namespace

QVector<unsigned> AlsaDeviceList::usualRates()
{
    return {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000};
}

QVector<AlsaDeviceList::Device> AlsaDeviceList::scan()
{
    QVector<Device> devices;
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
        while (snd_ctl_pcm_next_device(ctl.get(), &pcmDevice) == 0 && pcmDevice >= 0) {
            snd_pcm_info_t* pcmInfo = nullptr;
            snd_pcm_info_alloca(&pcmInfo);
            snd_pcm_info_set_device(pcmInfo, unsigned(pcmDevice));
            snd_pcm_info_set_subdevice(pcmInfo, 0);
            snd_pcm_info_set_stream(pcmInfo, SND_PCM_STREAM_CAPTURE);
            if (snd_ctl_pcm_info(ctl.get(), pcmInfo) < 0)
                continue;  // no capture on this device
            Device device;
            device.id = QStringLiteral("hw:CARD=%1,DEV=%2").arg(cardId).arg(pcmDevice);
            device.name = cardName;
            if (pcmDevice > 0)
                device.name += QStringLiteral(", ") + QString::fromLocal8Bit(snd_pcm_info_get_name(pcmInfo));
            device.modelId = driver;
            probeHardware(device);
            devices.append(device);
        }
    }
    return devices;
}
