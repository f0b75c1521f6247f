#include "engine/annotguiproxyacceptor.h"

AnnotGuiProxyAcceptor::AnnotGuiProxyAcceptor(AppSettings* settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
{
}

AnnotGuiProxyAcceptor::~AnnotGuiProxyAcceptor() = default;

void AnnotGuiProxyAcceptor::setServer(EngineServer* server)
{
    m_server = server;
}

void AnnotGuiProxyAcceptor::setGuiClient(GuiClient* client)
{
    m_guiClient = client;
}

void AnnotGuiProxyAcceptor::setView(ViewOut* view)
{
    m_view = view;
}

AppSettings* AnnotGuiProxyAcceptor::settings() const
{
    return m_settings;
}

EngineServer* AnnotGuiProxyAcceptor::server() const
{
    return m_server;
}

GuiClient* AnnotGuiProxyAcceptor::guiClient() const
{
    return m_guiClient;
}

ViewOut* AnnotGuiProxyAcceptor::view() const
{
    return m_view;
}
