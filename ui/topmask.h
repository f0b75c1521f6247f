#pragma once

#include "ui/maskwidgetbase.h"

// Stand-in for the top edge-mask panel.
class TopMask : public MaskWidgetBase
{
    Q_OBJECT

public:
    using MaskWidgetBase::MaskWidgetBase;
};
