#pragma once

#include <QList>
#include <QMetaObject>

class AnnotGuiProxyAcceptor;
class EngineServer;
class GuiClient;

// The engine hub's connections to the two ends of the message bus: the commands of the engine
// server to the hub and the engine objects it owns, and the notifications of the engine relayed
// to the GUI client. It keeps exactly the connections it made, so that detaching removes those
// and no others. Every connection is direct; the commands that fill a reference rely on it.
class EngineBusWiring
{
public:
    explicit EngineBusWiring(AnnotGuiProxyAcceptor& hub);
    EngineBusWiring(const EngineBusWiring&) = delete;
    EngineBusWiring& operator=(const EngineBusWiring&) = delete;

    // Also hands the server to the objects that listen on it themselves.
    void connectServer(EngineServer* server);
    void disconnectServer(EngineServer* server);
    void connectGuiClient(GuiClient* client);
    void disconnectGuiClient(GuiClient* client);

private:
    AnnotGuiProxyAcceptor& m_hub;
    QList<QMetaObject::Connection> m_serverConnections;
    QList<QMetaObject::Connection> m_guiConnections;
};
