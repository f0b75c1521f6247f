/*
 * Walks only the methods the interface class itself declares, from methodOffset, so base-class
 * signals are left out. It skips everything but signals, the cloned default-argument forms and any
 * name in notRelayed, then connects each remaining signal on client to the same signal on server.
 * A failed connection is logged as critical and is not counted.
 */
#include "core/signalrelay.h"
#include "core/corelog.h"

#include <QDebug>
#include <QMetaMethod>
#include <QObject>

int relaySignals(QObject* client, QObject* server, const QMetaObject& interface, const QByteArrayList& notRelayed)
{
    Q_ASSERT(client->metaObject()->inherits(&interface) && server->metaObject()->inherits(&interface));
    int connected = 0;
    for (int i = interface.methodOffset(); i < interface.methodCount(); ++i) {
        const QMetaMethod signal = interface.method(i);
        if (signal.methodType() != QMetaMethod::Signal || (signal.attributes() & QMetaMethod::Cloned)
            || notRelayed.contains(signal.name()))
            continue;
        if (QObject::connect(client, signal, server, signal, Qt::AutoConnection))
            ++connected;
        else
            qCCritical(lcCore) << "Could not relay" << signal.methodSignature();
    }
    return connected;
}
