#pragma once

#include <QObject>

class MainWindow;
class UndoManager;

namespace __internal {

// Application-wide key filter: undo, redo and leaving full screen work from the main window,
// its live view, the tool bars and the main toolbar, whichever of them has the focus.
class EscHandler : public QObject
{
    Q_OBJECT

public:
    // window becomes the parent; undo and redo go to `undo` (null: nowhere).
    explicit EscHandler(MainWindow* window, UndoManager* undo = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    virtual void undo();
    virtual void redo();
    virtual void leaveFullScreen();

private:
    bool handlesKeysOf(QObject* watched) const;

    MainWindow* _window;
    UndoManager* _undo;
};

}  // namespace __internal
