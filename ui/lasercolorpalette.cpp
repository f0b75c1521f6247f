/*
 * Gives the shared palette its own object name and a 172×47 size.
 */
#include "ui/lasercolorpalette.h"

LaserColorPalette::LaserColorPalette(QWidget* parent)
    : ShortColorPalette(QStringLiteral("LaserColorPalette"), QSize(172, 47), parent)
{
}
