#pragma once

#include "view/widgethelper.h"

#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include "view/masktool.h"
class QAbstractButton;
class QMouseEvent;
class SelectColorButton;

// One edge-mask panel: an opaque curtain over one edge of the scene place, with buttons that
// move the mask to another edge, a colour swatch, a close button and a handle the user drags
// to size it. It shows and lays itself out from the shared MaskTool.
class MaskWidgetBase : public QWidget, public WidgetHelper
{
    Q_OBJECT

public:
    using QWidget::resize;

    MaskWidgetBase(Qt::Edges edge, QWidget* parent);
    ~MaskWidgetBase() override;

    // Connects the panel to the mask state; the panels stay hidden without one.
    void setMaskTool(MaskTool* maskTool);
    MaskTool* maskTool() const { return _maskTool; }

    Qt::Edges edge() const { return _edge; }
    // The scene place's size, logical pixels; lays the panel out again when it changed.
    void setSceneSize(const QSize& size);
    QSize sceneSize() const { return _sceneSize; }

    QWidget* sizeHandle() const { return _sizeHandle; }
    QAbstractButton* edgeButton(Qt::Edge edge) const;
    QAbstractButton* closeButton() const { return _closeButton; }
    SelectColorButton* colorButton() const { return _colorButton; }

    // The curtain's extent in pixels along a scene side `extent` long: extent x size, at
    // least MaskTool::MinSizePx, rounded half up.
    double calculateSizePx(double extent) const;
    static double calculateSizePx(double extent, double size);

protected slots:
    void updateVisibility();
    void updateColor();
    virtual void updateSize() {}
    void on_topMaskButtonClicked();
    void on_rightMaskButtonClicked();
    void on_bottomMaskButtonClicked();
    void on_leftMaskButtonClicked();
    void on_closeButtonClicked();
    void on_maskToolColorChanged();
    void on_maskColorButton_colorChanged();

protected:
    virtual void postSetupUi();
    virtual void preReleaseUi();
    // Sets the mask size from a drag of the handle that started at pressPos (global) with
    // the mask at startSize and is now at currentPos.
    virtual void resize(double startSize, const QPointF& pressPos, const QPointF& currentPos)
    {
        Q_UNUSED(startSize) Q_UNUSED(pressPos) Q_UNUSED(currentPos)
    }
    bool eventFilter(QObject* watched, QEvent* event) override;

    void on_sizeHandle_mousePress(const QMouseEvent* event);
    void on_sizeHandle_mouseMove(const QMouseEvent* event);
    void on_sizeHandle_mouseRelease(const QMouseEvent* event);

    // Builds the panel's controls: a row along a top or bottom edge, a column along a left or
    // right one, with the handle on the side facing the scene.
    void setupForm();

    QPointer<MaskTool> _maskTool;
    QSize _sceneSize{-1, -1};

private:
    const Qt::Edges _edge;
    QAbstractButton* _topButton = nullptr;
    QAbstractButton* _rightButton = nullptr;
    QAbstractButton* _bottomButton = nullptr;
    QAbstractButton* _leftButton = nullptr;
    QAbstractButton* _closeButton = nullptr;
    SelectColorButton* _colorButton = nullptr;
    QWidget* _sizeHandle = nullptr;
    bool _dragging = false;
    QPointF _pressPos;
    double _startSize = 0.0;
};
