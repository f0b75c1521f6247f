#pragma once

#include "app/appsettings.h"
#include "app/engineclient.h"
#include "app/engineserver.h"
#include "app/enginetransport.h"
#include "app/guiclient.h"
#include "app/guiserver.h"
#include "app/guitransport.h"
#include "engine/annotguiproxyacceptor.h"
#include "view/viewout.h"

#include <QImage>

#include <memory>

namespace testsupport {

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
    ViewOut view;

    DrawEngineScene* scene() const { return hub->scene(); }
    // Composes a full frame now and returns a copy of it.
    QImage composeNow() const;
};

// Fraction of the picture's pixels that are exactly `color`.
double fractionOf(const QImage& picture, const QColor& color);

}  // namespace testsupport
