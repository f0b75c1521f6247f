#include "engine/magnifytool.h"

#include "core/engineinterface.h"

MagnifyTool::MagnifyTool(QObject* parent)
    : PresenterInterface(PresenterToolType::Magnify, parent)
{
}

void MagnifyTool::connectServer(const EngineInterface* server)
{
    connect(server, &EngineInterface::enableMagnify, this, &MagnifyTool::setEnabled);
    connect(server, &EngineInterface::setMagnifyProperties, this, &MagnifyTool::setProperties);
}

void MagnifyTool::disconnectServer(const EngineInterface* server)
{
    disconnect(server, nullptr, this, nullptr);
}

void MagnifyTool::setProperties(const MagnifyProperties& properties)
{
    if (properties.zoom < 1.0 || properties.zoom > 5.0 || properties == m_properties)
        return;
    m_properties = properties;
    emit redraw();
}
