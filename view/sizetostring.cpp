/*
 * Formats a size as width, the letter x, then height.
 */
#include "view/sizetostring.h"

QString SizeToString(const QSize& size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}
