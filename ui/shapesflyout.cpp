/*
 * Lays out the eight shape buttons from a table and carries out a choice in three steps. It stores
 * and checks the shape, emits shapeCommiting, then emits the matching engine signal. Clicks go
 * through choose. commitShape does the same for a shape set from code and also accepts a shape
 * with no button. selectShape and selectNoShape change only the stored and checked state and send
 * nothing.
 */
#include "ui/shapesflyout.h"

#include "core/engineclient.h"

#include <QToolButton>

namespace {

// One table row: the shape's number, the button's object name (which must match its
// on_<name>_clicked slot), the icon name, the grid cell, and a tooltip that the constructor
// translates in the "ShapesFlyout" context.
struct ShapeCell
{
    ShapesFlyout::Shape shape;
    const char* name;
    const char* icon;
    int row;
    int column;
    const char* toolTip;
};

// Filled shapes fill row 0 and outlines fill row 1, with the same figure in each column.
const ShapeCell shapeCells[] = {
    {ShapesFlyout::Arrow, "arrowButton", "arrow", 0, 0, QT_TRANSLATE_NOOP("ShapesFlyout", "Arrow")},
    {ShapesFlyout::FilledTriangle, "filledTriangleButton", "filledTriangle", 0, 1,
        QT_TRANSLATE_NOOP("ShapesFlyout", "Filled Triangle")},
    {ShapesFlyout::FilledCircle, "filledCircleButton", "filledCircle", 0, 2, QT_TRANSLATE_NOOP("ShapesFlyout", "Filled Circle")},
    {ShapesFlyout::FilledRectangle, "filledRectangleButton", "filledRectangle", 0, 3,
        QT_TRANSLATE_NOOP("ShapesFlyout", "Filled Rectangle")},
    {ShapesFlyout::Line, "lineButton", "line", 1, 0, QT_TRANSLATE_NOOP("ShapesFlyout", "Line")},
    {ShapesFlyout::Triangle, "triangleButton", "triangle", 1, 1, QT_TRANSLATE_NOOP("ShapesFlyout", "Triangle")},
    {ShapesFlyout::Circle, "circleButton", "circle", 1, 2, QT_TRANSLATE_NOOP("ShapesFlyout", "Circle")},
    {ShapesFlyout::Rectangle, "rectangleButton", "rectangle", 1, 3, QT_TRANSLATE_NOOP("ShapesFlyout", "Rectangle")},
};

}  // namespace

ShapesFlyout::ShapesFlyout(QAction* anchorAction, QAction* visibilityAction, QToolBar* toolbar)
    : ToolBarFlyout(anchorAction, visibilityAction, toolbar)
    , WidgetHelper(this)
    , m_choices(this, QStringLiteral("shapes"))
{
    setObjectName(QStringLiteral("ShapesFlyout"));
    resize(202, 94);
    for (const ShapeCell& cell : shapeCells)
        m_choices.addButton(cell.shape, cell.name, cell.icon, tr(cell.toolTip), cell.row, cell.column);
    // Placed after the loop, because it wires only the buttons already created.
    QMetaObject::connectSlotsByName(this);
    applyThemeStyle();
    adjustSize();
}

void ShapesFlyout::on_arrowButton_clicked() { choose(Arrow); }
void ShapesFlyout::on_lineButton_clicked() { choose(Line); }
void ShapesFlyout::on_filledTriangleButton_clicked() { choose(FilledTriangle); }
void ShapesFlyout::on_triangleButton_clicked() { choose(Triangle); }
void ShapesFlyout::on_filledCircleButton_clicked() { choose(FilledCircle); }
void ShapesFlyout::on_circleButton_clicked() { choose(Circle); }
void ShapesFlyout::on_filledRectangleButton_clicked() { choose(FilledRectangle); }
void ShapesFlyout::on_rectangleButton_clicked() { choose(Rectangle); }

void ShapesFlyout::choose(Shape shape)
{
    m_shape = shape;
    m_choices.button(shape)->setChecked(true);
    emit shapeCommiting(shape);
    sendCommand(shape);
}

void ShapesFlyout::commitShape(Shape shape)
{
    // A shape with no button, such as NoShape, clears the check instead.
    selectShape(shape);
    emit shapeCommiting(shape);
    sendCommand(shape);
}

void ShapesFlyout::selectShape(Shape shape)
{
    m_shape = shape;
    if (QToolButton* button = m_choices.button(shape))
        button->setChecked(true);
    else
        m_choices.clearChoice();
}

void ShapesFlyout::selectNoShape()
{
    m_shape = NoShape;
    m_choices.clearChoice();
}

void ShapesFlyout::recommitShape()
{
    if (QAbstractButton* checked = m_choices.checkedButton())
        emit checked->clicked(true);
}

void ShapesFlyout::sendCommand(Shape shape)
{
    EngineClient* engine = m_bus.engineClient;
    // Without a bus there is no engine, and the command is skipped even though shapeCommiting has
    // already been emitted.
    if (!engine)
        return;
    // NoShape and any unknown number fall to the default case and send nothing.
    switch (shape) {
    case Arrow: emit engine->arrowSelected(0); break;
    case FilledTriangle: emit engine->trangleFilledSelected(0); break;
    case FilledCircle: emit engine->ellipseFilledSelected(0); break;
    case FilledRectangle: emit engine->rectFilledSelected(0); break;
    case Line: emit engine->lineSelected(0); break;
    case Triangle: emit engine->trangleSelected(0); break;
    case Circle: emit engine->ellipseSelected(0); break;
    case Rectangle: emit engine->rectSelected(0); break;
    default: break;
    }
}
