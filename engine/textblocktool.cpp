/*
 * A QObject with a parent and nothing more.
 */
#include "engine/textblocktool.h"

TextBlockTool::TextBlockTool(QObject* parent)
    : QObject(parent)
{
}
