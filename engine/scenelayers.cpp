/*
 * Keeps frame-sized images of the scene's items so that moving or editing the selected item
 * repaints only part of the scene. resize creates or clears the below, above and annotation
 * images, and checkCreateActive creates the active image when it is first needed. update redraws
 * ranges of items into below or above according to a mode; selectedIndex, layerIndex and
 * mergedIndex record which items each image already holds. compose then stacks the layers into the
 * annotation image, and drawItemsRange does all painting of items and keeps m_belowEmpty current
 * for compose's fast path.
 */
#include "engine/scenelayers.h"

#include "engine/drawenginescene.h"
#include "engine/iteminterface.h"

#include <QPainter>

#include <algorithm>

namespace {
void clearImage(QImage* image)
{
    if (image)
        image->fill(Qt::transparent);
}

// An image of the right size is reused and only cleared; a new size replaces it, and an empty size
// leaves no image at all.
void ensureImage(std::unique_ptr<QImage>& image, const QSize& size)
{
    if (size.isEmpty()) {
        image.reset();
        return;
    }
    if (!image || image->size() != size)
        image = std::make_unique<QImage>(size, DrawEngineScene::ImageCreateFormat);
    image->fill(Qt::transparent);
}
}  // namespace

void SceneLayers::clearBelow()
{
    clearImage(m_below.get());
    m_belowEmpty = true;
}

void SceneLayers::resize(const QSize& size)
{
    m_size = size;
    m_belowEmpty = true;
    ensureImage(m_below, size);
    ensureImage(m_above, size);
    ensureImage(m_annotation, size);
    // The active image is dropped only for an empty size; otherwise checkCreateActive replaces it
    // when its size no longer matches.
    if (size.isEmpty())
        m_active.reset();
}

void SceneLayers::drawItemsRange(QImage* device, int first, int last, const Context& context)
{
    // A range of -1 to -1 means no items. Other out-of-range ends are clamped below: first -1 and
    // last 5 with three items paint items 0 to 2.
    if (!device || !context.items || first > last || (first == -1 && last == -1))
        return;
    const std::vector<ItemInterface*>& items = *context.items;
    last = std::min(last, static_cast<int>(items.size()) - 1);
    first = std::max(first, 0);
    if (first > last)
        return;
    // Marking below as non-empty stops compose from taking its copy-only path once any item has
    // been painted into it.
    if (device == m_below.get())
        m_belowEmpty = false;
    {
        // The painter is scoped so that painting ends before onRoughPaint runs.
        QPainter painter(device);
        if (context.smooth)
            painter.setRenderHints(DrawEngineScene::RenderHintsForPainter);
        for (int i = first; i <= last; ++i) {
            if (items[i])
                items[i]->draw(&painter, context.worldToFrame);
        }
    }
    if (!context.smooth && onRoughPaint)
        onRoughPaint();
}

void SceneLayers::update(int mode, int index, const Context& context)
{
    const int n = context.items ? static_cast<int>(context.items->size()) : 0;
    switch (mode) {
    case SelectionMoved: {
        const int s = selectedIndex;
        if (s == -1)
            break;
        // With no earlier layer, or an earlier layer above the new one, both images are rebuilt
        // from scratch: below gets 0 to s-1 and above gets s+1 to n-1.
        if (layerIndex == -1 || layerIndex > s) {
            clearBelow();
            drawItemsRange(m_below.get(), 0, s - 1, context);
            clearImage(m_above.get());
            drawItemsRange(m_above.get(), s + 1, n - 1, context);
        } else if (layerIndex < s) {
            // Below already holds the items up to layerIndex-1, plus layerIndex itself if it was
            // merged, so only the gap is added. For example, layerIndex 2, merged, and s 5 draw
            // items 3 and 4; unmerged, they draw 2 to 4.
            const int from = mergedIndex == layerIndex ? layerIndex + 1 : layerIndex;
            drawItemsRange(m_below.get(), from, s - 1, context);
            mergedIndex = -1;
            clearImage(m_above.get());
            drawItemsRange(m_above.get(), s + 1, n - 1, context);
        } else {
            // Reselecting the same index rebuilds below without the item, since a merge may have
            // painted it there; above is left as it is.
            clearBelow();
            drawItemsRange(m_below.get(), 0, layerIndex - 1, context);
            mergedIndex = -1;
        }
        layerIndex = s;
        break;
    }
    case MergeDeselected:
        // The merge happens once per selection: the deselected item moves from the active image
        // into below, and mergedIndex records that below now includes it.
        if (layerIndex != -1 && layerIndex != mergedIndex && m_active) {
            clearImage(m_active.get());
            drawItemsRange(m_below.get(), layerIndex, layerIndex, context);
            mergedIndex = layerIndex;
        }
        break;
    case Rebuild:
        clearBelow();
        clearImage(m_above.get());
        // The target itself is drawn into neither image, and its active image is cleared. An index
        // outside the list leaves both images empty.
        if (context.hasTarget) {
            const int i = context.targetIndex;
            if (i >= 0 && i < n) {
                clearImage(m_active.get());
                drawItemsRange(m_below.get(), 0, i - 1, context);
                drawItemsRange(m_above.get(), i + 1, n - 1, context);
            }
        } else {
            selectedIndex = layerIndex = mergedIndex = -1;
            drawItemsRange(m_above.get(), 0, n - 1, context);
        }
        break;
    case ItemChanged:
        if (index >= 0 && index < n) {
            // With nothing selected, layerIndex is -1, so any change redraws above from item 0. A
            // change at or under the layer redraws below up to and including layerIndex.
            if (layerIndex < index) {
                clearImage(m_above.get());
                drawItemsRange(m_above.get(), layerIndex + 1, n - 1, context);
            } else {
                clearBelow();
                drawItemsRange(m_below.get(), 0, layerIndex, context);
            }
        }
        break;
    default:
        break;
    }
}

void SceneLayers::checkCreateActive(const QPointF& drawOffset)
{
    if (m_size.isEmpty()) {
        m_active.reset();
        return;
    }
    // The offset is taken only when the image is created, so a later call with another offset
    // keeps the old position.
    if (m_active && m_active->size() == m_size)
        return;
    m_active = std::make_unique<QImage>(m_size, DrawEngineScene::ImageCreateFormat);
    m_active->fill(Qt::transparent);
    m_activePosition = -drawOffset;
}

void SceneLayers::deleteActive()
{
    m_active.reset();
}

void SceneLayers::clearActive()
{
    clearImage(m_active.get());
}

void SceneLayers::compose(bool drawing)
{
    if (!m_annotation)
        return;
    QPainter painter(m_annotation.get());
    painter.setRenderHints(DrawEngineScene::RenderHintsForPainter);
    // Source mode replaces every pixel of the annotation, transparent ones included, so no earlier
    // clear is needed.
    if (m_belowEmpty && !m_active && m_above) {
        // Nothing selected or being drawn: the picture is the above layer as it is. A plain copy
        // costs the same however many items the layer holds.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(0, 0), *m_above);
        return;
    }
    // The annotation is cleared first so that areas uncovered since the last compose do not keep
    // old pixels.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(m_annotation->rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (m_below && !m_belowEmpty)
        painter.drawImage(QPointF(0, 0), *m_below);
    if (m_active)
        painter.drawImage(m_activePosition, *m_active);
    if (m_above)
        painter.drawImage(QPointF(0, 0), *m_above);
    if (drawing && m_active) {
        // SourceAtop keeps the destination's alpha, so this second pass only paints over pixels
        // that are already covered and adds no new coverage.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.drawImage(m_activePosition, *m_active);
    }
}
