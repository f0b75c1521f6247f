#pragma once

#include "core/engineinterface.h"

// The end of the command bus on which the engine listens.
class EngineServer : public EngineInterface {
    Q_OBJECT

public:
    explicit EngineServer(QObject* parent = nullptr)
        : EngineInterface(parent)
    {
    }
};
