#pragma once

#include "ui/maskwidgetbase.h"

// Stand-in for the bottom edge-mask panel.
class BottomMask : public MaskWidgetBase
{
    Q_OBJECT

public:
    using MaskWidgetBase::MaskWidgetBase;
};
