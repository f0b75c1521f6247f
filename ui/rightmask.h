#pragma once

#include "ui/maskwidgetbase.h"

// Stand-in for the right edge-mask panel.
class RightMask : public MaskWidgetBase
{
    Q_OBJECT

public:
    using MaskWidgetBase::MaskWidgetBase;
};
