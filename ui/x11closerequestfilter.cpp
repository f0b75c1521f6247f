/*
 * install() looks up the WM_PROTOCOLS and WM_DELETE_WINDOW atoms, builds the filter and installs
 * it on the application; the destructor removes it again. The filter takes a delete request
 * addressed to the watched window while another modal widget is active, queues the window's
 * close() and consumes the event; anything else passes on untouched.
 */
#include "ui/x11closerequestfilter.h"

#include "ui/uilog.h"

#include <QApplication>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

uint32_t internAtom(xcb_connection_t* connection, const char* name)
{
    // Only-if-exists is 0, so the server creates the atom when it is missing.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    xcb_generic_error_t* error = nullptr;
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, &error);
    uint32_t atom = XCB_ATOM_NONE;
    if (reply)
        atom = reply->atom;
    else
        qCWarning(lcUi, "Looking up the X atom %s failed (X error %d)", name, error ? int(error->error_code) : 0);
    // xcb allocates the reply and the error with malloc; free on a null pointer does nothing.
    std::free(reply);
    std::free(error);
    return atom;
}

}  // namespace

std::unique_ptr<X11CloseRequestFilter> X11CloseRequestFilter::install(QWidget* window)
{
    // Off X11 the caller gets null and must not rely on a filter.
    if (!QX11Info::isPlatformX11() || !QX11Info::connection())
        return nullptr;
    xcb_connection_t* connection = QX11Info::connection();
    const uint32_t protocols = internAtom(connection, "WM_PROTOCOLS");
    const uint32_t deleteWindow = internAtom(connection, "WM_DELETE_WINDOW");
    if (protocols == XCB_ATOM_NONE || deleteWindow == XCB_ATOM_NONE)
        return nullptr;
    auto filter = std::make_unique<X11CloseRequestFilter>(window, protocols, deleteWindow);
    qApp->installNativeEventFilter(filter.get());
    // Set only after installing, so the destructor removes only a filter that was installed.
    filter->_installed = true;
    return filter;
}

X11CloseRequestFilter::X11CloseRequestFilter(QWidget* window, uint32_t protocolsAtom, uint32_t deleteWindowAtom)
    : _window(window)
    , _protocolsAtom(protocolsAtom)
    , _deleteWindowAtom(deleteWindowAtom)
{
}

X11CloseRequestFilter::~X11CloseRequestFilter()
{
    // At shutdown the application object may already be gone.
    if (_installed && qApp)
        qApp->removeNativeEventFilter(this);
}

bool X11CloseRequestFilter::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    if (!_window || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks an event sent by another client, which a window manager's message is;
    // masking it lets such messages match.
    if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* request = static_cast<const xcb_client_message_event_t*>(message);
    // A delete request is a 32-bit WM_PROTOCOLS message whose first word is WM_DELETE_WINDOW.
    if (request->format != 32 || request->type != _protocolsAtom || request->data.data32[0] != _deleteWindowAtom)
        return false;
    // Only the window's own request, and only while a modal dialog keeps Qt from passing it on.
    if (!_window->testAttribute(Qt::WA_WState_Created) || request->window != _window->winId())
        return false;
    QWidget* modal = QApplication::activeModalWidget();
    // With no modal widget, the window itself modal, or the window hidden, Qt's own handling is
    // left to run.
    if (!modal || modal == _window || !_window->isVisible())
        return false;
    qCDebug(lcUi).noquote() << QStringLiteral("The window manager asks to close the window while \"%1\" is open")
                                  .arg(modal->windowTitle());
    // Queued so close() runs after this native event is done; the true result keeps the request
    // from going on.
    QMetaObject::invokeMethod(_window.data(), &QWidget::close, Qt::QueuedConnection);
    return true;
}
