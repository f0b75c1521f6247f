#pragma once

#include "core/timestampproperties.h"
#include "engine/presenterinterface.h"

// Stand-in for the time stamp presenter tool: follows its commands, draws nothing yet.
class TimeStampTool : public PresenterInterface
{
    Q_OBJECT
public:
    explicit TimeStampTool(QObject* parent = nullptr);

    void connectServer(const EngineInterface* server) override;
    void disconnectServer(const EngineInterface* server) override;
    TimeStampProperties properties() const { return m_properties; }
    // The time stamp never takes the pointer.
    bool interceptMouseMove() const override { return false; }

public slots:
    void setTimeStampProperties(const TimeStampProperties& properties);
    void enableTimeStamp(const TimeStampProperties::ShowMode& mode);

private:
    TimeStampProperties m_properties;
};
