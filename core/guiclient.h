#pragma once

#include "core/guiinterface.h"

// The end of the notification bus on which the engine emits.
class GuiClient : public GuiInterface {
    Q_OBJECT

public:
    explicit GuiClient(QObject* parent = nullptr)
        : GuiInterface(parent)
    {
    }
};
