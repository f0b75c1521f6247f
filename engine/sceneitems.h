#pragma once

#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QVector>

#include <vector>

class ItemInterface;

// The scene's items in z-order, index 0 at the bottom. The store owns them: an item it holds is
// deleted when it is removed or when the store goes.
class SceneItems
{
public:
    // Side of the square around a point within which an item counts as hit.
    static constexpr double HitBoxSize = 40.0;

    SceneItems() = default;
    SceneItems(const SceneItems&) = delete;
    SceneItems& operator=(const SceneItems&) = delete;
    ~SceneItems();

    const std::vector<ItemInterface*>& list() const { return m_items; }
    int count() const { return static_cast<int>(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    ItemInterface* at(int index) const { return m_items[index]; }

    // Puts the item on top; false for null and for an item already held.
    bool append(ItemInterface* item);
    // -1 for null and for an item not held.
    int indexOf(const ItemInterface* item) const;
    // Removes and deletes the item; false when it is not held.
    bool erase(ItemInterface* item);
    void deleteAll();

    // The topmost enabled and visible item within the hit box around `worldPos`, or null.
    ItemInterface* topmostAt(const QPointF& worldPos) const;
    // Appends, bottom up, the visible items whose bounding rectangle holds `worldPos`; true when
    // `out` is empty afterwards.
    bool allAt(const QPointF& worldPos, std::vector<ItemInterface*>& out) const;
    // The index of the highest enabled and visible item below `start` that contains `worldPos`,
    // or -1.
    int nextBelowContaining(const QPointF& worldPos, int start) const;
    // The items, bottom up, whose bounding rectangle meets `area`.
    QVector<ItemInterface*> meeting(const QRectF& area) const;
    QSet<int> ids() const;

    void showEgg(bool show);
    // Each item recomputes its geometry.
    void updateAll();
    void setMirror(bool on, const QSizeF& area);

private:
    std::vector<ItemInterface*> m_items;
};
