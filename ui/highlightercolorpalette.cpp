/*
 * Gives the shared palette its own object name and a 157×40 size.
 */
#include "ui/highlightercolorpalette.h"

HighlighterColorPalette::HighlighterColorPalette(QWidget* parent)
    : ShortColorPalette(QStringLiteral("HighlighterColorPalette"), QSize(157, 40), parent)
{
}
