#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

// The small frame that stands for a collapsed tool toolbar in the main window's panel: the
// first letter of the toolbar's title over an expand button. A press anywhere on it, or a
// click on the button, asks for the toolbar back (expandClicked).
class ExpandWidget : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(bool expandedMode READ expandedMode WRITE setExpandedMode)

public:
    explicit ExpandWidget(QWidget* parent = nullptr);
    ExpandWidget(const QString& title, QWidget* parent);

    // Shows the first character of title.
    void setTitle(const QString& title);
    QString shownTitle() const;
    QToolButton* expandButton() const;

    bool expandedMode() const { return _expandedMode; }
    // An expanded-mode widget lets mouse events through to what lies below it.
    void setExpandedMode(bool value);

signals:
    void expandClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private slots:
    void on_expButton_clicked();

private:
    QLabel* _label;
    QToolButton* _button;
    bool _expandedMode = false;
};
