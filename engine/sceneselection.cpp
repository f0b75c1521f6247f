/*
 * Handles selecting, editing, deleting and inserting scene items for DrawEngineScene, working on
 * the scene's item store, layer composition and history. The grid box holds the selected item.
 * Selecting sets the layers' selectedIndex and then refreshes the layer caches; deselecting
 * commits pending state and merges the item back into the lower layer. Each edit is pushed to
 * history as a pair through pushStateHelper: by their flags, the SkipOnRedo entry serves undo and
 * the SkipOnUndo entry serves redo. Text is edited in an outside editor driven by signals, and
 * m_textEditActive, m_editedTextId and m_createdTextId track it between beginTextEdit and
 * updateText.
 */
#include "engine/sceneselection.h"

#include "camera/transformmanager.h"
#include "engine/annottransformgridbox.h"
#include "engine/drawenginescene.h"
#include "engine/itemmemento.h"
#include "engine/scenecomposition.h"
#include "engine/sceneitems.h"
#include "engine/sceneviewgeometry.h"
#include "engine/simpleannotimage.h"
#include "engine/simpleannottext.h"

#include <QWidget>

#include <QTimer>

namespace {
// Gives the item a style value through `apply` unless `current` already answers it.
template <typename Value, typename Current, typename Apply>
bool applyIfChanged(ItemInterface* item, const Value& value, Current current, Apply apply)
{
    // `current` is a member function pointer called on the item. When the item already returns the
    // value, nothing is applied and the caller schedules no repaint.
    if (!item || (item->*current)() == value)
        return false;
    apply(*item);
    return true;
}
}  // namespace

SceneSelection::SceneSelection(DrawEngineScene& scene)
    : m_scene(scene)
    , m_gridBox(std::make_unique<AnnotTransformGridBox>(&scene))
{
}

SceneSelection::~SceneSelection() = default;

ItemInterface* SceneSelection::selectedItem() const
{
    return m_gridBox->target();
}

bool SceneSelection::hasSelection() const
{
    return m_gridBox->hasTarget();
}

void SceneSelection::selectItem(int itemIndex)
{
    SceneItems& items = *m_scene.m_items;
    if (itemIndex < 0 || itemIndex >= items.count())
        return;
    hideObjectToolBarIfShown();
    // selectedIndex must be set before the SelectionMoved update, which reads it to decide which
    // items go into the below and above images.
    m_scene.m_composition->layers().selectedIndex = itemIndex;
    m_gridBox->setTargetItem(items.at(itemIndex));
    m_scene.m_composition->updateLayerCaches(SceneLayers::SelectionMoved);
}

void SceneSelection::selectItem(ItemInterface* item)
{
    // An item not held gives index -1, which the range check ignores.
    selectItem(m_scene.m_items->indexOf(item));
}

void SceneSelection::deselectItemsHelper(bool noCommit)
{
    if (!noCommit)
        m_scene.commitObjectState();
    hideObjectToolBarIfShown();
    closeTextEdit();
    const bool hadTarget = m_gridBox->hasTarget();
    m_gridBox->setTargetItem(nullptr);
    // The merge and repaint are skipped when nothing was selected, so deselecting twice costs
    // nothing.
    if (!hadTarget)
        return;
    m_gridBox->setDefaultCursor();
    m_scene.m_composition->updateLayerCaches(SceneLayers::MergeDeselected);
    m_scene.m_composition->scheduleUpdate();
}

void SceneSelection::deleteItemHelper(ItemInterface* item)
{
    if (!item) {
        item = m_gridBox->target();
        // The selected item is committed and deselected first, so a pending style change is
        // recorded before its removal.
        deselectItemsHelper(false);
        if (!item)
            return;
    }
    // The add entry keeps the item's memento so that undo can bring the item back; the remove
    // entry lets redo delete it again.
    m_scene.pushStateHelper(SceneAction::ActionAdd, item, item->getMemento(), SceneAction::SkipOnRedo, {});
    m_scene.pushStateHelper(SceneAction::ActionRemove, item, nullptr, SceneAction::SkipOnUndo, {});
    // The grid box lets go of the item before erase deletes it, so it never holds a deleted
    // pointer.
    if (m_scene.m_items->indexOf(item) != -1) {
        if (m_gridBox->target() == item)
            m_gridBox->setTargetItem(nullptr);
        m_scene.m_items->erase(item);
    }
    // The caches are dropped because the removed item may sit anywhere in the z-order.
    m_scene.m_composition->invalidateAllCache();
}

void SceneSelection::hideObjectToolBarIfShown()
{
    if (m_objectToolBarShown)
        emit m_scene.hideObjectToolBar();
    m_objectToolBarShown = false;
}

void SceneSelection::showObjectToolBarHelper(const ItemInterface* item)
{
    if (!item) {
        hideObjectToolBarIfShown();
        return;
    }
    // For the selected item, the grid box's rectangle is used in place of the item's own.
    QRectF bounds = item == m_gridBox->target() ? m_gridBox->boundingRect() : item->boundingRect();
    bounds = m_scene.viewToAnnotationTransform().adjoint().mapRect(bounds);
    AnnotationTextProperties props;
    props.color = item->defaultColor();
    props.opacity = item->defaultOpacity();
    // The item's size is divided by PenWidthMultipayer and truncated toward zero for the toolbar's
    // size field.
    props.size = int(item->defaultSize() / DrawEngineScene::PenWidthMultipayer);
    props.font = item->fontItem().toString();
    emit m_scene.showObjectToolBar(bounds, props, item->typeOpt());
    m_objectToolBarShown = true;
}

void SceneSelection::commitObjectState()
{
    ItemInterface* item = m_gridBox->target();
    // Moving the snapshot out clears it on every call, including the early returns below, so a
    // stale font snapshot never reaches a later commit.
    const std::unique_ptr<ItemMemento> beforeFontChange = std::move(m_stateBeforeFontChange);
    if (!item || !m_gridBox->wasStateChanged())
        return;
    ItemMemento after(*item->getMemento());
    // The whole-record path is taken only when the snapshot is of this item and its text frame
    // path differs from the current one.
    if (beforeFontChange && beforeFontChange->id == after.id && beforeFontChange->textFramePath != after.textFramePath) {
        // The new font grew the text's frame: the whole record goes back and forth, so that one
        // undo restores the frame with the font.
        ItemMemento before(*beforeFontChange);
        // The font snapshot is merged with the grid box's state from before the change, so the
        // undo state covers both.
        before.mergeWithState(m_gridBox->stateBeforeChange());
        before.mergeMode = ItemMemento::MergeWhole;
        after.mergeMode = ItemMemento::MergeWhole;
        m_scene.pushStateHelper(SceneAction::ActionChange, item, &before, SceneAction::SkipOnRedo, {});
    } else {
        // Without a frame change, only the style part of the new state is merged on redo.
        after.mergeMode = ItemMemento::MergeStyle;
        m_scene.pushStateHelper(SceneAction::ActionChange, item, m_gridBox->stateBeforeChange(),
                                SceneAction::SkipOnRedo, {});
    }
    m_scene.pushStateHelper(SceneAction::ActionChange, item, &after, SceneAction::SkipOnUndo, {});
    // The grid box saves the current state again so that the next commit compares against this
    // one.
    m_gridBox->resaveObjectState();
}

void SceneSelection::selectPress(const QPointF& worldPos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // A press inside the selection frame goes to the grid box, for example to drag or resize, and
    // never changes the selection.
    if (m_gridBox->hasTarget() && m_gridBox->boundingRect().contains(worldPos)) {
        // A font change that grew a text's frame is recorded before the frame is dragged.
        if (m_stateBeforeFontChange)
            commitObjectState();
        m_gridBox->mousePress(worldPos, buttons, modifiers);
        return;
    }
    // topmostAt skips hidden and disabled items, so a press on one of them counts as a press on
    // empty space.
    ItemInterface* hit = m_scene.m_items->topmostAt(worldPos);
    if (!hit) {
        deselectItemsHelper(false);
    } else if (hit != m_gridBox->target()) {
        // The old item is committed and deselected before the new one is selected; a press on the
        // item already selected falls through to the toolbar update alone.
        deselectItemsHelper(false);
        selectItem(hit);
        if (m_gridBox->hasTarget())
            m_gridBox->mousePress(worldPos, buttons, modifiers);
    }
    showObjectToolBarHelper(m_gridBox->target());
}

void SceneSelection::selectRelease(const QPointF& worldPos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    ItemInterface* item = m_gridBox->target();
    // A change is recorded only when the item actually moved and the grid box kept a state from
    // before the transform.
    if (item && m_gridBox->wasMoved() && m_gridBox->stateBeforeTransform()) {
        m_scene.pushStateHelper(SceneAction::ActionChange, item, m_gridBox->stateBeforeTransform(),
                                SceneAction::SkipOnRedo, {});
        ItemMemento after(*item->getMemento());
        // Redo merges only the geometry, so a move does not overwrite the item's style.
        after.mergeMode = ItemMemento::MergeGeometry;
        m_scene.pushStateHelper(SceneAction::ActionChange, item, &after, SceneAction::SkipOnUndo, {});
    }
    m_gridBox->mouseRelease(worldPos, buttons, modifiers);
    // The toolbar reappears after ToolBarAfterDragMs. The timer is tied to the scene, and the
    // selection is read when it fires, not at release.
    QTimer::singleShot(ToolBarAfterDragMs, &m_scene, [this]() { showObjectToolBarHelper(m_gridBox->target()); });
}

void SceneSelection::closeTextEdit()
{
    if (!m_textEditActive)
        return;
    // Any edited text is closed with the editor's text discarded through the `true` flag passed to
    // hideEditText.
    emit m_scene.hideEditText(m_editedTextId, true);
    m_editedTextId = -1;
    m_textEditActive = false;
}

void SceneSelection::beginTextEdit(SimpleAnnotText* text)
{
    if (!text)
        return;
    QRectF r = text->boundingRect();
    // The rectangle is widened by half the text's metric width.
    r.setWidth(r.width() + text->metricWidth() / 2);
    // World -> view pixels -> logical widget pixels; the editor's font is sized in the latter.
    r = m_scene.viewToAnnotationTransform().inverted().mapRect(r);
    // Without a view, the ratio 1 leaves the rectangle in view pixels. With a ratio of 2, a
    // 200-pixel-wide rectangle becomes 100 logical pixels, and the font scale is halved.
    const double ratio = m_scene.m_view ? m_scene.m_view->devicePixelRatioF() : 1.0;
    r = QTransform::fromScale(1 / ratio, 1 / ratio).mapRect(r);
    const double scale = text->fontScaleFactor() / ratio;
    emit m_scene.showEditText(text->id(), r, scale, text->annotProperties(), text->text());
    m_textEditActive = true;
    m_editedTextId = text->id();
    // Edit mode is set before rebuildLayers so that the layers are painted with the text in that
    // mode.
    text->setEditMode(true);
    m_scene.m_composition->rebuildLayers();
}

void SceneSelection::beginNewTextEdit(SimpleAnnotText* text)
{
    if (!text)
        return;
    // The id marks the text as new, so updateText records its creation rather than a text change.
    m_createdTextId = text->id();
    beginTextEdit(text);
}

void SceneSelection::reopenTextEdit()
{
    if (!m_textEditActive)
        return;
    // The text is found again by id. If no item has that id, nothing is reopened and the edit
    // stays marked active.
    for (ItemInterface* item : m_scene.m_items->list()) {
        if (item->id() == m_editedTextId) {
            beginTextEdit(dynamic_cast<SimpleAnnotText*>(item));
            return;
        }
    }
}

void SceneSelection::updateText(int idText, const QString& newText)
{
    SimpleAnnotText* text = nullptr;
    // Id 0 is treated as no text. With duplicate ids, the last matching text item in the list is
    // used.
    if (idText != 0) {
        for (ItemInterface* item : m_scene.m_items->list())
            if (item->id() == idText && item->typeItem() == ItemInterface::TextKind)
                text = dynamic_cast<SimpleAnnotText*>(item);
    }
    if (!text)
        return;
    text->setEditMode(false);
    if (!newText.isEmpty()) {
        // A new text enters history only now, once it has content.
        if (m_createdTextId != 0 && m_createdTextId == text->id()) {
            text->setText(newText);
            // The ids of the other items go with the undo entry only when there are other items.
            QSet<int> others = m_scene.itemsListId();
            others.remove(text->id());
            if (!others.isEmpty())
                m_scene.pushStateHelper(SceneAction::ActionAdd, text, nullptr, SceneAction::SkipOnRedo, others);
            m_scene.pushStateHelper(SceneAction::ActionAdd, text, nullptr, SceneAction::SkipOnUndo, {});
            m_createdTextId = -1;
        } else if (text->text() != newText) {
            const ItemMemento before(*text->getMemento());
            m_scene.pushStateHelper(SceneAction::ActionChange, text, &before, SceneAction::SkipOnRedo, {});
            text->setText(newText);
            const ItemMemento after(*text->getMemento());
            m_scene.pushStateHelper(SceneAction::ActionChange, text, &after, SceneAction::SkipOnUndo, {});
        }
    } else {
        // A text that had content is recorded as removed so that undo restores it; one that never
        // had any is dropped without history.
        if (!text->text().isEmpty()) {
            m_scene.pushStateHelper(SceneAction::ActionAdd, text, text->getMemento(), SceneAction::SkipOnRedo, {});
            m_scene.pushStateHelper(SceneAction::ActionRemove, text, nullptr, SceneAction::SkipOnUndo, {});
        }
        if (m_gridBox->target() == text)
            m_gridBox->setTargetItem(nullptr);
        if (m_createdTextId == text->id())
            m_createdTextId = -1;
        // erase deletes the text, so `text` is not used after this line.
        m_scene.m_items->erase(text);
    }
    m_editedTextId = -1;
    m_textEditActive = false;
    m_scene.m_composition->rebuildLayers();
}

// ---- Edits of the selected item ------------------------------------------------------------

void SceneSelection::changeSelectedItemFont(const QFont& newFont)
{
    if (ItemInterface* item = selectedItem()) {
        // The snapshot is taken only at the first font change of an item, so a run of changes
        // keeps the state from before the first; selecting another item replaces it.
        if (!m_stateBeforeFontChange || m_stateBeforeFontChange->id != item->id())
            m_stateBeforeFontChange = std::make_unique<ItemMemento>(*item->getMemento());
        item->setFontItem(newFont);
        // The minimum frame is refreshed because the new font can change the text's size.
        m_gridBox->refreshMinBoundingRect();
        showObjectToolBarHelper(item);
        m_scene.m_composition->scheduleUpdate();
    }
}

void SceneSelection::changeSelectedItemColor(const QColor& newColor)
{
    // The colour is applied only when it differs from the item's current default colour.
    if (applyIfChanged(selectedItem(), newColor, &ItemInterface::defaultColor,
                       [&](ItemInterface& item) { item.setDefaultColor(newColor); }))
        m_scene.m_composition->scheduleUpdate();
}

void SceneSelection::changeSelectedItempenWidth(double newWidth)
{
    // The width is compared as a double but applied after truncation to int.
    if (applyIfChanged(selectedItem(), newWidth, &ItemInterface::defaultSize,
                       [&](ItemInterface& item) { item.setDefaultSize(static_cast<int>(newWidth)); }))
        m_scene.m_composition->scheduleUpdate();
}

void SceneSelection::changeSelectedItemPenOpacity(double newOpacity)
{
    if (applyIfChanged(selectedItem(), newOpacity, &ItemInterface::defaultOpacity,
                       [&](ItemInterface& item) { item.setDefaultOpacity(newOpacity); }))
        m_scene.m_composition->scheduleUpdate();
}

void SceneSelection::copySelectedObject()
{
    if (ItemInterface* item = selectedItem())
        emit m_scene.copyObjectToClipboard(item);
}

void SceneSelection::insertItemToScene(ItemInterface* item, ObjectPosition position, const QRectF& rc, bool needPrepare)
{
    if (!item)
        return;
    // The scene is set first, since the preparation and placement below use the scene's
    // transforms.
    item->setScene(&m_scene);
    if (needPrepare) {
        if (auto* text = dynamic_cast<SimpleAnnotText*>(item)) {
            QFont font = text->fontItem();
            QColor color = text->textColor();
            qreal opacity = 100.0;
            // Listeners may replace the font, colour and opacity through these references; opacity
            // is 100 when no listener sets it.
            emit m_scene.getActualFont(font);
            emit m_scene.getActualTextColor(color);
            emit m_scene.getActualTextOpacity(opacity);
            text->setFontItem(font);
            text->setTextColor(color);
            text->setDefaultOpacity(opacity);
            text->setInitSceneTransform(m_scene.logicalPixelToAnnotationScale());
            text->flashBoundingRect();
            text->recalcPath();
        }
    }
    // Only these two positions move the item; any other position keeps the position the item
    // already has.
    if (position == ObjectPosition::DropPoint || position == ObjectPosition::ViewCenter) {
        const bool atDropPoint = position == ObjectPosition::DropPoint;
        // The offset that moves the item's centre onto the view's centre.
        const auto toViewCentre = [this, item]() {
            const QSize viewSize = m_scene.m_geometry->viewSize();
            const QPointF viewCentre(viewSize.width() / 2, viewSize.height() / 2);
            return m_scene.viewToAnnotationTransform().map(viewCentre) - item->boundingRect().center();
        };
        // A drop point is given in view coordinates and mapped into the annotation's coordinates.
        const QPointF at = atDropPoint ? m_scene.viewToAnnotationTransform().map(rc.topLeft()) : toViewCentre();
        item->setPos(at);
        // A copy keeps the size and turn of its original (a pure scale, or a shear); anything
        // else, a new picture or a rotated one, is fitted to the view from its anchor.
        auto* picture = dynamic_cast<SimpleAnnotImage*>(item);
        const QTransform::TransformationType kind = item->getTransformItem().type();
        // A picture with no transform or only a translation is refitted as well, since its type is
        // neither TxScale nor TxShear.
        if (picture && kind != QTransform::TxScale && kind != QTransform::TxShear) {
            picture->beginDrawByMouse(at);
            picture->setViewSize(m_scene.viewSize(), atDropPoint ? rc.topLeft() : QPointF());
            // The refit can change the picture's size, so a picture placed at the view centre is
            // centred again.
            picture->endDrawByMouse(at);
            if (!atDropPoint)
                item->setPos(toViewCentre());
        }
    }
    // The first add entry is pushed before the item joins the scene and the second after it, so
    // the pair brackets the insertion.
    m_scene.pushStateHelper(SceneAction::ActionAdd, item, nullptr, SceneAction::SkipOnRedo, {});
    m_scene.addItem(item);
    m_scene.pushStateHelper(SceneAction::ActionAdd, item, nullptr, SceneAction::SkipOnUndo, {});
    // The select tool is activated before the item is selected, so the new item ends up selected
    // with its frame shown.
    emit m_scene.activateSelectTool();
    selectItem(item);
    m_scene.m_composition->scheduleUpdate();
}
