#pragma once

#include "core/laserproperties.h"
#include "engine/presenterinterface.h"

// Stand-in for the laser pointer presenter tool: follows its commands, draws nothing yet.
class LaserTool : public PresenterInterface
{
    Q_OBJECT
public:
    explicit LaserTool(QObject* parent = nullptr);

    void connectServer(const EngineInterface* server) override;
    void disconnectServer(const EngineInterface* server) override;
    LaserProperties properties() const { return m_properties; }

public slots:
    void setLaserProperties(const LaserProperties& properties);

private:
    LaserProperties m_properties;
};
