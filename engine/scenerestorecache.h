#pragma once

#include <QImage>
#include <QSize>
#include <QTransform>

#include <vector>

class ItemInterface;
class SceneComposition;

// A picture of the lowest items of the scene, kept between history restores so that undo and
// redo repaint only the items above it, not the whole scene. Any other change of the items
// (every history push, a style or frame change of the selected item, mirroring, a view
// transform or frame size change) drops it.
class SceneRestoreCache
{
public:
    // How far below the first changed item the picture stops, so that a run of undos and redos
    // over the newest edits keeps reusing it.
    static constexpr int Margin = 24;

    void invalidate() { m_valid = false; }
    // Rebuilds the layers after a restore in which the items below `firstChanged` kept their
    // order and state.
    void rebuildLayers(SceneComposition& composition, const std::vector<ItemInterface*>& items, int firstChanged,
                       const QTransform& worldToFrame, const QSize& size, bool smooth);

private:
    bool usable(const std::vector<ItemInterface*>& items, int firstChanged, const QTransform& worldToFrame,
                const QSize& size, bool smooth) const;

    bool m_valid = false;
    QImage m_base;
    int m_first = 0;
    std::vector<ItemInterface*> m_items;
    std::vector<int> m_ids;
    QTransform m_worldToFrame;
    QSize m_size;
    bool m_smooth = true;
};
