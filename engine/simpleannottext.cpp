#include "engine/simpleannottext.h"

SimpleAnnotText::SimpleAnnotText(DrawEngineScene* scene, int id)
    : ItemInterface(scene, id)
{
    m_typeItem = TextKind;
    m_typeOpt = TextOptions;
    m_typeName = QStringLiteral("SIMPLE_TEXT");
}

void SimpleAnnotText::setText(const QString& text)
{
    memento->text = text;
}

QString SimpleAnnotText::text() const
{
    return memento->text;
}

ItemInterface* SimpleAnnotText::cloneItem() const
{
    return new SimpleAnnotText;
}

void SimpleAnnotText::fillPathByMouseMove(const QPointF&, bool)
{
    QPainterPath frame;
    frame.addRect(m_dragRect);
    memento->textFramePath = frame;
    memento->drawPath = frame;
}
