#pragma once

#include <QObject>

class EngineInterface;

// Forwards every command from the engine client to the engine server, except annotationsCash,
// which only the server carries.
// The connections are made at construction, before anything else connects to the client, and
// never undone.
class EngineTransport : public QObject {
    Q_OBJECT

public:
    EngineTransport(EngineInterface* client, EngineInterface* server, QObject* parent = nullptr);

private:
    EngineInterface* _client;  // not owned
    EngineInterface* _server;  // not owned
};
