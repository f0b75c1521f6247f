#include "engine/spotlighttool.h"

#include "core/engineinterface.h"

SpotLightTool::SpotLightTool(QObject* parent)
    : PresenterInterface(PresenterToolType::SpotLight, parent)
{
}

void SpotLightTool::connectServer(const EngineInterface* server)
{
    connect(server, &EngineInterface::enableSpotLight, this, &SpotLightTool::setEnabled);
    connect(server, &EngineInterface::setSpotLightProperties, this, &SpotLightTool::setProperties);
}

void SpotLightTool::disconnectServer(const EngineInterface* server)
{
    disconnect(server, nullptr, this, nullptr);
}

void SpotLightTool::setProperties(const SpotLightProperties& properties)
{
    m_properties = properties;
    emit redraw();
}
