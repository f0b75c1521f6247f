/*
 * Drives the annotation toolbar. Pen, highlighter, text and select are checkable tools kept
 * mutually exclusive by their toggled handlers, and each choice is announced to the engine through
 * EngineClient signals. The shapes and eraser buttons work through hidden show actions and become
 * checkable only while a shape or an eraser mode committed from their flyouts is active. Hiding
 * the toolbar runs an exit path: it asks the engine how many scene objects exist, may prompt,
 * request a tagged snapshot and save it, and only then clears the tools. Each service in
 * UiServices may be null and is tested before use.
 */
#include "ui/annotationtoolstoolbar.h"

#include "core/appsettings.h"
#include "core/engineclient.h"
#include "core/guiclient.h"
#include "core/guiserver.h"
#include "core/savenames.h"
#include "core/settingskeys.h"
#include "engine/undomanager.h"
#include "snapshots/imageio2.h"
#include "snapshots/imagequality.h"
#include "snapshots/medialibrary.h"
#include "snapshots/snapshotmanager.h"
#include "ui/annotexitconfirm.h"
#include "ui/eraseroptionsflyout.h"
#include "ui/highlighteroptionsflyout.h"
#include "ui/penoptionsflyout.h"
#include "ui/textoptionsflyout.h"
#include "ui/uilog.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

// Icon shown on the eraser button when no eraser mode is active; the two below replace it while
// object or path erasing is committed.
const QString AnnotationToolsToolBar::EraserIcon = QStringLiteral(":/themeMetro/icons/annotationTools/eraser.svg");
const QString AnnotationToolsToolBar::EraseObjectIcon = QStringLiteral(":/themeMetro/icons/eraser/object-checked.svg");
const QString AnnotationToolsToolBar::ErasePathIcon = QStringLiteral(":/themeMetro/icons/eraser/point-checked.svg");

namespace {

// Builds a two-state icon: for "pen" the off state uses pen.svg and the checked state uses
// pen-checked.svg.
QIcon toolIcon(const QString& name)
{
    QIcon icon(QStringLiteral(":/themeMetro/icons/annotationTools/%1.svg").arg(name));
    icon.addFile(QStringLiteral(":/themeMetro/icons/annotationTools/%1-checked.svg").arg(name), QSize(), QIcon::Normal, QIcon::On);
    return icon;
}

// Returns the chosen path, or an empty string on cancel. When the name has no suffix, it appends
// the suffix of each format whose "*.suffix" pattern appears in the chosen filter; "notes" saved
// under a filter listing *.png becomes "notes.png".
QString askSaveFileNameWithDialog(QWidget* parent, const QString& folder, const QList<ImageFormat>& formats)
{
    QString selectedFilter;
    QString path = QFileDialog::getSaveFileName(parent, QString(), folder,
        ImageFormat::createFileDialogFilterFor(formats), &selectedFilter);
    // The dialog of some desktops leaves the suffix to the caller: take the chosen filter's.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) {
        for (const ImageFormat& format : formats) {
            if (selectedFilter.contains(QStringLiteral("*.") + format.suffix()))
                path += QLatin1Char('.') + format.suffix();
        }
    }
    return path;
}

QString askOpenImageWithDialog(QWidget* parent, const QString& folder)
{
    return QFileDialog::getOpenFileName(parent, AnnotationToolsToolBar::tr("Select image to open"), folder,
        AnnotationToolsToolBar::tr("Images (*.bmp *.jpg *.png *.gif *.tiff *.tif)"));
}

}  // namespace

// buildActions must run before postSetupUi, which anchors the flyouts to the actions it creates.
// The save and open questions default to the QFileDialog helpers above and are held in members.
AnnotationToolsToolBar::AnnotationToolsToolBar(
    QAction* displayAction, ExpandWidget* expander, QWidget* parent, const UiServices& services)
    : ToolsToolbar(displayAction, expander, parent)
    , WidgetHelper(this)
    , m_services(services)
    , m_askSaveFileName(askSaveFileNameWithDialog)
    , m_askOpenImage(askOpenImageWithDialog)
{
    buildActions();
    postSetupUi();
    applyThemeStyle();
    adjustSize();
}

AnnotationToolsToolBar::~AnnotationToolsToolBar()
{
    // Dropping the pending count and snapshot connections keeps a late reply from reaching a
    // toolbar being destroyed. Only the pen, highlighter and text option flyouts are deleted here.
    disconnect(m_countConnection);
    disconnect(m_snapshotConnection);
    delete m_textOptions;
    delete m_highlighterOptions;
    delete m_penOptions;
}

void AnnotationToolsToolBar::buildActions()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AnnotationToolsToolBar"));
    resize(659, 28);
    setIconSize(QSize(36, 44));
    setWindowTitle(tr("Annotation Tools"));
    // Each action gets its object name, text and tooltip from the arguments. A null icon name
    // leaves it without an icon; the eraser gets its icon later from setEraserIcon.
    const auto make = [this](const char* name, const QString& text, bool checkable, const char* icon) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setText(text);
        action->setToolTip(text);
        action->setCheckable(checkable);
        if (icon)
            action->setIcon(toolIcon(QString::fromLatin1(icon)));
        return action;
    };
    m_actions.pen = make("actionAnnotation_Pen", tr("Pen"), true, "pen");
    m_actions.highlighter = make("actionAnnotation_Highlighter", tr("Highlighter"), true, "highlighter");
    m_actions.useEraser = make("action_useEraser", tr("Eraser"), false, nullptr);
    m_actions.useShapes = make("action_useShapes", tr("Shapes"), false, "shapes");
    m_actions.text = make("actionAnnotation_Text", tr("Text"), true, "text");
    m_actions.image = make("actionAnnotation_Image", tr("Image"), false, "image");
    m_actions.select = make("actionAnnotation_Select", tr("Select"), true, "select");
    m_actions.undo = make("actionAnnotation_Undo", tr("Undo"), false, "undo");
    m_actions.redo = make("actionAnnotation_Redo", tr("Redo"), false, "redo");
    // The three show actions are never added to the toolbar; they are handed to the shapes, eraser
    // and eraser-options flyouts instead.
    m_actions.showShapes = make("action_showShapes", QStringLiteral("ShowShapes"), true, nullptr);
    m_actions.showShapes->setToolTip(QString());
    m_actions.showEraser = make("action_showEraser", QStringLiteral("ShowEraser"), true, nullptr);
    m_actions.showEraser->setToolTip(QString());
    m_actions.showEraserOptions = make("action_showEraserOptions", QStringLiteral("ShowEraserOptions"), true, nullptr);
    for (QAction* action : {m_actions.pen, m_actions.highlighter, m_actions.useEraser, m_actions.useShapes,
             m_actions.text, m_actions.image, m_actions.select, m_actions.undo, m_actions.redo})
        addAction(action);

    using T = AnnotationToolsToolBar;
    connect(m_actions.pen, &QAction::toggled, this, &T::on_actionAnnotation_Pen_toggled);
    connect(m_actions.highlighter, &QAction::toggled, this, &T::on_actionAnnotation_Highlighter_toggled);
    connect(m_actions.select, &QAction::toggled, this, &T::on_actionAnnotation_Select_toggled);
    connect(m_actions.text, &QAction::toggled, this, &T::on_actionAnnotation_Text_toggled);
    connect(m_actions.pen, &QAction::triggered, this, &T::on_actionAnnotation_Pen_triggered);
    connect(m_actions.highlighter, &QAction::triggered, this, &T::on_actionAnnotation_Highlighter_triggered);
    connect(m_actions.image, &QAction::triggered, this, &T::on_actionAnnotation_Image_triggered);
    connect(m_actions.undo, &QAction::triggered, this, &T::on_actionAnnotation_Undo_triggered);
    connect(m_actions.redo, &QAction::triggered, this, &T::on_actionAnnotation_Redo_triggered);
    connect(m_actions.text, &QAction::triggered, this, &T::on_actionAnnotation_Text_triggered);
    connect(m_actions.useShapes, &QAction::triggered, this, &T::on_action_useShapes_triggered);
    connect(m_actions.useEraser, &QAction::triggered, this, &T::on_action_useEraser_triggered);
}

void AnnotationToolsToolBar::postSetupUi()
{
    ToolsToolbar::postSetupUi();
    setEraserIcon(EraserIcon);
    // Puts a separator between the tools and undo/redo.
    insertSeparator(m_actions.undo);

    QSettings* store = settings();
    m_penOptions = new PenOptionsFlyout(m_actions.pen, this, store);
    m_highlighterOptions = new HighlighterOptionsFlyout(m_actions.highlighter, this, store);
    m_textOptions = new TextOptionsFlyout(m_actions.text, this, store);
    m_shapes = new ShapesFlyout(m_actions.useShapes, m_actions.showShapes, this);
    m_eraser = new EraserFlyout(m_actions.useEraser, m_actions.showEraser, this);
    // Both eraser flyouts are anchored to the eraser button; the options one is tied to
    // showEraserOptions, which is checked when path erasing is committed.
    m_eraserOptions = new EraserOptionsFlyout(m_actions.useEraser, m_actions.showEraserOptions, this, store);
    m_shapes->setBus(m_services.bus);
    m_eraser->setBus(m_services.bus);
    connect(m_shapes, &ShapesFlyout::shapeCommiting, this, &AnnotationToolsToolBar::on_shapeCommiting);
    connect(m_eraser, &EraserFlyout::eraserCommiting, this, &AnnotationToolsToolBar::on_eraserCommiting);
    connectServices();
}

void AnnotationToolsToolBar::connectServices()
{
    if (GuiServer* gui = m_services.bus.guiServer) {
        connect(gui, &GuiInterface::beginInteraction, this, &AnnotationToolsToolBar::on_beginInteraction);
        connect(gui, &GuiInterface::activateSelectTool, this, &AnnotationToolsToolBar::on_activateSelectTool);
    }
    if (EngineClient* engine = m_services.bus.engineClient)
        connect(engine, &EngineInterface::noneSelected, this, &AnnotationToolsToolBar::on_engineNoneToolSelected);
    if (PresenterControl* presenter = m_services.presenterControl)
        connect(presenter, &PresenterControl::presenterToolChanged, this, &AnnotationToolsToolBar::on_presenterToolChange);
}

QSettings* AnnotationToolsToolBar::settings() const
{
    // Null when no settings service is given; the readers in this toolbar test it first, while the
    // flyouts receive it as it is.
    return m_services.settings ? m_services.settings->settings() : nullptr;
}

QWidget* AnnotationToolsToolBar::dialogParent() const
{
    return parentWidget() ? parentWidget() : const_cast<AnnotationToolsToolBar*>(this);
}

void AnnotationToolsToolBar::setEraserIcon(const QString& path)
{
    m_eraserIconPath = path;
    m_actions.useEraser->setIcon(QIcon(path));
}

// Tells the engine which tool is checked, in the priority pen, highlighter, select, text, and
// sends noneSelected when none is; it does nothing without an engine client.
void AnnotationToolsToolBar::announceCurrentTool()
{
    EngineClient* engine = m_services.bus.engineClient;
    if (!engine)
        return;
    if (m_actions.pen->isChecked())
        emit engine->penSelected(0);
    else if (m_actions.highlighter->isChecked())
        emit engine->highlighterSelected(0);
    else if (m_actions.select->isChecked())
        emit engine->selectionTools(0);
    else if (m_actions.text->isChecked())
        emit engine->textSelected(0);
    else
        emit engine->noneSelected(0);
}

void AnnotationToolsToolBar::hideFlyouts(const QAction* keep)
{
    // Unchecks every flyout-driving action except keep. The list includes the pen, highlighter and
    // text tools, so hiding flyouts also deselects those tools, and their toggled handlers then
    // send noneSelected.
    for (QAction* action : {m_actions.showShapes, m_actions.showEraser, m_actions.showEraserOptions, m_actions.pen,
             m_actions.highlighter, m_actions.text}) {
        if (action != keep && action->isChecked())
            action->setChecked(false);
    }
}

void AnnotationToolsToolBar::on_actionAnnotation_Pen_toggled(bool checked)
{
    EngineClient* engine = m_services.bus.engineClient;
    // The other tools are unchecked first. Each one that was checked emits noneSelected through
    // its own handler, so penSelected must come after them to be the last thing the engine hears.
    if (checked) {
        m_actions.highlighter->setChecked(false);
        m_actions.text->setChecked(false);
        m_actions.select->setChecked(false);
        deactivateEraser();
        if (engine)
            emit engine->penSelected(0);
        // A shape is drawn in the pen's style, so it is chosen again with the pen.
        if (m_shapes->shape() != ShapesFlyout::NoShape)
            m_shapes->commitShape(m_shapes->shape());
    } else if (engine) {
        emit engine->noneSelected(0);
    }
}

void AnnotationToolsToolBar::on_actionAnnotation_Highlighter_toggled(bool checked)
{
    EngineClient* engine = m_services.bus.engineClient;
    // Same order as the pen handler, with highlighterSelected sent last.
    if (checked) {
        m_actions.pen->setChecked(false);
        m_actions.text->setChecked(false);
        m_actions.select->setChecked(false);
        deactivateEraser();
        if (engine)
            emit engine->highlighterSelected(0);
        if (m_shapes->shape() != ShapesFlyout::NoShape)
            m_shapes->commitShape(m_shapes->shape());
    } else if (engine) {
        emit engine->noneSelected(0);
    }
}

void AnnotationToolsToolBar::on_actionAnnotation_Pen_triggered()
{
    hideFlyouts(m_actions.pen);
}

void AnnotationToolsToolBar::on_actionAnnotation_Highlighter_triggered()
{
    hideFlyouts(m_actions.highlighter);
}

void AnnotationToolsToolBar::on_actionAnnotation_Text_toggled(bool checked)
{
    EngineClient* engine = m_services.bus.engineClient;
    if (checked) {
        // Text first unchecks the other flyout actions, including the pen and highlighter, and
        // then unchecks select.
        hideFlyouts(m_actions.text);
        m_actions.pen->setChecked(false);
        m_actions.highlighter->setChecked(false);
        m_actions.select->setChecked(false);
        deactivateEraser();
        if (engine)
            emit engine->textSelected(0);
    } else if (engine) {
        emit engine->noneSelected(0);
    }
}

void AnnotationToolsToolBar::on_actionAnnotation_Text_triggered()
{
}

void AnnotationToolsToolBar::on_actionAnnotation_Select_toggled(bool checked)
{
    EngineClient* engine = m_services.bus.engineClient;
    if (checked) {
        // Select keeps no flyout open.
        hideFlyouts(nullptr);
        m_actions.pen->setChecked(false);
        m_actions.highlighter->setChecked(false);
        m_actions.text->setChecked(false);
        deactivateEraser();
        if (engine)
            emit engine->selectionTools(0);
    } else if (engine) {
        emit engine->noneSelected(0);
    }
}

void AnnotationToolsToolBar::on_action_useShapes_triggered()
{
    hideFlyouts(m_actions.showShapes);
    // A click while showShapes is already checked leaves shape mode instead of reopening.
    if (m_actions.showShapes->isChecked()) {
        deactivateShapes();
        return;
    }
    deactivateEraser();
    m_actions.showShapes->setChecked(true);
    // In shape mode the click has just unchecked the button: it stays on while the flyout is open.
    if (m_actions.useShapes->isCheckable())
        m_actions.useShapes->setChecked(true);
    else
        m_shapes->selectNoShape();
}

// Leaves shape mode: the button loses its check and its checkability, and showShapes is unchecked.
// When no eraser mode is active, the checked pen or highlighter is announced again so the engine
// is told the plain tool.
void AnnotationToolsToolBar::deactivateShapes()
{
    if (m_actions.useShapes->isCheckable())
        deactivateEraser();
    m_actions.useShapes->setChecked(false);
    m_actions.useShapes->setCheckable(false);
    m_actions.showShapes->setChecked(false);
    if (!m_actions.useEraser->isCheckable()) {
        if (EngineClient* engine = m_services.bus.engineClient) {
            if (m_actions.pen->isChecked())
                emit engine->penSelected(0);
            else if (m_actions.highlighter->isChecked())
                emit engine->highlighterSelected(0);
        }
    }
    m_shapes->selectNoShape();
}

void AnnotationToolsToolBar::on_shapeCommiting(ShapesFlyout::Shape shape)
{
    // A real shape needs a drawing tool, so the pen is checked when neither pen nor highlighter
    // is. NoShape only unchecks showShapes. Committing either way ends eraser mode.
    if (shape != ShapesFlyout::NoShape) {
        if (!m_actions.pen->isChecked() && !m_actions.highlighter->isChecked())
            m_actions.pen->setChecked(true);
        m_actions.useShapes->setCheckable(true);
        m_actions.useShapes->setChecked(true);
    }
    m_actions.showShapes->setChecked(false);
    m_actions.useEraser->setChecked(false);
    m_actions.useEraser->setCheckable(false);
}

void AnnotationToolsToolBar::on_action_useEraser_triggered()
{
    hideFlyouts(m_actions.showEraser);
    // The click ends the eraser when its show action is checked or an eraser mode is active;
    // otherwise it checks showEraser and preselects EraseAll.
    if (m_actions.showEraser->isChecked() || m_actions.useEraser->isCheckable()) {
        deactivateEraser();
        return;
    }
    m_actions.showEraser->setChecked(true);
    m_eraser->selectEraser(EraserFlyout::EraseAll);
}

// Returns to no eraser mode: default icon, both eraser show actions unchecked and EraseAll
// selected. Then the checked tool is announced again, a committed shape is recommitted and any
// waiting snapshot draw is cancelled.
void AnnotationToolsToolBar::deactivateEraser()
{
    setEraserIcon(EraserIcon);
    m_actions.showEraserOptions->setChecked(false);
    m_actions.useEraser->setChecked(false);
    m_actions.useEraser->setCheckable(false);
    m_actions.showEraser->setChecked(false);
    m_eraser->selectEraser(EraserFlyout::EraseAll);
    announceCurrentTool();
    if (m_actions.useShapes->isCheckable())
        m_shapes->recommitShape();
    on_deactivateSnapShot();
}

void AnnotationToolsToolBar::on_eraserCommiting(EraserFlyout::Eraser eraser)
{
    // Object and path erasing become a mode of the eraser button and deselect every drawing tool;
    // path erasing also checks showEraserOptions. EraseAll ends the mode.
    if (eraser == EraserFlyout::EraseObject || eraser == EraserFlyout::ErasePath) {
        m_actions.useEraser->setCheckable(true);
        m_actions.useEraser->setChecked(true);
        m_actions.text->setChecked(false);
        m_actions.select->setChecked(false);
        m_actions.pen->setChecked(false);
        m_actions.highlighter->setChecked(false);
        if (eraser == EraserFlyout::EraseObject) {
            setEraserIcon(EraseObjectIcon);
        } else {
            setEraserIcon(ErasePathIcon);
            m_actions.showEraserOptions->setChecked(true);
        }
    } else if (eraser == EraserFlyout::EraseAll) {
        deactivateEraser();
    }
    m_actions.showEraser->setChecked(false);
}

// Runs for every noneSelected on the engine client, including those this toolbar emits when a tool
// is unchecked. Shape mode survives only while the pen or highlighter is still checked; eraser
// mode is always dropped.
void AnnotationToolsToolBar::on_engineNoneToolSelected(int)
{
    if (!m_actions.pen->isChecked() && !m_actions.highlighter->isChecked()) {
        m_actions.useShapes->setChecked(false);
        m_actions.useShapes->setCheckable(false);
        m_shapes->selectNoShape();
    }
    m_actions.useEraser->setChecked(false);
    m_actions.useEraser->setCheckable(false);
    on_deactivateSnapShot();
}

void AnnotationToolsToolBar::on_actionAnnotation_Image_triggered()
{
    // No image is opened while the SpotLight, Magnify or Laser presenter tool is active.
    if (PresenterControl* presenter = m_services.presenterControl) {
        const int tool = presenter->presenterTool();
        if (tool == PresenterControl::PresenterTool::SpotLight || tool == PresenterControl::PresenterTool::Magnify
            || tool == PresenterControl::PresenterTool::Laser)
            return;
    }
    QString folder;
    // Only the first dialog starts in the snapshots save folder. The flag is set even on cancel,
    // so later dialogs get an empty folder from here.
    if (!m_imageDialogUsed && settings())
        folder = settings()->value(SGroup::Snapshots + QLatin1Char('/') + SKey::SaveToDir).toString();
    const QString path = m_askOpenImage(this, savenames::existingDialogFolder(folder));
    m_imageDialogUsed = true;
    if (path.isEmpty())
        return;
    if (QWidget* window = mainWindow())
        window->activateWindow();
    if (EngineClient* engine = m_services.bus.engineClient)
        emit engine->imageSelected(path, 0);
}

void AnnotationToolsToolBar::on_actionAnnotation_Undo_triggered()
{
    // Undo and redo do nothing without an undo manager.
    if (m_services.undoManager)
        m_services.undoManager->undoCommand(0);
}

void AnnotationToolsToolBar::on_actionAnnotation_Redo_triggered()
{
    if (m_services.undoManager)
        m_services.undoManager->redoCommand(0);
}

void AnnotationToolsToolBar::on_beginInteraction()
{
    // Any interaction unchecks the shapes and eraser show actions.
    m_actions.showShapes->setChecked(false);
    m_actions.showEraser->setChecked(false);
}

void AnnotationToolsToolBar::on_activateSelectTool()
{
    // Checking select runs its toggled handler, which deselects the other tools and announces
    // selection; the cursor is set afterwards.
    m_actions.select->setChecked(true);
    if (GuiClient* gui = m_services.bus.guiClient)
        emit gui->setCustomCursor(CursorTypes(CursorTypes::Select), 0);
}

void AnnotationToolsToolBar::on_presenterToolChange(PresenterControl::PresenterTool& tool)
{
    // Only SpotLight and Magnify hide the flyouts here; Laser leaves them as they are.
    if (tool == PresenterControl::PresenterTool::SpotLight || tool == PresenterControl::PresenterTool::Magnify)
        hideFlyouts(nullptr);
}

void AnnotationToolsToolBar::collapse()
{
    ToolsToolbar::collapse();
    hideFlyouts(nullptr);
}

void AnnotationToolsToolBar::hideToolButton(QObject* button)
{
    // Maps a tool button to its show action and unchecks that action; other buttons are ignored.
    if (button == widgetForAction(m_actions.useShapes))
        m_actions.showShapes->setChecked(false);
    else if (button == widgetForAction(m_actions.useEraser))
        m_actions.showEraser->setChecked(false);
}

void AnnotationToolsToolBar::on_deactivateSnapShot()
{
    // A chosen tool ends a rectangle, free-shape or document draw that is still waiting for its area.
    if (SnapshotManager* snapshots = m_services.snapshotManager)
        snapshots->rejectSnapShot(QUuid());
}

void AnnotationToolsToolBar::visibilityToggled(bool on)
{
    // Cleared on every toggle and set only by exit; the base class is told to hide only when it
    // was set.
    m_exitConfirmed = false;
    if (!on) {
        EngineClient* engine = m_services.bus.engineClient;
        GuiServer* gui = m_services.bus.guiServer;
        if (engine && gui) {
            // A new count request replaces any request still pending.
            disconnect(m_countConnection);
            m_countConnection = connect(gui, &GuiInterface::sceneObjectsCount, this, &AnnotationToolsToolBar::confirmExit);
            // confirmExit clears m_countConnection. If the connection is still set after this
            // emit, no reply came during it, and the exit goes ahead with a count of 0.
            emit engine->getSceneObjectsCount();
            // No engine answered: nothing is known to be lost.
            if (m_countConnection)
                confirmExit(0);
        } else {
            confirmExit(0);
        }
    }
    // When hiding with a non-empty scene and the question answered No, m_exitConfirmed stays
    // false, so true is passed on and the toolbar stays visible; after exit has run, false is
    // passed and it hides.
    ToolsToolbar::visibilityToggled(on || !m_exitConfirmed);
}

void AnnotationToolsToolBar::confirmExit(int sceneObjectsCount)
{
    disconnect(m_countConnection);
    m_countConnection = {};
    QSettings* store = settings();
    // The prompt setting counts as off when missing or when there is no settings store.
    const bool prompt = store && store->value(SGroup::AnnotationOptions + QLatin1Char('/') + SKey::PromptSaveOnExit, false).toBool();
    // A count of 0 or less, or prompting turned off, exits at once without a question.
    if (sceneObjectsCount <= 0 || !prompt) {
        exit();
        return;
    }
    QMessageBox question(QMessageBox::Question, QString(), tr("Are you sure you want to hide toolbar?"),
        QMessageBox::Yes | QMessageBox::No, dialogParent());
    question.setDefaultButton(QMessageBox::NoButton);
    // Any answer but Yes cancels and keeps the toolbar shown.
    if (question.exec() != QMessageBox::Yes)
        return;
    AnnotExitConfirm offer(dialogParent(), store);
    // Not accepting the save offer exits without saving.
    if (offer.exec() != QDialog::Accepted) {
        exit();
        return;
    }
    GuiServer* gui = m_services.bus.guiServer;
    EngineClient* engine = m_services.bus.engineClient;
    // Without the GUI server and engine client the save cannot be requested; the toolbar and
    // annotations stay.
    if (!gui || !engine)
        return;
    disconnect(m_snapshotConnection);
    m_snapshotConnection = connect(gui, &GuiInterface::takeSnapshot, this, &AnnotationToolsToolBar::getSnapshotBeforeExit);
    // The exit now waits for the takeSnapshot reply tagged with this fresh id; the toolbar stays
    // visible until getSnapshotBeforeExit calls exit.
    m_pendingSnapshot = QUuid::createUuid();
    emit engine->getSnapshot(m_pendingSnapshot);
}

void AnnotationToolsToolBar::getSnapshotBeforeExit(QList<QUuid> tags, QImage img)
{
    // Snapshots tagged for other requests, or arriving when none is pending, are ignored. The
    // pending id is cleared before the dialog, so a second reply with the same tag is dropped.
    if (m_pendingSnapshot.isNull() || !tags.contains(m_pendingSnapshot))
        return;
    disconnect(m_snapshotConnection);
    m_snapshotConnection = {};
    m_pendingSnapshot = QUuid();

    QString folder;
    if (QSettings* store = settings())
        folder = store->value(SGroup::AnnotationOptions + QLatin1Char('/') + SKey::SaveToDir).toString();
    const QList<ImageFormat> formats{ImageFormat::Jpg, ImageFormat::Bmp, ImageFormat::Png, ImageFormat::Tiff, ImageFormat::Pdf};
    // Cancelling the save dialog returns without exit, leaving the toolbar and annotations as they
    // are.
    const QString path = m_askSaveFileName(dialogParent(), savenames::existingDialogFolder(folder), formats);
    if (path.isEmpty())
        return;
    // The annotations are erased only once they are safely on disk.
    if (!saveExitPicture(path, img))
        return;
    // The saved file is reported to the media library as an added file.
    if (m_services.mediaLibrary)
        m_services.mediaLibrary->filesAdded(QStringList{path});
    exit();
}

bool AnnotationToolsToolBar::saveExitPicture(const QString& path, const QImage& img)
{
    bool saved = false;
    QString reason;
    // The writer is chosen by the path's suffix. An unknown suffix gives an undefined format and
    // no writer, and a null writer from create is handled the same way.
    const ImageFormat& format = ImageFormat::fromSuffix(QFileInfo(path).suffix(), RuntimeEnum<ImageFormat>::undefined());
    std::unique_ptr<ImageIO2> writer = format.isUndefined() ? nullptr : ImageIO2::create(format, false);
    if (!writer) {
        reason = tr("The file type \"%1\" is not one of JPEG, BMP, PNG, TIFF and PDF.").arg(QFileInfo(path).suffix());
    } else {
        QSettings* store = settings();
        // Quality comes from the snapshots setting; with no store an empty QVariant is passed to
        // imageQualityFromVariant.
        writer->setQuality(imageQualityFromVariant(
            store ? store->value(SGroup::Snapshots + QLatin1Char('/') + SKey::ImageQuality) : QVariant()));
        // The steps short-circuit: if begin fails, no page is added and end is not called, and the
        // writer's error string becomes the reason.
        saved = writer->begin(path) && writer->addPage(img) && writer->end();
        if (!saved)
            reason = writer->errorString();
    }
    if (saved)
        return true;
    // Each failure is both logged and shown to the user with its reason.
    qCWarning(lcUi).noquote() << "Could not save the annotations to" << path << ":" << reason;
    QMessageBox::warning(dialogParent(), QString(),
        tr("Could not save %1.").arg(QDir::toNativeSeparators(path)) + QLatin1Char('\n') + reason);
    return false;
}

void AnnotationToolsToolBar::exit()
{
    // Set first, so a visibilityToggled that led here synchronously passes false to the base class
    // and the toolbar hides.
    m_exitConfirmed = true;
    EngineClient* engine = m_services.bus.engineClient;
    if (engine)
        emit engine->noneSelected(0);
    hideFlyouts(nullptr);
    m_actions.pen->setChecked(false);
    m_actions.highlighter->setChecked(false);
    m_actions.text->setChecked(false);
    m_actions.select->setChecked(false);
    // eraseallSelectedTEST is emitted only after every tool has been released.
    if (engine)
        emit engine->eraseallSelectedTEST(0);
    displayAction()->setChecked(false);
}
