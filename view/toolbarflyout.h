#pragma once

#include <QFrame>
#include <QPainterPath>
#include <QPoint>
#include <QRect>

#include <memory>

class QAction;
class QToolBar;

namespace __internal {
class ToolBarFlyoutParentEventFilter;
}

// Base of the option panels that open beside a toolbar button: a floating white rounded panel
// with an arrow pointing at its anchor button. It is open while its visibility action is
// checked and its toolbar is visible, stands below the anchor (above it near the bottom of
// the screen) and follows the toolbar and the main window when they move. A derived flyout
// only builds its form.
class ToolBarFlyout : public QFrame
{
    Q_OBJECT

public:
    // Where the flyout stands relative to its anchor; the arrow points at the anchor.
    enum Position : int {
        BelowCentred = 0,
        BelowLeftAligned = 2,
        AboveCentred = 3,
        AboveLeftAligned = 5,
    };

    struct Placement
    {
        QPoint topLeft;
        Position position = AboveLeftAligned;
    };

    static constexpr int Margin = 16;
    static constexpr int CornerRadius = 8;
    static constexpr int ArrowHeight = 10;
    static constexpr int ArrowBase = 20;
    static constexpr int AnchorGap = 4;

    ToolBarFlyout(QAction* anchorAction, QAction* visibilityAction, QToolBar* toolbar);
    // The same action anchors the flyout and opens it.
    ToolBarFlyout(QAction* action, QToolBar* toolbar);
    explicit ToolBarFlyout(QToolBar* toolbar);
    ~ToolBarFlyout() override;

    // Each may be set once.
    void setAnchorAction(QAction* action);
    void setVisibilityAction(QAction* action);
    QAction* anchorAction() const { return m_anchorAction; }
    QAction* visibilityAction() const { return m_visibilityAction; }
    QToolBar* toolbar() const { return m_toolbar; }

    void setupWindow();
    void updatePosition();
    void updateVisibility();
    void on_parentMoved();
    // The current placement; Position AboveLeftAligned before the first one.
    Placement placement() const;

    // Where a flyout of flyoutSize stands for an anchor (global rectangle) on a toolbar whose
    // left edge is at toolbarX, inside workArea.
    static Placement computePlacement(const QRect& anchor, int toolbarX, const QSize& flyoutSize, const QRect& workArea);
    // The available area of the screen holding point, else of the screen nearest to it.
    static QRect workAreaFor(const QPoint& point);
    // The arrow triangle in the flyout's coordinates for a flyout of size whose arrow sits at
    // anchorX (left-aligned positions) or the centre (centred positions).
    static QPainterPath getUpArrowPath(Position position, const QSize& size, int anchorX, double margin = Margin);
    // The whole painted shape: the rounded body united with the arrow.
    QPainterPath shape() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private slots:
    void on_visibilityActionToggled(bool on);
    void on_parentTopLevelChanged(bool topLevel);
    void on_parentVisibilityChanged(bool visible);

private:
    QWidget* anchorWidget() const;
    // The anchor's left edge in the flyout's coordinates plus the arrow's offset.
    int arrowAnchorX() const;

    QAction* m_anchorAction = nullptr;
    QAction* m_visibilityAction = nullptr;
    QToolBar* m_toolbar;
    __internal::ToolBarFlyoutParentEventFilter* m_parentFilter;
    std::unique_ptr<Placement> m_placement;
};
