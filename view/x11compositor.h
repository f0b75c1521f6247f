#pragma once

// Whether a compositing manager runs on the X11 display, so that translucent windows show
// their transparency.
class X11Compositor
{
public:
    // True on other platforms (Wayland always composites). On X11 the platform plug-in's own
    // connection already follows the compositing-manager selection, so asking costs no round
    // trip to the X server and may be done on every resize.
    static bool isRunning();
};
