#pragma once

#include <QObject>
#include <QPoint>

class AppSettings;
class QToolBar;

// Stand-in for the stored place and visibility of a floating tool toolbar; its settings group
// is the toolbar's class name, "_" and its object name.
class ToolBarState : public QObject
{
    Q_OBJECT

public:
    explicit ToolBarState(QToolBar* toolbar);

    // A null settings object keeps the current state.
    void load(AppSettings* settings);
    void save(AppSettings* settings);

    bool isVisible() const { return _visible; }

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
