#pragma once

#include "core/guiinterface.h"

// The end of the notification bus on which the widgets listen.
class GuiServer : public GuiInterface {
    Q_OBJECT

public:
    explicit GuiServer(QObject* parent = nullptr)
        : GuiInterface(parent)
    {
    }
};
