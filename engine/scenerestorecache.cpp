/*
 * Caches a picture of the lowest items so that undo and redo repaint only the items above it.
 * rebuildLayers checks with usable whether the cached picture still fits the restore, and rebuilds
 * it if not. It then hands the picture and its item count to SceneComposition::rebuildLayersOver.
 * The cache records the item pointers and ids under the picture, and the transform, size and
 * smoothing it was painted with.
 */
#include "engine/scenerestorecache.h"

#include "engine/drawenginescene.h"
#include "engine/iteminterface.h"
#include "engine/scenecomposition.h"
#include "engine/simpleannotpen.h"

#include <algorithm>

bool SceneRestoreCache::usable(const std::vector<ItemInterface*>& items, int firstChanged,
                               const QTransform& worldToFrame, const QSize& size, bool smooth) const
{
    // A restore that changed an item under the picture's top, or any change of view transform,
    // size or smoothing, makes the picture unusable.
    if (!m_valid || firstChanged < m_first || worldToFrame != m_worldToFrame || size != m_size || smooth != m_smooth)
        return false;
    for (int i = 0; i < m_first; ++i) {
        // The pointer and the id are both compared, so a different item at the same address is not
        // taken for the old one.
        if (items[i] != m_items[i] || items[i]->id() != m_ids[i])
            return false;
    }
    return true;
}

void SceneRestoreCache::rebuildLayers(SceneComposition& composition, const std::vector<ItemInterface*>& items,
                                      int firstChanged, const QTransform& worldToFrame, const QSize& size,
                                      bool smooth)
{
    if (size.isEmpty()) {
        m_valid = false;
        composition.rebuildLayers();
        return;
    }
    if (!usable(items, firstChanged, worldToFrame, size, smooth)) {
        // The picture stops Margin items under the first change: with firstChanged 30 it holds
        // items 0 to 5, so later restores from index 6 upward reuse it. With firstChanged 10 it
        // holds no items.
        m_first = std::max(0, firstChanged - Margin);
        m_base = QImage(size, DrawEngineScene::ImageCreateFormat);
        m_base.fill(Qt::transparent);
        composition.paintItems(m_base, 0, m_first - 1);
        m_items.assign(items.begin(), items.begin() + m_first);
        m_ids.clear();
        bool settled = true;
        for (const ItemInterface* item : m_items) {
            m_ids.push_back(item->id());
            const auto* pen = dynamic_cast<const SimpleAnnotPen*>(item);
            settled = settled && !(pen && pen->outlinePending());
        }
        m_worldToFrame = worldToFrame;
        m_size = size;
        m_smooth = smooth;
        // A pen still waiting for its outline will look different once it has it.
        m_valid = settled;
    }
    composition.rebuildLayersOver(m_base, m_first);
}
