#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <optional>

class AppSettings;
class QToolBar;

// The stored place and visibility of a floating tool toolbar, in the settings group named by
// the toolbar's class name, "_" and its object name, and whether it sits docked in the main
// window. It learns the place from the program's moves (the user's drag, its own placing)
// while the toolbar floats and is visible, never from the window manager's, and gives a
// toolbar with no known place the next free slot under the main window's top-left corner when
// it is first shown.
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

    // What a toolbar coming back from the settings must not cover: the main window's own
    // toolbar, and, when its stored place has to be fitted to the screen, the other shown
    // toolbars. Nothing by default.
    void setKeepClearOf(QWidget* mainToolBar, const QList<QWidget*>& otherToolBars = {});

    // Where a toolbar of `size` stored at `position` shows on a screen whose free area is
    // `screen`: wholly on it, and moved above (else below) each of `keepClear` it would cover.
    // A null screen leaves the position on no screen alone.
    static QPoint fittedPosition(const QPoint& position, const QSize& size, const QRect& screen,
        const QList<QRect>& keepClear);

public slots:
    void on_displayToolBarAction_toggled(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString group() const;
    bool isDocked() const;
    void dock();
    // Moves the toolbar to its stored place when that lies wholly on a screen, else to where it
    // shows on the current screen; neither changes the stored place.
    void placeFromStore();
    // A move of the program's own that does not change the stored place.
    void placeAt(const QPoint& position);
    static bool isWhollyOnAScreen(const QRect& rect);

    QToolBar* _toolbar;
    bool _positionKnown = false;
    QPoint _floatingPosition;
    bool _visible = false;
    bool _placing = false;  // a move of our own that is not a new place
    // Where the program last moved the toolbar, and how often since then a place the window
    // system reported instead was corrected (a window manager that insists wins in the end).
    std::optional<QPoint> _programPlace;
    int _placeCorrections = 0;
    static constexpr int MaxPlaceCorrections = 3;
    QPointer<QWidget> _mainToolBar;
    QList<QPointer<QWidget>> _otherToolBars;
};
