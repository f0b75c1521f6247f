#include "view/masktool.h"

MaskTool::MaskTool(QObject* parent)
    : QObject(parent)
{
}
