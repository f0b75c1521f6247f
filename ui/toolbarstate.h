#pragma once

#include <QObject>
#include <QPoint>

class AppSettings;
class QToolBar;

// The stored place and visibility of a floating tool toolbar, in the settings group named by
// the toolbar's class name, "_" and its object name. It learns the place from the program's
// moves (the user's drag, its own placing) while the toolbar floats and is visible, never from
// the window manager's, and gives a toolbar with no known place the next free slot under the
// main window's top-left corner when it is first shown.
class ToolBarState : public QObject
{
    Q_OBJECT

public:
    explicit ToolBarState(QToolBar* toolbar);

    // A null settings object keeps the current state.
    void load(AppSettings* settings);
    void save(AppSettings* settings);

    bool isVisible() const { return _visible; }
    bool isPositionKnown() const { return _positionKnown; }
    QPoint floatingPosition() const { return _floatingPosition; }

public slots:
    void on_displayToolBarAction_toggled(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString group() const;

    QToolBar* _toolbar;
    bool _positionKnown = false;
    QPoint _floatingPosition;
    bool _visible = false;
};
