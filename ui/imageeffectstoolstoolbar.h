#pragma once

#include "ui/toolstoolbar.h"
#include "view/uiservices.h"
#include "view/widgethelper.h"

class QAction;

// A tool toolbar with the picture effects alone: split screen and freeze (one at a time),
// mirror, negative and black-and-white. Hiding it switches every effect off. Nothing builds it
// today: the main window offers the effects on the presenter tools toolbar.
class ImageEffectsToolsToolBar : public ToolsToolbar, public WidgetHelper
{
    Q_OBJECT

public:
    ImageEffectsToolsToolBar(QAction* displayAction, ExpandWidget* expander, QWidget* parent);

    // The bus end the effects go to, and the presenter control that hides the toolbar while
    // the spotlight or the magnifier runs.
    void setServices(const UiServices& services);

    QAction* action(const char* objectName) const;

    void visibilityToggled(bool on) override;
    // Switches every effect off, each through its own handler.
    void deactivateTools();

private slots:
    void on_actionSplit_Screen_toggled(bool checked);
    void on_actionFreeze_Image_toggled(bool checked);
    void on_actionMirror_Image_toggled(bool checked);
    void on_actionNegative_Image_toggled(bool checked);
    void on_actionBlack_White_Filter_toggled(bool checked);
    void on_actionExit_triggered();

private:
    UiServices _services;
    QAction* _split = nullptr;
    QAction* _freeze = nullptr;
    QAction* _mirror = nullptr;
    QAction* _negative = nullptr;
    QAction* _blackWhite = nullptr;
    QAction* _exit = nullptr;
};
