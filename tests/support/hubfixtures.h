#pragma once

#include "core/appsettings.h"
#include "core/engineclient.h"
#include "core/engineserver.h"
#include "core/enginetransport.h"
#include "core/guiclient.h"
#include "core/guiserver.h"
#include "core/guitransport.h"
#include "engine/annotguiproxyacceptor.h"
#include "engine/sceneview.h"

#include <QImage>
#include <QMimeData>

#include <memory>

namespace testsupport {

// A preview view that keeps what the hub hands it and paints nothing: the engine tests look at
// the scene's frames, not at a widget.
class PreviewView : public SceneView
{
    Q_OBJECT

public:
    using SceneView::SceneView;

    bool isPreview() const override { return true; }
    void setScene(DrawEngineScene* scene) override { m_scene = scene; }
    void setSnapshotDrawer(const QSharedPointer<SnapShotDrawer>&) override {}
    void setCountdownRecordDrawer(const QSharedPointer<CountdownRecordDrawer>&) override {}
    void resetCountdownRecordDrawer() override {}
    void setPresenterManager(const QSharedPointer<PresenterManager>&) override {}
    void setTransformManager(const QSharedPointer<TransformManager>& manager) override { m_transform = manager; }
    void resetTransformManager() override { m_transform.reset(); }

    DrawEngineScene* scene() const { return m_scene; }
    QSharedPointer<TransformManager> transformManager() const { return m_transform; }

private:
    DrawEngineScene* m_scene = nullptr;
    QSharedPointer<TransformManager> m_transform;
};

// The engine hub on the real bus: settings with the built-in defaults, the six bus objects
// and a preview view of 800 x 600 (its size is used without the device pixel ratio).
struct HubRig
{
    static constexpr int ViewWidth = 800;
    static constexpr int ViewHeight = 600;

    HubRig();
    ~HubRig();

    std::unique_ptr<AppSettings> settings;
    EngineServer server;
    EngineClient client;
    EngineTransport transport{&client, &server};
    GuiServer guiServer;
    GuiClient guiClient;
    GuiTransport guiTransport{&guiClient, &guiServer};
    std::unique_ptr<AnnotGuiProxyAcceptor> hub;
    PreviewView view;

    DrawEngineScene* scene() const { return hub->scene(); }
    // Composes a full frame now and returns a copy of it.
    QImage composeNow() const;
    // Copies the selected item through the bus; returns what the hub puts on the clipboard.
    std::unique_ptr<QMimeData> copySelected();
    // Where an item shows on the view, in view pixels.
    QRectF shownRect(const ItemInterface& item) const;
};

// Fraction of the picture's pixels that are exactly `color`.
double fractionOf(const QImage& picture, const QColor& color);

}  // namespace testsupport
