#pragma once

#include <QObject>

class GuiInterface;

// Forwards every notification from the GUI client to the GUI server, except saveCursor and
// refreshSaveCursor, which stay on the client.
// The connections are made at construction, before anything else connects to the client, and
// never undone.
class GuiTransport : public QObject {
    Q_OBJECT

public:
    GuiTransport(GuiInterface* client, GuiInterface* server, QObject* parent = nullptr);

private:
    GuiInterface* _client;  // not owned
    GuiInterface* _server;  // not owned
};
