#pragma once

#include <QString>
#include <QVector>

class AlsaIo;

// The capture devices ALSA knows, named "hw:CARD=<card id>,DEV=<device>" (stable across
// boots, unlike card numbers), with the channel counts and usual rates each offers. A device
// that is busy (a microphone this program has open refuses a second open) keeps what its last
// successful probe found; one never probed is listed with no channels and no rates.
class AlsaDeviceList
{
public:
    struct Device
    {
        QString id;
        QString name;
        QString modelId;  // the card's driver
        unsigned channelsMin = 0;  // 0: unknown
        unsigned channelsMax = 0;
        QVector<unsigned> rates;
    };

    static QVector<Device> scan();
    static QVector<Device> scan(AlsaIo& io);
    // Fills in the channels and rates of device.id from its hardware, or while it is busy from
    // the last probe that succeeded; false when neither is to be had. A microphone calls it
    // before it opens its device, so that the list knows the device while it is open.
    static bool probe(AlsaIo& io, Device* device);
    // The rates checked for every device.
    static QVector<unsigned> usualRates();
};
