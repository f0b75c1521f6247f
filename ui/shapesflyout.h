#pragma once

#include "core/messagebus.h"
#include "ui/choicebuttongrid.h"
#include "view/toolbarflyout.h"
#include "view/widgethelper.h"

// The eight shapes under the annotation toolbar's Shapes button. A choice is stored and
// checked, announced with shapeCommiting (which the toolbar handles first, possibly turning the
// pen on) and only then sent to the engine.
class ShapesFlyout : public ToolBarFlyout, public WidgetHelper
{
    Q_OBJECT

public:
    // Persisted nowhere, but the numbers are the engine's; never renumber.
    using Shape = int;
    static constexpr Shape NoShape = 0;
    static constexpr Shape Arrow = 1;
    static constexpr Shape FilledTriangle = 2;
    static constexpr Shape FilledCircle = 3;
    static constexpr Shape FilledRectangle = 4;
    static constexpr Shape Line = 5;
    static constexpr Shape Triangle = 6;
    static constexpr Shape Circle = 7;
    static constexpr Shape Rectangle = 8;

    ShapesFlyout(QAction* anchorAction, QAction* visibilityAction, QToolBar* toolbar);

    void setBus(const MessageBus& bus) { m_bus = bus; }

    void commitShape(Shape shape);
    void selectShape(Shape shape);
    void selectNoShape();
    // Runs the checked button's choice again; nothing when none is checked.
    void recommitShape();
    Shape shape() const { return m_shape; }
    void setShape(const Shape& shape) { m_shape = shape; }
    QToolButton* button(Shape shape) const { return m_choices.button(shape); }

signals:
    void shapeCommiting(ShapesFlyout::Shape shape);

private slots:
    void on_arrowButton_clicked();
    void on_lineButton_clicked();
    void on_filledTriangleButton_clicked();
    void on_triangleButton_clicked();
    void on_filledCircleButton_clicked();
    void on_circleButton_clicked();
    void on_filledRectangleButton_clicked();
    void on_rectangleButton_clicked();

private:
    void choose(Shape shape);
    void sendCommand(Shape shape);

    MessageBus m_bus;
    ChoiceButtonGrid m_choices;
    Shape m_shape = NoShape;
};
