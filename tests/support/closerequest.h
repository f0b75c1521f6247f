#pragma once

#include "ui/x11closerequestfilter.h"

#include <QWidget>

#include <xcb/xcb.h>

namespace testsupport {

// The window manager's request to close `window` (its title bar's close button, Alt+F4), as the
// X server delivers it; without a dialog that blocks the window, Qt itself closes it.
inline void requestWindowManagerClose(QWidget* window)
{
    const uint32_t protocols = 301;
    const uint32_t deleteWindow = 302;
    X11CloseRequestFilter filter(window, protocols, deleteWindow);
    xcb_client_message_event_t request = {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = uint32_t(window->winId());
    request.type = protocols;
    request.data.data32[0] = deleteWindow;
    if (!filter.nativeEventFilter("xcb_generic_event_t", &request, nullptr))
        QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
}

}  // namespace testsupport
