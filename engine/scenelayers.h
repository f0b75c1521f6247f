#pragma once

#include <QImage>
#include <QPointF>
#include <QSize>
#include <QTransform>

#include <functional>
#include <memory>
#include <vector>

class ItemInterface;

// The frame-sized images in which the scene caches its items: the items under the selected
// item (below), the selected item or the item being drawn (active), the items over it (above),
// and their composition (annotation). With nothing selected every item is in the above layer.
class SceneLayers
{
public:
    enum Mode { Refresh = 0, SelectionMoved = 1, MergeDeselected = 2, Rebuild = 3, ItemChanged = 4 };

    // What the layers need to know of the scene for one update.
    struct Context
    {
        const std::vector<ItemInterface*>* items = nullptr;
        QTransform worldToFrame;
        bool smooth = true;
        bool selectMode = false;
        // The selection frame's target: none, or its index (-1 when it is not in the list).
        bool hasTarget = false;
        int targetIndex = -1;
    };

    // Called whenever items were painted without antialiasing.
    std::function<void()> onRoughPaint;

    // (Re)creates below, above and annotation at `size` where needed and clears all three. While
    // the size is empty (no view or frame size known yet) there are no images at all, so nothing
    // paints on a null image.
    void resize(const QSize& size);
    QSize size() const { return m_size; }
    bool exists() const { return m_annotation != nullptr; }

    void drawItemsRange(QImage* device, int first, int last, const Context& context);
    void update(int mode, int index, const Context& context);
    void checkCreateActive(const QPointF& drawOffset);
    void deleteActive();
    void clearActive();
    // Composes below, active and above into the annotation image; `drawing` paints the active
    // layer once more over the items above it.
    void compose(bool drawing);

    QImage* below() const { return m_below.get(); }
    QImage* active() const { return m_active.get(); }
    QImage* above() const { return m_above.get(); }
    QImage* annotation() const { return m_annotation.get(); }
    QPointF activePosition() const { return m_activePosition; }

    int selectedIndex = -1;
    int layerIndex = -1;
    int mergedIndex = -1;

private:
    void clearBelow();

    QSize m_size;
    bool m_belowEmpty = true;
    std::unique_ptr<QImage> m_below;
    std::unique_ptr<QImage> m_active;
    std::unique_ptr<QImage> m_above;
    std::unique_ptr<QImage> m_annotation;
    QPointF m_activePosition;
};
