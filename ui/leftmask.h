#pragma once

#include "ui/maskwidgetbase.h"

// Stand-in for the left edge-mask panel.
class LeftMask : public MaskWidgetBase
{
    Q_OBJECT

public:
    using MaskWidgetBase::MaskWidgetBase;
};
