#include "engine/timestamptool.h"

#include "core/engineinterface.h"

TimeStampTool::TimeStampTool(QObject* parent)
    : PresenterInterface(PresenterToolType::TimeStamp, parent)
{
}

void TimeStampTool::connectServer(const EngineInterface* server)
{
    connect(server, &EngineInterface::setTimeStampProperties, this, &TimeStampTool::setTimeStampProperties);
    connect(server, &EngineInterface::enableTimeStamp, this, &TimeStampTool::enableTimeStamp);
}

void TimeStampTool::disconnectServer(const EngineInterface* server)
{
    disconnect(server, nullptr, this, nullptr);
}

void TimeStampTool::setTimeStampProperties(const TimeStampProperties& properties)
{
    m_properties = properties;
    emit redraw();
}

void TimeStampTool::enableTimeStamp(const TimeStampProperties::ShowMode& mode)
{
    m_properties.state = mode;
    m_enabled = mode != TimeStampProperties::ShowMode::Hidden;
    emit redraw();
}
