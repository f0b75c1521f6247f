#pragma once

#include "engine/scenelayers.h"
#include "engine/scenerestorecache.h"

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QTimer>

#include <memory>

class Debounce;
class DrawEngineScene;
class QPainter;

// The scene's layer caches and the composition of every frame: background, mask, main camera,
// inset under or over the annotations, annotations, presenter tools, mask again, time stamp.
// Changes are coalesced: each one schedules a composition 5 ms later, and while nothing else
// happens the frame is composed again every 40 ms. Main thread only.
class SceneComposition
{
public:
    explicit SceneComposition(DrawEngineScene& scene);
    SceneComposition(const SceneComposition&) = delete;
    SceneComposition& operator=(const SceneComposition&) = delete;
    ~SceneComposition();

    // (Re)creates the composed frame and the layers at `size`.
    void resize(const QSize& size);
    QImage* resultImage() const { return m_resultImage.get(); }
    SceneLayers& layers() { return m_layers; }
    const SceneLayers& layers() const { return m_layers; }

    // Where the main camera and the annotation picture are drawn into the frame; a pan drag
    // moves it, every rebuild of the layers puts it back to (0, 0). Frame pixels.
    QPointF drawOffset() const { return m_drawOffset; }
    void moveDrawOffset(const QPointF& delta) { m_drawOffset += delta; }
    bool smoothRendering() const { return m_smoothRendering; }
    // Items are painted without antialiasing until 50 ms after the last such paint.
    void roughenRendering() { m_smoothRendering = false; }
    // The next redraw rebuilds every layer first.
    void requestFullRebuild() { m_needFullRebuild = true; }

    // A full composition 5 ms from now.
    void scheduleUpdate();
    void rebuildLayers();
    SceneRestoreCache& restoreCache() { return m_restoreCache; }
    // As rebuildLayers with nothing selected, the items below `first` taken from `base`.
    void rebuildLayersOver(const QImage& base, int first);
    // Paints items first..last into `target` as the layers paint them.
    void paintItems(QImage& target, int first, int last);
    void redraw();
    void redrawForce();
    void redrawPartial(const QRect& rect);
    void redrawBuffer(bool updateItems);
    // `rect` is in world units; an empty one asks for the whole frame.
    void update(const QRectF& rect);
    void invalidateAllCache();
    void onInvalidateAllCache();
    void onSmoothingDebounce();
    void stopVideoRender() { m_videoRenderTimer.stop(); }
    void stopTimers();

    void updateLayerCaches(int mode, int index = -1);
    // Paints the newest item into the above layer.
    void drawTopItem();
    void composeAnnotationLayers();
    void onUpdateTimer();
    // Composes the frame, or only `rect` of it (frame pixels); an empty rect is the whole frame.
    void prepareRenderResult(const QRectF& rect);
    // The main camera, the inset and the annotations in the order the inset setting asks for.
    void paintCameraAndAnnotations(QPainter& painter, const QPoint& cameraOffset);

private:
    SceneLayers::Context layerContext() const;

    DrawEngineScene& m_scene;
    std::unique_ptr<QImage> m_resultImage;
    SceneLayers m_layers;
    SceneRestoreCache m_restoreCache;
    // Frame pixels still to compose; empty means the whole frame.
    QPainterPath m_dirtyRegion;
    QPointF m_drawOffset;
    bool m_smoothRendering = true;
    bool m_needFullRebuild = false;
    QTimer m_updateTimer;
    QTimer m_videoRenderTimer;
    QTimer m_invalidateTimer;
    Debounce* m_smoothingDebounce = nullptr;
};
