#pragma once

#include <QString>
#include <QVector>

// The capture devices ALSA knows, named "hw:CARD=<card id>,DEV=<device>" (stable across
// boots, unlike card numbers), with the channel counts and usual rates each offers.
class AlsaDeviceList
{
public:
    struct Device
    {
        QString id;
        QString name;
        QString modelId;  // the card's driver
        unsigned channelsMin = 0;
        unsigned channelsMax = 0;
        QVector<unsigned> rates;
    };

    static QVector<Device> scan();
    // The rates checked for every device.
    static QVector<unsigned> usualRates();
};
