#include "engine/lasertool.h"

#include "core/engineinterface.h"

LaserTool::LaserTool(QObject* parent)
    : PresenterInterface(PresenterToolType::Laser, parent)
{
}

void LaserTool::connectServer(const EngineInterface* server)
{
    connect(server, &EngineInterface::enableLaser, this, &LaserTool::setEnabled);
    connect(server, &EngineInterface::setLaserProperties, this, &LaserTool::setLaserProperties);
}

void LaserTool::disconnectServer(const EngineInterface* server)
{
    disconnect(server, nullptr, this, nullptr);
}

void LaserTool::setLaserProperties(const LaserProperties& properties)
{
    m_properties = properties;
    emit redraw();
}
