#pragma once

#include "core/objectposition.h"

#include <QColor>
#include <QFont>
#include <QRectF>

#include <memory>

class AnnotTransformGridBox;
class DrawEngineScene;
class ItemInterface;
class ItemMemento;
class SimpleAnnotText;

// The one selected item of the scene (the selection frame's target), the object toolbar shown
// beside it, the in-place text editor, and the edits of existing items: style changes, delete,
// copy and insert. Main thread only.
class SceneSelection
{
public:
    // The object toolbar comes back this long after a drag ends.
    static constexpr int ToolBarAfterDragMs = 30;

    explicit SceneSelection(DrawEngineScene& scene);
    SceneSelection(const SceneSelection&) = delete;
    SceneSelection& operator=(const SceneSelection&) = delete;
    ~SceneSelection();

    AnnotTransformGridBox& frame() const { return *m_gridBox; }
    ItemInterface* selectedItem() const;
    bool hasSelection() const;

    // Indices outside the list are ignored. The object toolbar is hidden, not shown.
    void selectItem(int itemIndex);
    void selectItem(ItemInterface* item);
    // Unless `noCommit`, a pending style change of the selected item is recorded first.
    void deselectItemsHelper(bool noCommit);
    // Null deletes the selected item. The history pair is recorded even for an item not held.
    void deleteItemHelper(ItemInterface* item);
    void hideObjectToolBarIfShown();
    void closeTextEdit();
    // Opens the in-place editor over `text`; the item hides while it is open.
    void beginTextEdit(SimpleAnnotText* text);
    // A text made by the text tool, recorded in the history when its text is committed.
    void beginNewTextEdit(SimpleAnnotText* text);
    // After a view change: the editor follows the edited item.
    void reopenTextEdit();
    void updateText(int idText, const QString& newText);
    bool textEditActive() const { return m_textEditActive; }
    bool objectToolBarShown() const { return m_objectToolBarShown; }
    // Null hides the toolbar.
    void showObjectToolBarHelper(const ItemInterface* item);
    // Records a pending style change of the selected item as one undo pair.
    void commitObjectState();

    // The select tool's press and release, positions in world coordinates.
    void selectPress(const QPointF& worldPos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void selectRelease(const QPointF& worldPos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

    void changeSelectedItemFont(const QFont& newFont);
    void changeSelectedItemColor(const QColor& newColor);
    // `newWidth` in stored units (user size x 5).
    void changeSelectedItempenWidth(double newWidth);
    void changeSelectedItemPenOpacity(double newOpacity);
    void copySelectedObject();
    // Takes ownership of `item`.
    // `needPrepare`: pasted plain text, styled from the current tool settings and sized to its text.
    void insertItemToScene(ItemInterface* item, ObjectPosition position, const QRectF& rc, bool needPrepare = false);

private:
    DrawEngineScene& m_scene;
    std::unique_ptr<AnnotTransformGridBox> m_gridBox;
    bool m_objectToolBarShown = false;
    bool m_textEditActive = false;
    int m_editedTextId = -1;
    int m_createdTextId = -1;
    // The selected item's whole record before its first font change since the last commit.
    std::unique_ptr<ItemMemento> m_stateBeforeFontChange;
};
