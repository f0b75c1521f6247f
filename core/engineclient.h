#pragma once

#include "core/engineinterface.h"

// The end of the command bus on which the widgets emit.
class EngineClient : public EngineInterface {
    Q_OBJECT

public:
    explicit EngineClient(QObject* parent = nullptr)
        : EngineInterface(parent)
    {
    }
};
