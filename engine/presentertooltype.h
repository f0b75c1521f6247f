#pragma once

#include <QMetaType>

// The type tag of an engine presenter tool, set by the tool and never changed. The values are
// fixed and a new tool goes at the end; they are not the numbering of the GUI's choice of the
// tool that owns the mouse.
enum class PresenterToolType : int { TimeStamp = 1, Magnify = 2, SpotLight = 3, Laser = 4 };

Q_DECLARE_METATYPE(PresenterToolType)
