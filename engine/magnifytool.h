#pragma once

#include "core/magnifyproperties.h"
#include "engine/presenterinterface.h"

// Stand-in for the magnifier presenter tool: follows its commands, draws nothing yet.
class MagnifyTool : public PresenterInterface
{
    Q_OBJECT
public:
    explicit MagnifyTool(QObject* parent = nullptr);

    void connectServer(const EngineInterface* server) override;
    void disconnectServer(const EngineInterface* server) override;
    MagnifyProperties properties() const { return m_properties; }

public slots:
    // A zoom outside 1..5 and an unchanged set are ignored.
    void setProperties(const MagnifyProperties& properties);

private:
    MagnifyProperties m_properties;
};
