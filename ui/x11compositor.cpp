/*
 * Reports whether a compositing manager owns the "_NET_WM_CM_S" selection of the default X11
 * screen, and answers true on any platform other than xcb. libxcb is opened with dlopen and its
 * seven functions are resolved once into a function-local static table. Each query opens its own
 * connection, interns the selection atom, asks for the owner and then disconnects. If the library
 * fails to load, the connection fails or the atom has no reply, the answer is false.
 */
#include "ui/x11compositor.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtDebug>

#include <xcb/xcb.h>

#include <dlfcn.h>

#include <cstdlib>
#include <memory>

namespace {

// The few libxcb entry points used here, resolved from the library the xcb platform
// plug-in has already loaded.
struct XcbApi {
    decltype(&xcb_connect) connect = nullptr;
    decltype(&xcb_connection_has_error) hasError = nullptr;
    decltype(&xcb_disconnect) disconnect = nullptr;
    decltype(&xcb_intern_atom) internAtom = nullptr;
    decltype(&xcb_intern_atom_reply) internAtomReply = nullptr;
    decltype(&xcb_get_selection_owner) selectionOwner = nullptr;
    decltype(&xcb_get_selection_owner_reply) selectionOwnerReply = nullptr;

    bool load()
    {
        // On failure every pointer stays null and the query gives false; RTLD_LOCAL keeps the
        // resolved symbols out of the global namespace.
        void* library = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
        if (!library) {
            qWarning("Cannot load libxcb.so.1 to look for a compositing manager: %s", dlerror());
            return false;
        }
        connect = reinterpret_cast<decltype(connect)>(dlsym(library, "xcb_connect"));
        hasError = reinterpret_cast<decltype(hasError)>(dlsym(library, "xcb_connection_has_error"));
        disconnect = reinterpret_cast<decltype(disconnect)>(dlsym(library, "xcb_disconnect"));
        internAtom = reinterpret_cast<decltype(internAtom)>(dlsym(library, "xcb_intern_atom"));
        internAtomReply = reinterpret_cast<decltype(internAtomReply)>(dlsym(library, "xcb_intern_atom_reply"));
        selectionOwner = reinterpret_cast<decltype(selectionOwner)>(dlsym(library, "xcb_get_selection_owner"));
        selectionOwnerReply =
            reinterpret_cast<decltype(selectionOwnerReply)>(dlsym(library, "xcb_get_selection_owner_reply"));
        // The handle stays open for the life of the process, like the platform plug-in's own.
        if (connect && hasError && disconnect && internAtom && internAtomReply && selectionOwner && selectionOwnerReply)
            return true;
        // Reaching here means at least one dlsym call returned null; the handle is not closed.
        qWarning("libxcb.so.1 lacks an entry point needed to look for a compositing manager");
        return false;
    }
};

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

}  // namespace

bool X11Compositor::isRunning()
{
    // Other platforms are taken as composited, so translucency is assumed to work there.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    return queryDisplay();
}

bool X11Compositor::queryDisplay()
{
    // Both statics are initialised once per process, and the initialisation is thread-safe; a
    // failed load is remembered and never retried.
    static XcbApi api;
    static const bool loaded = api.load();
    if (!loaded)
        return false;

    int screen = 0;
    // A null display name makes libxcb use the DISPLAY environment variable, and `screen` receives
    // the default screen number.
    xcb_connection_t* connection = api.connect(nullptr, &screen);
    // xcb_connect returns an error-state connection rather than null on failure, so that object
    // still has to be freed with disconnect.
    if (api.hasError(connection)) {
        qWarning("Cannot open the X11 display to look for a compositing manager");
        api.disconnect(connection);
        return false;
    }
    // Screen 0 gives "_NET_WM_CM_S0".
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> atom(
        api.internAtomReply(connection, api.internAtom(connection, 0, name.size(), name.constData()), nullptr));
    bool running = false;
    if (atom) {
        std::unique_ptr<xcb_get_selection_owner_reply_t, FreeReply> owner(
            api.selectionOwnerReply(connection, api.selectionOwner(connection, atom->atom), nullptr));
        // A failed owner request, which gives a null reply, counts as no compositor.
        running = owner && owner->owner != XCB_NONE;
    } else {
        qWarning("The X server did not answer the compositing manager query");
    }
    // Every path after a successful connect reaches this disconnect.
    api.disconnect(connection);
    return running;
}
