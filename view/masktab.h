#pragma once

#include "view/widgethelper.h"

#include <QPointer>
#include <QWidget>

#include "view/masktool.h"
class QButtonGroup;
class QRadioButton;
class SelectColorButton;

// The edge mask's options: curtain colour and edge, both kept by MaskTool. The edge buttons
// follow MaskTool's edge at once; the colour only at the next load().
class MaskTab : public QWidget, public WidgetHelper
{
    Q_OBJECT

public:
    MaskTab(MaskTool* maskTool, QWidget* parent = nullptr);

    void load();

    SelectColorButton* colorButton() const { return _color; }
    // Ids 0 top, 1 bottom, 2 left, 3 right.
    QButtonGroup* edgeGroup() const { return _edgeGroup; }

private slots:
    void on_maskColorButton_colorChanged();
    void on_maskButtonToggled();
    void on_maskToolColorChanged();
    void on_maskToolEdgesChanged();

private:
    // Checks the button of MaskTool's edge; none when it holds no edge or several.
    void showEdges();

    QPointer<MaskTool> _maskTool;
    bool _loading = false;
    bool _showingEdges = false;
    SelectColorButton* _color = nullptr;
    QButtonGroup* _edgeGroup = nullptr;
    QRadioButton* _top = nullptr;
    QRadioButton* _bottom = nullptr;
    QRadioButton* _left = nullptr;
    QRadioButton* _right = nullptr;
};
