/*
 * Builds a tool toolbar of five checkable picture effects and a Close action, and forwards each
 * effect's toggle to the engine client from the bus. Split screen, freeze, negative and
 * black-and-white go through PictureEffects helpers; mirror is emitted directly. Split and freeze
 * are each passed the other's action. Each handler reads its action's checked state rather than
 * its argument. Turning effects off goes through the same handlers, because unchecking a checked
 * action emits toggled.
 */
#include "ui/imageeffectstoolstoolbar.h"

#include "core/engineclient.h"
#include "ui/pictureeffects.h"

#include <QAction>

ImageEffectsToolsToolBar::ImageEffectsToolsToolBar(QAction* displayAction, ExpandWidget* expander, QWidget* parent)
    : ToolsToolbar(displayAction, expander, parent)
    , WidgetHelper(this)
{
    setObjectName(QStringLiteral("ImageEffectsToolsToolBar"));
    setWindowTitle(tr("Image Effects Tools"));
    resize(468, 28);
    setIconSize(QSize(36, 44));
    const QString effects = QStringLiteral("imageEffectTools/");
    // The object names here must match the on_<name>_toggled slots below, because
    // connectSlotsByName binds them by name.
    _split = addToolAction("actionSplit_Screen", tr("Split Screen"), tr("Split Screen"),
        themeIcon(effects + "split", true), true, true);
    _freeze = addToolAction("actionFreeze_Image", tr("Freeze Image"), tr("Freeze Image"),
        themeIcon(effects + "freeze", true), true, true);
    _mirror = addToolAction("actionMirror_Image", tr("Mirror Image"), tr("Mirror Image"),
        themeIcon(effects + "mirror", true), true, true);
    _negative = addToolAction("actionNegative_Image", tr("Negative Image"), tr("Negative Image"),
        themeIcon(effects + "neg", true), true, true);
    _blackWhite = addToolAction("actionBlack_White_Filter", tr("Black/White_Filter"), tr("Black/White Filter"),
        themeIcon(effects + "blackWhite", true), true, true);
    // Close uses a fixed resource icon rather than a theme icon.
    _exit = addToolAction("actionExit", tr("Close"), tr("Close"),
        QIcon(QStringLiteral(":/themeMetro/icons/tools/closeTool.icon-pack")), false, false);
    // This runs after every action exists; the actions must be children of this toolbar to be
    // found.
    QMetaObject::connectSlotsByName(this);
    postSetupUi();
    applyThemeStyle();
    adjustSize();
}

void ImageEffectsToolsToolBar::setServices(const UiServices& services)
{
    _services = services;
    // Nothing is sent before this is called, because every handler looks up the engine client in
    // _services.
    setPresenterControl(services.presenterControl);
}

QAction* ImageEffectsToolsToolBar::action(const char* objectName) const
{
    // Only direct children are searched, so this finds the actions built in the constructor by
    // their object names.
    return findChild<QAction*>(QLatin1String(objectName), Qt::FindDirectChildrenOnly);
}

void ImageEffectsToolsToolBar::visibilityToggled(bool on)
{
    ToolsToolbar::visibilityToggled(on);
    // Runs on both showing and hiding, so the toolbar always starts and ends with every effect
    // off.
    deactivateTools();
}

void ImageEffectsToolsToolBar::deactivateTools()
{
    for (QAction* action : {_split, _freeze, _mirror, _negative, _blackWhite})
        action->setChecked(false);
}

void ImageEffectsToolsToolBar::on_actionSplit_Screen_toggled(bool)
{
    PictureEffects::splitScreenToggled(_split, _freeze, _services.bus.engineClient);
}

void ImageEffectsToolsToolBar::on_actionFreeze_Image_toggled(bool)
{
    PictureEffects::freezeToggled(_freeze, _split, _services.bus.engineClient);
}

void ImageEffectsToolsToolBar::on_actionMirror_Image_toggled(bool)
{
    // Without an engine client the check changes but nothing is sent.
    if (EngineClient* engine = _services.bus.engineClient)
        emit engine->setMirrorScene(_mirror->isChecked());
}

void ImageEffectsToolsToolBar::on_actionNegative_Image_toggled(bool)
{
    PictureEffects::negativeToggled(_negative, _services.bus.engineClient);
}

void ImageEffectsToolsToolBar::on_actionBlack_White_Filter_toggled(bool)
{
    PictureEffects::blackAndWhiteToggled(_blackWhite, _services.bus.engineClient);
}

void ImageEffectsToolsToolBar::on_actionExit_triggered()
{
    // The effects are switched off first; unchecking the display action afterwards then hides the
    // toolbar through its owner.
    deactivateTools();
    displayAction()->setChecked(false);
}
