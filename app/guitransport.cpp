/*
 * Joins a client and a server GuiInterface by handing both of them to relaySignals, together with
 * GuiInterface's meta-object and the names saveCursor and refreshSaveCursor.
 */
#include "app/guitransport.h"

#include "app/guiinterface.h"
#include "app/signalrelay.h"

GuiTransport::GuiTransport(GuiInterface* client, GuiInterface* server, QObject* parent)
    : QObject(parent)
    , _client(client)
    , _server(server)
{
    relaySignals(_client, _server, GuiInterface::staticMetaObject,
        {QByteArrayLiteral("saveCursor"), QByteArrayLiteral("refreshSaveCursor")});
}
