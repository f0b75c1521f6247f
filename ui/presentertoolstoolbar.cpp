/*
 * Builds the presenter toolbar's actions and keeps their checked states in step with the presenter
 * control, the mask tool and the engine's picture effects. The constructor names each action so
 * that connectSlotsByName can wire the matching on_<name>_toggled or _triggered slot. setServices
 * then attaches the services and builds the two flyouts. Checking spotlight, magnifier or laser
 * unchecks the other two and brings the matching options tab forward. Hiding, collapsing or
 * exiting unchecks actions, and each one that was checked fires its own toggled handler, which
 * switches its tool or effect off.
 */
#include "ui/presentertoolstoolbar.h"

#include "core/appsettings.h"
#include "core/engineclient.h"
#include "core/guiserver.h"
#include "ui/laseroptionsflyout.h"
#include "ui/pictureeffects.h"
#include "ui/presenteroptionsflyout.h"
#include "view/masktool.h"

#include <QAction>
#include <QToolButton>

PresenterToolsToolBar::PresenterToolsToolBar(QAction* displayAction, ExpandWidget* expander, QWidget* parent)
    : ToolsToolbar(displayAction, expander, parent)
    , WidgetHelper(this)
{
    setObjectName(QStringLiteral("PresenterToolsToolBar"));
    setWindowTitle(tr("Presenter Tools"));
    resize(558, 28);
    setIconSize(QSize(36, 44));
    const QString presenter = QStringLiteral("presenterTools/");
    const QString effects = QStringLiteral("imageEffectTools/");
    // Object names must match the slot names exactly, since connectSlotsByName finds slots by
    // them; "actionPresenter_Magnyfi" keeps its spelling to match
    // on_actionPresenter_Magnyfi_toggled.
    _options = addToolAction("actionPresenter_Options", tr("Presenter Options"), tr("Options"),
        themeIcon(presenter + "options"), true, false);
    _spotlight = addToolAction("actionPresenter_Spotlight", tr("Spotlight"), tr("Spotlight"),
        themeIcon(presenter + "spot"), true, true);
    _magnify = addToolAction("actionPresenter_Magnyfi", tr("Magnyfier"), tr("Magnify"),
        themeIcon(presenter + "zoom"), true, true);
    _mask = addToolAction("actionPresenter_Mask", tr("Mask"), tr("Mask"), themeIcon(presenter + "mask", true), true,
        true);
    _laser = addToolAction("actionPresenter_Laser", tr("Shapes"), tr("Laser"), themeIcon(presenter + "laser", true),
        true, true);
    _laser->setIconText(tr("Laser"));
    _exit = addToolAction("actionPresenter_Exit", tr("Exit"), tr("Close"),
        QIcon(QStringLiteral(":/themeMetro/icons/tools/closeTool.icon-pack")), false, false);
    _split = addToolAction("actionEffects_Split_Screen", tr("Split Screen"), tr("Split Screen"),
        themeIcon(effects + "split", true), true, true);
    _freeze = addToolAction("actionEffects_Freeze_Image", tr("Freeze Image"), tr("Freeze Image"),
        themeIcon(effects + "freeze", true), true, true);
    _negative = addToolAction("actionEffects_Negative_Image", tr("Negative Image"), tr("Negative Image"),
        themeIcon(effects + "neg", true), true, true);
    _blackWhite = addToolAction("actionEffects_Black_White_Filter", tr("Black/White_Filter"), tr("Black/White Filter"),
        themeIcon(effects + "blackWhite", true), true, true);
    // Runs only after every action exists, because it wires only children present at the call.
    QMetaObject::connectSlotsByName(this);
    postSetupUi();
    // The separator goes before _split, dividing the presenter tools from the picture effects.
    insertSeparator(_split);
    applyThemeStyle();
    adjustSize();
}

PresenterToolsToolBar::~PresenterToolsToolBar()
{
    // Both flyouts are created only in setServices and may still be null here; deleting null does
    // nothing.
    delete _laserFlyout;
    delete _optionsFlyout;
}

// May be called more than once. The flyouts are built once, and repeat connections are avoided by
// Qt::UniqueConnection or, for the mask tool, by the swap below. The options flyout keeps the
// services from its first call.
void PresenterToolsToolBar::setServices(const UiServices& services)
{
    _services = services;
    setPresenterControl(services.presenterControl);
    if (!_optionsFlyout)
        _optionsFlyout = new PresenterOptionsFlyout(services, _options, this);
    // The laser flyout needs the presenter control's laser properties, so it waits for a call that
    // brings a presenter control.
    if (!_laserFlyout && services.presenterControl)
        _laserFlyout = new LaserOptionsFlyout(_laser, this, services.presenterControl->laserProperties(),
            services.settings ? services.settings->settings() : nullptr, services.bus.engineClient);
    if (services.bus.guiServer)
        connect(services.bus.guiServer, &GuiInterface::beginInteraction, this,
            &PresenterToolsToolBar::on_beginInteraction, Qt::UniqueConnection);
    // This connect has no UniqueConnection, so it is made only when the mask tool changes, after
    // the old tool's connections to this toolbar are cut.
    if (services.maskTool != _maskTool) {
        if (_maskTool)
            _maskTool->disconnect(this);
        _maskTool = services.maskTool;
        if (_maskTool)
            connect(_maskTool, &MaskTool::enabledChanged, this, &PresenterToolsToolBar::on_maskToolEnabledChanged);
    }
    if (services.presenterControl)
        connect(services.presenterControl, &PresenterControl::presenterToolChanged, this,
            &PresenterToolsToolBar::on_presenterSelectedChange, Qt::UniqueConnection);
}

// Searches direct children only; for example, action("actionPresenter_Laser") returns _laser, and
// an unknown name returns null.
QAction* PresenterToolsToolBar::action(const char* objectName) const
{
    return findChild<QAction*>(QLatin1String(objectName), Qt::FindDirectChildrenOnly);
}

void PresenterToolsToolBar::setActiveTab(int tab)
{
    // Before setServices there is no flyout, so the request is dropped.
    if (_optionsFlyout)
        _optionsFlyout->setActiveTab(PresenterOptionsFlyout::Tab(tab));
}

void PresenterToolsToolBar::deactivateTools(const QAction* keep)
{
    // keep may be null, and then all three are unchecked. The mask is not in the list, so it can
    // stay on alongside any of them.
    for (QAction* action : {_spotlight, _magnify, _laser}) {
        if (action != keep)
            action->setChecked(false);
    }
}

void PresenterToolsToolBar::deactivateEffectsTools(const QAction*)
{
    // keep is ignored; all four effects are unchecked.
    for (QAction* action : {_freeze, _negative, _split, _blackWhite})
        action->setChecked(false);
}

void PresenterToolsToolBar::uncheckAll()
{
    // Each action that was checked fires its toggled handler, so every tool and effect is switched
    // off, not just its button.
    for (QAction* action : {_spotlight, _magnify, _laser, _freeze, _negative, _split, _blackWhite, _options, _mask})
        action->setChecked(false);
}

void PresenterToolsToolBar::hideToolButton(QObject* button)
{
    ToolsToolbar::hideToolButton(button);
    // Hiding the Options button also unchecks its action, so it is not left checked while out of
    // sight.
    if (button && button == widgetForAction(_options))
        _options->setChecked(false);
}

void PresenterToolsToolBar::collapse()
{
    ToolsToolbar::collapse();
    _options->setChecked(false);
}

void PresenterToolsToolBar::visibilityToggled(bool on)
{
    ToolsToolbar::visibilityToggled(on);
    // This runs on showing as well as hiding, so the toolbar always starts with everything off.
    uncheckAll();
}

void PresenterToolsToolBar::on_actionPresenter_Exit_triggered()
{
    uncheckAll();
    // The display action is optional; when it is given, Exit unchecks it as well.
    if (displayAction())
        displayAction()->setChecked(false);
}

void PresenterToolsToolBar::on_actionPresenter_Spotlight_toggled(bool checked)
{
    if (checked) {
        // The other tools are unchecked first. Their handlers run at once and disable their tools,
        // so no second tool is still on when this one is enabled below.
        deactivateTools(_spotlight);
        setActiveTab(PresenterOptionsFlyout::Spotlight);
    }
    if (_services.presenterControl)
        _services.presenterControl->enableSpotLight(checked);
}

void PresenterToolsToolBar::on_actionPresenter_Magnyfi_toggled(bool checked)
{
    if (checked) {
        deactivateTools(_magnify);
        setActiveTab(PresenterOptionsFlyout::Magnify);
    }
    if (_services.presenterControl)
        _services.presenterControl->enableMagnify(checked);
}

void PresenterToolsToolBar::on_actionPresenter_Laser_toggled(bool checked)
{
    if (checked) {
        deactivateTools(_laser);
        setActiveTab(PresenterOptionsFlyout::Laser);
    }
    if (_services.presenterControl)
        _services.presenterControl->enableLaser(checked);
}

// Turning the mask tool on emits enabledChanged, which comes back to on_maskToolEnabledChanged.
// That handler sets _mask to the state it already has, so no toggled is emitted and the loop
// stops.
void PresenterToolsToolBar::on_actionPresenter_Mask_toggled(bool)
{
    if (_maskTool)
        _maskTool->setEnabled(_mask->isChecked());
    if (_mask->isChecked())
        setActiveTab(PresenterOptionsFlyout::Mask);
}

void PresenterToolsToolBar::on_beginInteraction()
{
    // Any interaction started through the GUI server unchecks Options.
    _options->setChecked(false);
}

void PresenterToolsToolBar::on_maskToolEnabledChanged()
{
    if (_maskTool)
        _mask->setChecked(_maskTool->enabled());
}

// Checking an action that was unchecked runs its toggled handler, which unchecks the rival tools
// and calls the presenter control again. Laser leaves Options as it is; Magnify and SpotLight
// uncheck it. Any other tool unchecks all three.
void PresenterToolsToolBar::on_presenterSelectedChange(PresenterControl::PresenterTool& tool)
{
    switch (int(tool)) {
    case PresenterControl::PresenterTool::Laser:
        _laser->setChecked(true);
        break;
    case PresenterControl::PresenterTool::Magnify:
        _magnify->setChecked(true);
        _options->setChecked(false);
        break;
    case PresenterControl::PresenterTool::SpotLight:
        _spotlight->setChecked(true);
        _options->setChecked(false);
        break;
    default:
        deactivateTools(nullptr);
        break;
    }
}

void PresenterToolsToolBar::on_actionEffects_Split_Screen_toggled(bool)
{
    // The toggled value is not used. PictureEffects receives the actions themselves, plus the
    // other action of the split/freeze pair, and an engine client that is null before setServices.
    PictureEffects::splitScreenToggled(_split, _freeze, _services.bus.engineClient);
}

void PresenterToolsToolBar::on_actionEffects_Freeze_Image_toggled(bool)
{
    PictureEffects::freezeToggled(_freeze, _split, _services.bus.engineClient);
}

void PresenterToolsToolBar::on_actionEffects_Negative_Image_toggled(bool)
{
    PictureEffects::negativeToggled(_negative, _services.bus.engineClient);
}

void PresenterToolsToolBar::on_actionEffects_Black_White_Filter_toggled(bool)
{
    PictureEffects::blackAndWhiteToggled(_blackWhite, _services.bus.engineClient);
}
