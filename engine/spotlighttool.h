#pragma once

#include "core/spotlightproperties.h"
#include "engine/presenterinterface.h"

// Stand-in for the spotlight presenter tool: follows its commands, draws nothing yet.
class SpotLightTool : public PresenterInterface
{
    Q_OBJECT
public:
    explicit SpotLightTool(QObject* parent = nullptr);

    void connectServer(const EngineInterface* server) override;
    void disconnectServer(const EngineInterface* server) override;
    SpotLightProperties properties() const { return m_properties; }

public slots:
    void setProperties(const SpotLightProperties& properties);

private:
    SpotLightProperties m_properties;
};
