/*
 * Holds the scene's items as a vector of owned pointers in z-order and answers hit tests over it.
 * Items enter through append, which rejects null and duplicates. They leave through erase or
 * deleteAll, and both delete them, so a pointer passed to erase must not be used afterwards. The
 * hit tests walk the vector in different directions: topmostAt from the top down,
 * nextBelowContaining downward from an index, and allAt and meeting bottom up.
 */
#include "engine/sceneitems.h"

#include "engine/iteminterface.h"

#include <algorithm>

SceneItems::~SceneItems()
{
    deleteAll();
}

bool SceneItems::append(ItemInterface* item)
{
    // Rejecting an item already held keeps each pointer in the vector once, so deleteAll and the
    // destructor delete it once.
    if (!item || indexOf(item) != -1)
        return false;
    m_items.push_back(item);
    return true;
}

int SceneItems::indexOf(const ItemInterface* item) const
{
    if (!item)
        return -1;
    const auto it = std::find(m_items.begin(), m_items.end(), item);
    // The iterator's distance from the start is the z-index, for example 0 for the bottom item.
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

bool SceneItems::erase(ItemInterface* item)
{
    const int index = indexOf(item);
    if (index == -1)
        return false;
    // The pointer leaves the vector before it is deleted, so no deleted pointer stays in it.
    m_items.erase(m_items.begin() + index);
    delete item;
    return true;
}

void SceneItems::deleteAll()
{
    for (ItemInterface* item : m_items)
        delete item;
    m_items.clear();
}

ItemInterface* SceneItems::topmostAt(const QPointF& worldPos) const
{
    // Reverse iteration tests the top item first, so the first match is the one drawn over the
    // others.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        ItemInterface* item = *it;
        if (item && item->isVisible() && item->isEnabled() && item->intersectionApprox(worldPos, HitBoxSize))
            return item;
    }
    return nullptr;
}

bool SceneItems::allAt(const QPointF& worldPos, std::vector<ItemInterface*>& out) const
{
    for (ItemInterface* item : m_items) {
        if (item && item->isVisible() && item->boundingRect().contains(worldPos))
            out.push_back(item);
    }
    // `out` is not cleared first, so entries already in it also make the result false.
    return out.empty();
}

int SceneItems::nextBelowContaining(const QPointF& worldPos, int start) const
{
    // `start` itself is excluded; passing count() searches from the top item down.
    for (int i = start - 1; i >= 0; --i) {
        ItemInterface* item = m_items[i];
        if (item->isVisible() && item->isEnabled() && item->contains(worldPos))
            return i;
    }
    return -1;
}

QVector<ItemInterface*> SceneItems::meeting(const QRectF& area) const
{
    QVector<ItemInterface*> found;
    for (ItemInterface* item : m_items) {
        if (item->boundingRect().intersects(area))
            found.append(item);
    }
    return found;
}

QSet<int> SceneItems::ids() const
{
    QSet<int> ids;
    for (const ItemInterface* item : m_items)
        ids.insert(item->id());
    return ids;
}

void SceneItems::showEgg(bool show)
{
    for (ItemInterface* item : m_items)
        item->showEgg(show);
}

void SceneItems::updateAll()
{
    for (ItemInterface* item : m_items)
        item->update(QRectF());
}

void SceneItems::setMirror(bool on, const QSizeF& area)
{
    for (ItemInterface* item : m_items)
        item->setMirror(on, area);
}
