#pragma once

#include "ui/shortcolorpalette.h"

// The laser pointer's five colours.
class LaserColorPalette : public ShortColorPalette
{
    Q_OBJECT

public:
    explicit LaserColorPalette(QWidget* parent = nullptr);
};
