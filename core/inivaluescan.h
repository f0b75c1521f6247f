#pragma once

#include <QByteArray>

// What the values of INI text turn into when QSettings reads them, found without letting Qt
// decode them: the serialized values are measured, and one that Qt reads through QDataStream
// ("@Variant(...)", "@DateTime(...)") is walked without recursion, so that a list nested
// thousands of levels deep, which would overflow the stack inside Qt's reader, is measured
// instead of loaded. The text is split into lines, keys and values, and the values unescaped,
// exactly as Qt's INI reader does it.
struct IniValueScan
{
    // The deepest nesting of lists, maps and hashes in one serialized value (0: none holds
    // another value). The walk stops once it passes the limit given to scan.
    int deepestNesting = 0;
    // Some serialized value is or holds a picture (an image, pixmap, bitmap, icon or cursor);
    // the scan stops at the first.
    bool holdsPicture = false;
    // The characters of all serialized values together, "@Variant(" and ")" included, as Qt
    // hands them to its decoder. The scan stops once they pass the limit given to it, before it
    // walks the value that passed it.
    qint64 serializedSize = 0;
    // The characters of the largest one, counted the same way; the scan stops once one passes
    // the limit given to it for a single value.
    qint64 largestSerializedValue = 0;
    // Some value is no plain text for QSettings: "@Variant(...)", "@ByteArray(...)",
    // "@Rect(...)" and the like (a value beginning "@@" is plain text).
    bool hasSerializedValues = false;

    static IniValueScan scan(const QByteArray& text, int nestingLimit, qint64 valueSizeLimit, qint64 sizeLimit);
    // Whether some value is no plain text, found without decoding any.
    static bool holdsSerializedValue(const QByteArray& text);

private:
    static IniValueScan scan(const QByteArray& text, int nestingLimit, qint64 valueSizeLimit, qint64 sizeLimit,
                             bool measure);
};
