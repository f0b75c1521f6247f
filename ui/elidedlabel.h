#pragma once

#include <QLabel>
#include <QString>

// A one-line label that, while narrower than its text, shows the text cut at the end with "…"
// and offers the whole text as its tool tip. Bold runs of rich text stay bold.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // Takes the place of QLabel::setText: the text given here is the whole text.
    void setText(const QString& text);
    QString fullText() const { return m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateShownText();

    QString m_fullText;
};
