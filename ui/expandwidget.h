#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

// Stand-in for the small frame that stands for a collapsed tool toolbar in the main window.
class ExpandWidget : public QFrame
{
    Q_OBJECT

public:
    explicit ExpandWidget(QWidget* parent = nullptr);

    // Shows the first character of title.
    void setTitle(const QString& title);
    QToolButton* expandButton() const;

signals:
    void expandClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* _label;
    QToolButton* _button;
};
