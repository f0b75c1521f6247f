#pragma once

#include <QColorDialog>
#include <QPointer>
#include <QPushButton>

// A colour swatch: a push button whose background shows its colour. With editOnClick (the
// default) a click opens a colour dialog and an accepted new colour is taken and announced
// with colorChanged(); without it a click is left to the owner (a palette cell).
class SelectColorButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool editOnClick MEMBER m_editOnClick)

public:
    explicit SelectColorButton(QWidget* parent = nullptr);
    ~SelectColorButton() override;

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool editOnClick() const { return m_editOnClick; }
    void setEditOnClick(bool edit) { m_editOnClick = edit; }
    // The colour dialog while it is open; null otherwise.
    QColorDialog* colorDialog() const { return m_dialog; }
    void displayColor();

signals:
    void colorChanged();

protected slots:
    void on_clicked();
    void on_acceptedColorDialog();
    void on_rejectedColorDialog();

private:
    void releaseDialog();

    QColor m_color{Qt::black};
    bool m_editOnClick = true;
    QPointer<QColorDialog> m_dialog;
};
