#pragma once

#include <QPoint>
#include <QString>
#include <QVariant>
#include <Qt>

class QAction;
class QComboBox;
class QIcon;
class QPainterPath;
class QToolBar;
class QWidget;

// Inherited by themed widgets next to their Qt widget class: loads the widget's own style
// sheet from the theme, and offers helpers for combo boxes and tool bars.
class WidgetHelper
{
public:
    explicit WidgetHelper(QWidget* widget);

    // The folder of the theme the style sheets come from (":/themeMetro/" until the
    // application sets its own); main thread only.
    static void setThemePath(const QString& path);
    static QString themePath();

    // The theme's icon "icons/<name>.svg"; with withChecked, "icons/<name>-checked.svg" shows
    // the on state of a checkable button.
    static QIcon themeIcon(const QString& name, bool withChecked = false);

    // Sets the widget's style sheet from <theme path>styles/<name>.qss.
    void loadThemeQss(const QString& name);
    // loadThemeQss with the class name of the widget's most-derived meta-object; called at
    // the end of the widget's constructor.
    void applyThemeStyle();

    // A bar floating over our own window: a frameless tool window that never takes the focus.
    // The window manager keeps it above its parent window only, not above other programs.
    // A floating panel with fields to type in (a flyout) keeps the focus it is given.
    static Qt::WindowFlags floatingWindowFlags(bool acceptsFocus = false);
    // Makes widget such a floating window with a see-through background; it is shown
    // without being activated.
    static void setupFloatingWindow(QWidget* widget, bool acceptsFocus = false);
    // Without a compositor a translucent window shows black where it paints nothing, so a
    // floating window is cut to the shape it paints instead; with one any such cut is
    // cleared. A child widget (a docked bar) is never cut.
    static void updateFloatingShape(QWidget* widget, const QPainterPath& shape);
    // The same for a rounded rectangle over the whole widget; radius 0 clears the cut.
    static void updateFloatingShape(QWidget* widget, int cornerRadius);

    // Reserves height pixels of vertical room under the floating tool bars already placed
    // over host and returns the global position of the slot's top-left corner. Slots are
    // never given back.
    static QPoint allocateFloatingToolbarSlot(QWidget* host, int height);

    // Selects the item whose user data equals value, else the first item.
    static bool selectComboBoxDataOrFirst(QComboBox* combo, const QVariant& value);
    // Selects the item whose user data equals value; leaves the selection alone otherwise.
    static bool selectComboBoxData(QComboBox* combo, const QVariant& value);
    // Selects the item whose display text equals text; leaves the selection alone otherwise.
    static bool selectComboBoxText(QComboBox* combo, const QString& text);

    // Puts widget into the tool bar in place of *placeholder, which is deleted later and
    // replaced by the new widget action.
    static void installToolBarWidget(QToolBar* toolBar, QWidget* widget, QAction** placeholder);

    // The dynamic property on a host widget that holds the next floating tool bar's offset.
    static const char* const FloatingToolbarSlotProperty;

private:
    QWidget* _widget;
};
