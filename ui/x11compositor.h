#pragma once

// Whether a compositing manager runs on the X11 display, so that translucent windows show
// their transparency. libxcb is loaded at run time: the program needs it only on X11.
class X11Compositor
{
public:
    // True on other platforms (Wayland always composites); false when the X11 display
    // cannot be asked.
    static bool isRunning();

private:
    // Asks the X server whether the compositing-manager selection of the default screen
    // has an owner.
    static bool queryDisplay();
};
