#pragma once

#include "core/annotationtextproperties.h"

#include <functional>

class EngineClient;
class QAction;
class QToolBar;

// The style panel that the object edit toolbar opens with its Options action. The panel is
// built in the window layer; the toolbar reaches it only through this interface.
class EditObjectOptions
{
public:
    virtual ~EditObjectOptions() = default;

    // Shows the selected item's style and chooses the page for its kind; sends nothing.
    virtual void setConfig(const AnnotationTextProperties& prop, int typeOpt, int toolBarId) = 0;
};

// Builds the panel bound to the Options action of toolBar; the panel sends its edits to engine.
using EditObjectOptionsFactory =
    std::function<EditObjectOptions*(QAction* options, QToolBar* toolBar, EngineClient* engine)>;
