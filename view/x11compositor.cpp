/*
 * Reports whether translucency shows; non-X11 platforms count as composited.
 */
#include "view/x11compositor.h"

#include <QX11Info>

bool X11Compositor::isRunning()
{
    if (!QX11Info::isPlatformX11())
        return true;
    return QX11Info::isCompositingManagerRunning();
}
