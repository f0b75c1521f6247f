/*
 * Keeps one TextBlockEditor per text id and connects them to the GUI server's show and hide
 * requests. showEditText creates an editor, or reuses the one already open for that id, and tags
 * it with the id. The editor's accepted and rejected signals come back through sender() to
 * hideEditText. hideEditText removes the editor from the table, schedules its deletion and sends
 * the typed or initial text to the engine client.
 */
#include "view/textblocktool.h"

#include "core/engineclient.h"
#include "core/guiserver.h"
#include "view/textblockeditor.h"

TextBlockTool::TextBlockTool(QObject* parent, QSettings* settings)
    : QObject(parent)
    , m_settings(settings)
{
}

void TextBlockTool::setMessageBus(const MessageBus& bus)
{
    m_bus = bus;
    // Without a GUI server, the editors are opened and closed only by calling the slots directly.
    if (m_bus.guiServer) {
        connect(m_bus.guiServer, &GuiInterface::showEditText, this, &TextBlockTool::showEditText);
        connect(m_bus.guiServer, &GuiInterface::hideEditText, this, &TextBlockTool::hideEditText);
    }
}

void TextBlockTool::setViewWidget(QWidget* view)
{
    m_view = view;
}

void TextBlockTool::showEditText(int id, QRectF position, double scale, AnnotationTextProperties props, QString text)
{
    TextBlockEditor* editor = m_editors.value(id);
    const bool isNew = !editor;
    if (isNew) {
        // No editor is created until a view widget is set; the request is dropped without any
        // reply.
        if (!m_view)
            return;
        editor = new TextBlockEditor(m_view, m_settings);
        m_editors.insert(id, editor);
    }
    // The id is stored on the editor so that acceptTextBlock and rejectTextBlock can find it
    // through sender().
    editor->setProperty(IdProperty, id);
    // UniqueConnection keeps a reused editor from being connected twice, which would make it close
    // twice.
    connect(editor, &TextBlockEditor::accepted, this, &TextBlockTool::acceptTextBlock, Qt::UniqueConnection);
    connect(editor, &TextBlockEditor::rejected, this, &TextBlockTool::rejectTextBlock, Qt::UniqueConnection);
    editor->edit(position, scale, props, text, isNew);
}

void TextBlockTool::hideEditText(int id, bool commitText)
{
    // take removes the entry first, so a second hide for the same id returns at the null check.
    TextBlockEditor* editor = m_editors.take(id);
    if (!editor)
        return;
    disconnect(editor, nullptr, this, nullptr);
    // Cancelling sends back the initial text, the one the editor was created with, so the engine
    // gets a reply even on a revert.
    const QString text = commitText ? editor->text() : editor->initialText();
    editor->hide();
    // deleteLater, because this is often reached from the editor's own accepted or rejected
    // signal.
    editor->deleteLater();
    if (m_bus.engineClient)
        emit m_bus.engineClient->updateText(id, text);
}

void TextBlockTool::acceptTextBlock()
{
    // sender() is null when the slot is called directly, and then nothing happens.
    if (sender())
        hideEditText(sender()->property(IdProperty).toInt(), true);
}

void TextBlockTool::rejectTextBlock()
{
    if (sender())
        hideEditText(sender()->property(IdProperty).toInt(), false);
}

void TextBlockTool::acceptText(int id)
{
    hideEditText(id, true);
}

void TextBlockTool::rejectText(int id)
{
    hideEditText(id, false);
}
