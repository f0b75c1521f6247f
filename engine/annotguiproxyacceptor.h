#pragma once

#include <QObject>
#include <QPointer>

class AppSettings;
class EngineServer;
class GuiClient;
class ViewOut;

// Stand-in for the engine hub, which builds and owns the whole engine side and turns bus
// commands into engine calls. This one only keeps what it is attached to.
class AnnotGuiProxyAcceptor : public QObject
{
    Q_OBJECT

public:
    explicit AnnotGuiProxyAcceptor(AppSettings* settings, QObject* parent = nullptr);
    ~AnnotGuiProxyAcceptor() override;

    void setServer(EngineServer* server);
    void setGuiClient(GuiClient* client);
    // Null detaches the view.
    void setView(ViewOut* view);

    AppSettings* settings() const;
    EngineServer* server() const;
    GuiClient* guiClient() const;
    ViewOut* view() const;

private:
    AppSettings* m_settings;
    EngineServer* m_server = nullptr;
    GuiClient* m_guiClient = nullptr;
    ViewOut* m_view = nullptr;
};
