/*
 * Connects each client signal to the same signal on the server at construction, leaving out the
 * two cursor signals.
 */
#include "core/guitransport.h"

#include "core/guiinterface.h"
#include "core/signalrelay.h"

GuiTransport::GuiTransport(GuiInterface* client, GuiInterface* server, QObject* parent)
    : QObject(parent)
    , _client(client)
    , _server(server)
{
    relaySignals(_client, _server, GuiInterface::staticMetaObject,
        {QByteArrayLiteral("saveCursor"), QByteArrayLiteral("refreshSaveCursor")});
}
