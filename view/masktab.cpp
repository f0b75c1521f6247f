/*
 * Shows and edits MaskTool's colour and edge: the colour button and the four radio buttons write
 * to MaskTool, and MaskTool's edgesChanged brings the buttons back in line. Two flags stop writes
 * while the tab sets its own controls: _loading during load, and _showingEdges while showEdges
 * rechecks the buttons. The buttons sit in a cross in the grid, with top above, left and right
 * beside each other, and bottom below.
 */
#include "view/masktab.h"

#include "view/masktool.h"
#include "view/presentertabform.h"
#include "view/selectcolorbutton.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

MaskTab::MaskTab(MaskTool* maskTool, QWidget* parent)
    : QWidget(parent)
    , WidgetHelper(this)
    , _maskTool(maskTool)
{
    setObjectName(QStringLiteral("MaskTab"));
    setWindowTitle(QStringLiteral("Form"));
    resize(400, 300);

    auto* layout = new QHBoxLayout(this);
    auto* colorColumn = new QVBoxLayout;
    colorColumn->addWidget(PresenterTabForm::label(this, "labelColorMask", tr("Color")));
    _color = new SelectColorButton(this);
    _color->setObjectName(QStringLiteral("maskColorButton"));
    colorColumn->addWidget(_color);
    layout->addLayout(colorColumn);

    auto* positionColumn = new QVBoxLayout;
    positionColumn->addWidget(PresenterTabForm::label(this, "labelPosition", tr("Mask Position")));
    auto* grid = new QGridLayout;
    auto makeButton = [this](const char* name) {
        auto* button = new QRadioButton(this);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    _top = makeButton("maskTopButton");
    _bottom = makeButton("maskBottomButton");
    _left = makeButton("maskLeftButton");
    _right = makeButton("maskRightButton");
    grid->addWidget(_top, 0, 1);
    grid->addWidget(_left, 1, 0);
    grid->addWidget(_right, 1, 2);
    grid->addWidget(_bottom, 2, 1);
    positionColumn->addLayout(grid);
    layout->addLayout(positionColumn);
    // Wires only on_maskColorButton_colorChanged by name; the radio buttons and MaskTool are
    // connected by hand below.
    QMetaObject::connectSlotsByName(this);
    applyThemeStyle();

    _edgeGroup = new QButtonGroup(this);
    _edgeGroup->addButton(_top, 0);
    _edgeGroup->addButton(_bottom, 1);
    _edgeGroup->addButton(_left, 2);
    _edgeGroup->addButton(_right, 3);
    for (QRadioButton* button : {_top, _bottom, _left, _right})
        connect(button, &QRadioButton::toggled, this, &MaskTab::on_maskButtonToggled);
    // QPointer turns a deleted MaskTool into null, which each handler checks.
    if (_maskTool) {
        connect(_maskTool, &MaskTool::colorChanged, this, &MaskTab::on_maskToolColorChanged);
        connect(_maskTool, &MaskTool::edgesChanged, this, &MaskTab::on_maskToolEdgesChanged);
    }
}

void MaskTab::load()
{
    if (!_maskTool)
        return;
    // Keeps the colour button's change signal from writing the colour just read back to MaskTool.
    _loading = true;
    _color->setColor(_maskTool->color());
    showEdges();
    _loading = false;
}

void MaskTab::showEdges()
{
    const Qt::Edges edges = _maskTool->edges();
    QRadioButton* current = nullptr;
    // Only a single edge matches a case; for example, Top|Left falls to default and no button is
    // checked.
    switch (int(edges)) {
    case Qt::TopEdge: current = _top; break;
    case Qt::RightEdge: current = _right; break;
    case Qt::BottomEdge: current = _bottom; break;
    case Qt::LeftEdge: current = _left; break;
    default: break;
    }
    // An exclusive group cannot uncheck its last button; a stored edge of none or several
    // must leave every button free for the user to pick one.
    _showingEdges = true;
    _edgeGroup->setExclusive(false);
    // _showingEdges, set above, keeps each setChecked here from calling on_maskButtonToggled and
    // writing a half-updated set, such as no edge, to MaskTool.
    for (QRadioButton* button : {_top, _right, _bottom, _left})
        button->setChecked(button == current);
    _edgeGroup->setExclusive(true);
    _showingEdges = false;
}

void MaskTab::on_maskColorButton_colorChanged()
{
    if (_loading || !_maskTool)
        return;
    _maskTool->setColor(_color->color());
}

void MaskTab::on_maskButtonToggled()
{
    if (_loading || _showingEdges || !_maskTool)
        return;
    // The set is built from all four buttons, not from the one that toggled; MaskTool ignores a
    // set equal to its own, so repeated calls with the same buttons checked store and send
    // nothing.
    Qt::Edges edges;
    if (_top->isChecked())
        edges |= Qt::TopEdge;
    if (_right->isChecked())
        edges |= Qt::RightEdge;
    if (_bottom->isChecked())
        edges |= Qt::BottomEdge;
    if (_left->isChecked())
        edges |= Qt::LeftEdge;
    _maskTool->setEdges(edges);
}

void MaskTab::on_maskToolColorChanged()
{
}

void MaskTab::on_maskToolEdgesChanged()
{
    // This also runs after the tab's own setEdges; setChecked on a button already in that state
    // changes nothing.
    if (_maskTool)
        showEdges();
}
