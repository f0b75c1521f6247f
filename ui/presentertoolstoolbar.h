#pragma once

#include "ui/toolstoolbar.h"
#include "view/masktool.h"
#include "view/uiservices.h"
#include "view/widgethelper.h"

#include <QPointer>

class LaserOptionsFlyout;
class PresenterOptionsFlyout;
class QAction;

// The floating presenter tools toolbar: spotlight, magnifier and laser (one at a time), the
// edge mask, and the picture effects split screen and freeze (one at a time), negative and
// black-and-white. The buttons mirror PresenterControl, MaskTool and the engine's effects;
// hiding the toolbar switches all of them off.
class PresenterToolsToolBar : public ToolsToolbar, public WidgetHelper
{
    Q_OBJECT

public:
    PresenterToolsToolBar(QAction* displayAction, ExpandWidget* expander, QWidget* parent);
    ~PresenterToolsToolBar() override;

    // Connects the buttons to the presenter control, the masks and the bus, and builds the
    // options flyouts.
    void setServices(const UiServices& services);

    QAction* action(const char* objectName) const;
    PresenterOptionsFlyout* optionsFlyout() const { return _optionsFlyout; }
    LaserOptionsFlyout* laserFlyout() const { return _laserFlyout; }

    void hideToolButton(QObject* button) override;
    void collapse() override;
    void visibilityToggled(bool on) override;

    // Unchecks spotlight, magnifier and laser except keep.
    void deactivateTools(const QAction* keep);
    void deactivateEffectsTools(const QAction* keep);

private slots:
    void on_actionPresenter_Exit_triggered();
    void on_actionPresenter_Laser_toggled(bool checked);
    void on_actionPresenter_Mask_toggled(bool checked);
    void on_actionPresenter_Magnyfi_toggled(bool checked);
    void on_actionPresenter_Spotlight_toggled(bool checked);
    void on_beginInteraction();
    void on_maskToolEnabledChanged();
    void on_presenterSelectedChange(PresenterControl::PresenterTool& tool);
    void on_actionEffects_Split_Screen_toggled(bool checked);
    void on_actionEffects_Freeze_Image_toggled(bool checked);
    void on_actionEffects_Negative_Image_toggled(bool checked);
    void on_actionEffects_Black_White_Filter_toggled(bool checked);

private:
    void setActiveTab(int tab);
    // Unchecks the nine checkable actions, each through its own handler.
    void uncheckAll();

    UiServices _services;
    QPointer<MaskTool> _maskTool;
    QAction* _options = nullptr;
    QAction* _spotlight = nullptr;
    QAction* _magnify = nullptr;
    QAction* _mask = nullptr;
    QAction* _laser = nullptr;
    QAction* _exit = nullptr;
    QAction* _split = nullptr;
    QAction* _freeze = nullptr;
    QAction* _negative = nullptr;
    QAction* _blackWhite = nullptr;
    PresenterOptionsFlyout* _optionsFlyout = nullptr;
    LaserOptionsFlyout* _laserFlyout = nullptr;
};
