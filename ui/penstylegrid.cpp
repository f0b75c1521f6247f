/*
 * Builds the opacity and thickness rows that the pen tab and the pen options flyout share.
 * create() makes the six controls as children of the parent but leaves the layout without a
 * parent, for the caller to add. Opacity runs from 10 to 100 and starts at 100. Thickness runs
 * from 1 to 30 and starts at 2. The show methods set a label's text and its slider together.
 */
#include "ui/penstylegrid.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>

namespace {

QString text(const char* source)
{
    // Texts are translated under the "PenStyleGrid" context, wherever the grid is used.
    return QCoreApplication::translate("PenStyleGrid", source);
}

}  // namespace

PenStyleGrid PenStyleGrid::create(QWidget* parent)
{
    PenStyleGrid grid;
    // The layout has no parent until the caller adds it to one of its own layouts, which then owns
    // it.
    grid.layout = new QGridLayout;
    grid.opacityCaption = new QLabel(text("Opacity"), parent);
    grid.opacityCaption->setObjectName(QStringLiteral("labelOpacity"));
    grid.opacitySlider = new QSlider(Qt::Horizontal, parent);
    grid.opacitySlider->setObjectName(QStringLiteral("opacitySlider"));
    // The opacity range starts at 10, so the slider never offers less than 10%.
    grid.opacitySlider->setRange(10, 100);
    grid.opacitySlider->setValue(100);
    grid.opacityLabel = new QLabel(QStringLiteral("100%"), parent);
    grid.opacityLabel->setObjectName(QStringLiteral("opacityLabel"));
    grid.opacityLabel->setMinimumWidth(30);
    grid.sizeCaption = new QLabel(text("Thickness"), parent);
    grid.sizeCaption->setObjectName(QStringLiteral("labelPenSize"));
    grid.sizeSlider = new QSlider(Qt::Horizontal, parent);
    grid.sizeSlider->setObjectName(QStringLiteral("sizeSlider"));
    grid.sizeSlider->setRange(1, 30);
    grid.sizeSlider->setPageStep(3);
    grid.sizeSlider->setValue(2);
    grid.sizeLabel = new QLabel(QStringLiteral("2 pt"), parent);
    grid.sizeLabel->setObjectName(QStringLiteral("sizeLabel"));
    grid.sizeLabel->setMinimumWidth(30);
    grid.layout->addWidget(grid.opacityCaption, 0, 0);
    grid.layout->addWidget(grid.opacitySlider, 0, 1);
    grid.layout->addWidget(grid.opacityLabel, 0, 2);
    grid.layout->addWidget(grid.sizeCaption, 1, 0);
    grid.layout->addWidget(grid.sizeSlider, 1, 1);
    grid.layout->addWidget(grid.sizeLabel, 1, 2);
    return grid;
}

void PenStyleGrid::showOpacity(int n) const
{
    // For example, 40 shows "40%". The slider clamps values outside 10 to 100 while the label
    // keeps the number given.
    opacityLabel->setText(text("%1%").arg(n));
    opacitySlider->setValue(n);
}

void PenStyleGrid::showSize(int n) const
{
    sizeLabel->setText(text("%1 pt").arg(n));
    sizeSlider->setValue(n);
    // For example, showSize(0) writes "0 pt", the slider clamps to 1, and the row is hidden.
    const bool shown = n != 0;
    sizeCaption->setVisible(shown);
    sizeSlider->setVisible(shown);
    sizeLabel->setVisible(shown);
}
