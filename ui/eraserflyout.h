#pragma once

#include "core/messagebus.h"
#include "ui/choicebuttongrid.h"
#include "view/toolbarflyout.h"
#include "view/widgethelper.h"

// The three ways of erasing under the annotation toolbar's Eraser button. Erase All acts once
// and leaves no mode; the object and path erasers stay checked until the toolbar clears them.
class EraserFlyout : public ToolBarFlyout, public WidgetHelper
{
    Q_OBJECT

public:
    using Eraser = int;
    static constexpr Eraser EraseAll = 0;
    static constexpr Eraser EraseObject = 1;
    static constexpr Eraser ErasePath = 2;

    EraserFlyout(QAction* anchorAction, QAction* visibilityAction, QToolBar* toolbar);

    void setBus(const MessageBus& bus) { m_bus = bus; }

    void selectEraser(Eraser eraser);
    void commitEraser(Eraser eraser);
    QToolButton* button(Eraser eraser) const { return m_choices.button(eraser); }

signals:
    void eraserCommiting(EraserFlyout::Eraser eraser);

private slots:
    void on_eraseAllButton_clicked();
    void on_eraseObjectButton_clicked();
    void on_erasePointButton_clicked();

private:
    void sendCommands(Eraser eraser);

    MessageBus m_bus;
    ChoiceButtonGrid m_choices;
};
