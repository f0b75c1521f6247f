#pragma once

#include "core/annotationtextproperties.h"
#include "core/messagebus.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSettings>

class QWidget;
class TextBlockEditor;

// Keeps one editor per text item being edited and sends the text back to the engine when the
// editor closes.
class TextBlockTool : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* IdProperty = "TextBlockTool_TextBlockId";

    // `settings` gives the editors the text style of a text item that carries no font.
    explicit TextBlockTool(QObject* parent, QSettings* settings = nullptr);

    void setMessageBus(const MessageBus& bus);
    // The editors' parent; none is opened before it is set.
    void setViewWidget(QWidget* view);
    TextBlockEditor* editor(int id) const { return m_editors.value(id); }

public slots:
    void showEditText(int id, QRectF position, double scale, AnnotationTextProperties props, QString text);
    void hideEditText(int id, bool commitText);

protected slots:
    void acceptTextBlock();
    void rejectTextBlock();
    void acceptText(int id);
    void rejectText(int id);

private:
    MessageBus m_bus;
    QPointer<QSettings> m_settings;
    QPointer<QWidget> m_view;
    QHash<int, TextBlockEditor*> m_editors;
};
