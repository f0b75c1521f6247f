#pragma once

#include <QObject>

class Debounce;
class QWidget;

// Application-wide event filter: clears the hover highlight that tool buttons keep after
// their tool bar or flyout hides or the pointer leaves it, gives the activation back to
// the main window after a flyout closed or an action changed, and hides the snap-set
// control dialog while the main window is minimised. It never consumes an event.
//
// Classes are recognised by name through the meta-object system, so subclasses count and
// this filter needs none of the widget headers.
class PatchButtonHilightOnHide : public QObject
{
    Q_OBJECT

public:
    // Installs the filter on the application object, once per process.
    static void install();

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Send a synthetic leave event to every direct child widget of widget.
    static void patchToolBar(QWidget* widget);
    static void patchHidedFlyout(QWidget* widget);

public slots:
    void restoreAppFocusCore();

private:
    explicit PatchButtonHilightOnHide(QObject* parent);

    void showSnapSetControlDialogWithMainWindow();

    static bool _installed;
    Debounce* _restoreFocus;
};
