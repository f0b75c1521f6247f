/*
 * Declares the highlighter palette, a ShortColorPalette with its own size and name.
 */
#pragma once

#include "ui/shortcolorpalette.h"

// The highlighter's five colours.
class HighlighterColorPalette : public ShortColorPalette
{
    Q_OBJECT

public:
    explicit HighlighterColorPalette(QWidget* parent = nullptr);
};
