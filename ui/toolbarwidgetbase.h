#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class FloatingBarSupport;
class QWindowStateChangeEvent;

// Base of the bars built from plain widgets (the main toolbar and the snapshot share bar): a
// translucent panel painted as one rounded rectangle, dragging by the background while
// movable, an optional refusal to close, and a deferred hand-back of activation to the main
// window after the bar was shown or clicked.
class ToolBarWidgetBase : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY fillColorChanged)
    Q_PROPERTY(bool disableClose READ disableClose WRITE setDisableClose)
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius)
    Q_PROPERTY(bool movable READ isMovable WRITE setMovable NOTIFY movableChanged)

public:
    explicit ToolBarWidgetBase(QWidget* parent = nullptr);
    ~ToolBarWidgetBase() override;

    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor& color);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    bool isMovable() const { return m_movable; }
    void setMovable(bool movable);
    bool disableClose() const { return m_disableClose; }
    void setDisableClose(bool disable) { m_disableClose = disable; }

    // The window that gets the activation back after a click on the bar; none by default.
    void setMainWindow(QWidget* window);
    QWidget* mainWindow() const { return m_mainWindow; }
    // Gives the activation back to the main window on the next turn of the event loop.
    void restoreAppFocus();
    // Re-polishes a child after its object name or a dynamic property changed.
    static void updateActionWidget(QWidget* widget);

signals:
    void movableChanged(bool movable);
    void fillColorChanged(const QColor& color);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

    virtual void parentWindowStateChnaged(QWindowStateChangeEvent* e);
    // A true result consumes the event.
    virtual bool stb_mousePressEvent(QMouseEvent* e);
    virtual bool stb_mouseMoveEvent(QMouseEvent* e);
    virtual bool stb_mouseReleaseEvent(QMouseEvent* e);

private:
    // Without a compositor a translucent window shows black corners: cut them off instead.
    void updateShapeMask();

    QColor m_fillColor;
    double m_cornerRadius = 0;
    bool m_disableClose = false;
    bool m_movable = false;
    QPointer<QWidget> m_mainWindow;
    FloatingBarSupport* m_support;
};
