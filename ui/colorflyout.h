#pragma once

#include "view/toolbarflyout.h"
#include "view/widgethelper.h"

#include <QColor>

#include <functional>

class SelectColorButton;

// A small colour picker: seven fixed colours and a custom one chosen in the colour dialog. Any
// pick, even of the current colour, reports colorClicked. Nothing in the program opens it.
class ColorFlyout : public ToolBarFlyout, public WidgetHelper
{
    Q_OBJECT

public:
    // Asks for a colour starting at `initial`; an invalid colour when the user cancels.
    using ColorAsker = std::function<QColor(const QColor& initial, QWidget* parent)>;

    // action anchors and opens the flyout.
    ColorFlyout(QAction* action, QToolBar* toolBar);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    void setColorAsker(const ColorAsker& asker) { m_askColor = asker; }
    SelectColorButton* customColorButton() const { return m_customButton; }

signals:
    void colorClicked();

private slots:
    void on_colorSelectClicked();
    void on_customColorButton_clicked();

private:
    SelectColorButton* m_customButton = nullptr;
    QColor m_color = Qt::black;
    ColorAsker m_askColor;
};
