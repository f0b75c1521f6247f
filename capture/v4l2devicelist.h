#pragma once

#include "capture/v4l2formats.h"

#include <QByteArray>
#include <QString>
#include <QVector>

class V4l2Io;

// The V4L2 capture nodes of the system, each named by a stable identifier: the name of its
// /dev/v4l/by-id link, else its bus info and card name; never /dev/videoN, which changes
// between boots. Identifiers never contain "/" (they become settings group names).
class V4l2DeviceList
{
public:
    struct Device
    {
        QByteArray path;   // /dev/videoN, for opening only
        QString uniqueId;
        QString name;      // the card name
        QString modelId;   // USB vendor:product where known, else the driver's name
        QVector<V4l2Formats::Offer> offers;
    };

    static QVector<Device> scan(V4l2Io& io, const QString& devDir = QStringLiteral("/dev"),
                                const QString& byIdDir = QStringLiteral("/dev/v4l/by-id"));

    // The identifier built from bus info and card name when a node has no by-id link.
    static QString fallbackId(const QString& busInfo, const QString& card);
};
