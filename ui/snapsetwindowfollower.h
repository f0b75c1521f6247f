#pragma once

class QWidget;

// Keeps a snap set's control window with the main window: hidden while that is minimised and
// shown again when it is restored, but only when it was hidden for that reason. Any other hide
// (Done, Cancel, the close button, the set ending on its own) closes it for good.
class SnapSetWindowFollower
{
public:
    explicit SnapSetWindowFollower(QWidget* window);

    void followMainWindow(bool mainWindowMinimised);
    // Called by the window's setVisible before the change takes effect.
    void visibilityChanging(bool visible);

private:
    QWidget* m_window;
    bool m_following = false;
    bool m_hiddenWithMainWindow = false;
    bool m_closed = false;
};
