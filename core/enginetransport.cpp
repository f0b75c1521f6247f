/*
 * Wires the widget end of the command bus to the engine end once, when it is constructed; the
 * class keeps only the two pointers.
 */
#include "core/enginetransport.h"

#include "core/engineinterface.h"
#include "core/signalrelay.h"

EngineTransport::EngineTransport(EngineInterface* client, EngineInterface* server, QObject* parent)
    : QObject(parent)
    , _client(client)
    , _server(server)
{
    // Every EngineInterface signal is relayed from client to server except annotationsCash.
    relaySignals(_client, _server, EngineInterface::staticMetaObject, {QByteArrayLiteral("annotationsCash")});
}
