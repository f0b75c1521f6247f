#pragma once

#include "core/annotationtextproperties.h"
#include "view/widgethelper.h"

#include <QPointer>
#include <QSettings>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// The small editor laid over a text item while it is typed: Control+Return or OK commits,
// Escape or Cancel reverts. A child of the view widget.
class TextBlockEditor : public QWidget, public WidgetHelper
{
    Q_OBJECT
public:
    // `settings`, when given, supplies the "text" style for a text item that carries no font.
    explicit TextBlockEditor(QWidget* parent, QSettings* settings = nullptr);

    // `position` in logical view pixels; `scale` multiplies the font size.
    void edit(const QRectF& position, double scale, const AnnotationTextProperties& props, const QString& text,
              bool isNew);
    QString text() const;
    QString initialText() const { return m_initialText; }
    QPlainTextEdit* textArea() const { return m_textEdit; }
    // The text area's style sheet for a font, a text colour and the see-through background.
    static QString styleSheetFor(const QString& objectName, const QFont& font, const QColor& color);

public slots:
    void accept();
    void reject();

signals:
    void accepted();
    void rejected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool handleSpecialEditorKeys(QKeyEvent* event);

private slots:
    void adjustmentsOfScroll();

private:
    QFont textSettingsFont() const;

    QPointer<QSettings> m_settings;
    QPlainTextEdit* m_textEdit = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QRect m_textAreaRect;
    QRect m_editorRect;
    QString m_initialText;
    QRect m_baseGeometry;
};
