#pragma once

#include <QObject>

class MainWindow;

namespace __internal {

// Application-wide key filter: undo, redo and leaving full screen work from the main window,
// its live view, the tool bars and the main toolbar, whichever of them has the focus.
class EscHandler : public QObject
{
    Q_OBJECT

public:
    // window becomes the parent.
    explicit EscHandler(MainWindow* window);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    virtual void undo();
    virtual void redo();
    virtual void leaveFullScreen();

private:
    bool handlesKeysOf(QObject* watched) const;

    MainWindow* _window;
};

}  // namespace __internal
