#include "core/inivaluescan.h"

#include <QDataStream>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QTextCodec>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace inivaluescan {
namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isSpecial(char c)
{
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}

// One logical line of INI text: a backslash or a quote carries it over line ends, a ';' at its
// start makes the rest of the physical line a comment. equals is the first '=' outside quotes
// (-1: none). Returns false at the end of the text.
struct Line
{
    int start = 0;
    int end = 0;
    int equals = -1;
};

bool nextLine(const QByteArray& text, int& position, Line& line)
{
    const int size = text.size();
    bool quoted = false;
    line.equals = -1;
    line.start = position;
    while (line.start < size && isSpace(text.at(line.start)))
        ++line.start;
    int i = line.start;
    while (i < size) {
        while (i < size && !isSpecial(text.at(i)))
            ++i;
        if (i == size)
            break;
        const char c = text.at(i++);
        if (c == '=') {
            if (!quoted && line.equals == -1)
                line.equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == line.start + 1) {
                ++line.start;
            } else if (!quoted) {
                --i;
                break;
            }
        } else if (c == '\\') {
            if (i < size) {
                const char escaped = text.at(i++);
                if (i < size) {
                    const char next = text.at(i);
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (c == '"') {
            quoted = !quoted;
        } else {  // ';'
            if (i == line.start + 1) {
                while (i < size && text.at(i) != '\n' && text.at(i) != '\r')
                    ++i;
                line.start = i;
            } else if (!quoted) {
                --i;
                break;
            }
        }
    }
    position = i;
    line.end = i;
    return line.end > line.start;
}

void chopTrailingSpaces(QString& value, int limit)
{
    int n = value.size();
    while (n > limit && (value.at(n - 1) == QLatin1Char(' ') || value.at(n - 1) == QLatin1Char('\t')))
        --n;
    value.truncate(n);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char simpleEscape(char c)
{
    switch (c) {
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    case '"': return '"';
    case '?': return '?';
    case '\'': return '\'';
    case '\\': return '\\';
    default: return 0;
    }
}

// The value text [from, to) unescaped: the text itself, or the elements when commas outside
// quotes make it a list. Escapes (\n, \x41, \101, a backslash before a line end), quotes and
// spaces are treated as Qt's INI reader treats them; utf8 is set by a byte-order mark.
QStringList unescapedValues(const QByteArray& text, int from, int to, bool utf8)
{
    // Qt converts each run of plain bytes on its own, dropping a byte-order mark at its start
    static QTextCodec* const utf8Codec = QTextCodec::codecForName("UTF-8");
    QStringList elements;
    QString current;
    bool isList = false;
    bool inQuotes = false;
    bool currentQuoted = false;
    int i = from;
    const auto skipSpaces = [&] {
        while (i < to && (text.at(i) == ' ' || text.at(i) == '\t'))
            ++i;
    };
    skipSpaces();
    int chopLimit = 0;
    // a backslash, or "\x" without digits, at the very end keeps the spaces before it
    bool keepSpaces = false;
    while (i < to) {
        const char c = text.at(i);
        if (c == '\\') {
            ++i;
            if (i >= to) {
                keepSpaces = true;
                break;
            }
            const char escaped = text.at(i++);
            if (const char plain = simpleEscape(escaped)) {
                current += QLatin1Char(plain);
                chopLimit = current.size();
                continue;
            }
            if (escaped == 'x' || (escaped >= '0' && escaped <= '7')) {
                const bool hex = escaped == 'x';
                if (hex && (i >= to || hexDigit(text.at(i)) < 0)) {
                    if (i >= to) {
                        keepSpaces = true;
                        break;
                    }
                    chopLimit = current.size();  // "\x" without digits stands for nothing
                    continue;
                }
                unsigned value = hex ? 0 : unsigned(escaped - '0');
                while (i < to) {
                    const int digit = hex ? hexDigit(text.at(i)) : (text.at(i) >= '0' && text.at(i) <= '7' ? text.at(i) - '0' : -1);
                    if (digit < 0)
                        break;
                    value = (value << (hex ? 4 : 3)) + unsigned(digit);
                    ++i;
                }
                current += QChar(ushort(value & 0xffff));
                chopLimit = current.size();
                continue;
            }
            if (escaped == '\n' || escaped == '\r') {
                if (i < to) {
                    const char next = text.at(i);
                    if ((next == '\n' || next == '\r') && next != escaped)
                        ++i;
                }
            }
            chopLimit = current.size();  // any other escaped character is dropped
            continue;
        }
        if (c == '"') {
            ++i;
            currentQuoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipSpaces();
                chopLimit = current.size();
            }
            continue;
        }
        if (c == ',' && !inQuotes) {
            if (!currentQuoted)
                chopTrailingSpaces(current, chopLimit);
            isList = true;
            elements << current;
            current.clear();
            currentQuoted = false;
            ++i;
            skipSpaces();
            chopLimit = 0;
            continue;
        }
        int j = i + 1;
        while (j < to && text.at(j) != '\\' && text.at(j) != '"' && text.at(j) != ',')
            ++j;
        current += utf8 ? utf8Codec->toUnicode(text.constData() + i, j - i) : QString::fromLatin1(text.constData() + i, j - i);
        i = j;
    }
    if (!keepSpaces && !currentQuoted)
        chopTrailingSpaces(current, chopLimit);
    if (!isList)
        return {current};
    elements << current;
    return elements;
}

// A value of a list, map or hash (or of a text format's property map) still to be read.
struct OpenLevel
{
    enum Key { None, Text, Number } key;
    quint32 remaining;
};

// Reads one QVariant as QVariant::load does; a leaf value is loaded and dropped, a container
// only opens a level. False when the stream failed or holds a type nobody knows: Qt stops there
// too.
// A picture, or a cursor that may hold one: the program stores none, and Qt decodes them and
// writes them back re-encoded, so that their size in the file changes from start to start.
bool isPictureType(quint32 type)
{
    switch (type) {
    case QMetaType::QImage:
    case QMetaType::QPixmap:
    case QMetaType::QBitmap:
    case QMetaType::QIcon:
    case QMetaType::QCursor:
        return true;
    default:
        return false;
    }
}

bool readValue(QDataStream& stream, std::vector<OpenLevel>& open, bool& picture)
{
    // a value outside every container ends the walk: it need not be loaded
    const bool leafMatters = !open.empty();
    quint32 type = 0;
    stream >> type;
    if (stream.status() != QDataStream::Ok)
        return false;
    if (stream.version() < QDataStream::Qt_5_0) {
        // the type numbers of the older format
        if (type == 127)
            type = QMetaType::User;
        else if (type >= 128 && type != QMetaType::User)
            type -= 97;
        else if (type == 75)
            type = QMetaType::QSizePolicy;
        else if (type > 75 && type <= 86)
            type -= 1;
    }
    if (stream.version() >= QDataStream::Qt_4_2) {
        qint8 isNull = 0;
        stream >> isNull;
    }
    if (type == QMetaType::User) {
        QByteArray name;
        stream >> name;
        type = quint32(QMetaType::type(name.constData()));
        if (type == QMetaType::UnknownType)
            return false;
    }
    if (isPictureType(type)) {
        picture = true;
        return false;  // the walk ends here: such a file is refused whatever else it holds
    }
    quint32 count = 0;
    switch (type) {
    case QMetaType::QVariantList:
        stream >> count;
        open.push_back({OpenLevel::None, count});
        break;
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        stream >> count;
        open.push_back({OpenLevel::Text, count});
        break;
    case QMetaType::QTextFormat: {
        qint32 formatType = 0;
        stream >> formatType >> count;
        open.push_back({OpenLevel::Number, count});
        break;
    }
    case QMetaType::QVariant:
        open.push_back({OpenLevel::None, 1});
        break;
    default: {
        const int id = int(type);
        if (!QMetaType::isRegistered(id) || QMetaType::sizeOf(id) <= 0) {
            // an invalid value: the older format still carries an empty text for it
            if (stream.version() < QDataStream::Qt_5_0) {
                QString nothing;
                stream >> nothing;
            }
            break;
        }
        if (!leafMatters)
            break;
        const std::unique_ptr<void, std::function<void(void*)>> value(
            QMetaType::create(id), [id](void* created) { QMetaType::destroy(id, created); });
        if (!value || !QMetaType::load(stream, id, value.get()))
            return false;
    }
    }
    return stream.status() == QDataStream::Ok;
}

// The nesting of the serialized value in bytes, walked without recursion; at most limit + 1.
int nestingOf(const QByteArray& bytes, QDataStream::Version version, int limit, bool& picture)
{
    QDataStream stream(bytes);
    stream.setVersion(version);
    std::vector<OpenLevel> open;
    int deepest = 0;
    for (;;) {
        try {
            if (!readValue(stream, open, picture))
                break;
        } catch (const std::bad_alloc&) {
            break;  // a value that claims more memory than there is: Qt's reader throws there too
        }
        deepest = std::max(deepest, int(open.size()));
        if (deepest > limit)
            break;
        while (!open.empty() && open.back().remaining == 0)
            open.pop_back();
        if (open.empty())
            break;
        OpenLevel& level = open.back();
        --level.remaining;
        if (level.key == OpenLevel::Text) {
            QString key;
            stream >> key;
        } else if (level.key == OpenLevel::Number) {
            qint32 key = 0;
            stream >> key;
        }
    }
    return deepest;
}

}  // namespace
}  // namespace inivaluescan

IniValueScan IniValueScan::scan(const QByteArray& text, int nestingLimit, qint64 valueSizeLimit, qint64 sizeLimit)
{
    return scan(text, nestingLimit, valueSizeLimit, sizeLimit, true);
}

bool IniValueScan::holdsSerializedValue(const QByteArray& text)
{
    return scan(text, 0, 0, 0, false).hasSerializedValues;
}

IniValueScan IniValueScan::scan(const QByteArray& text, int nestingLimit, qint64 valueSizeLimit, qint64 sizeLimit,
                               bool measure)
{
    using namespace inivaluescan;
    IniValueScan result;
    const bool utf8 = text.startsWith("\xef\xbb\xbf");
    int position = utf8 ? 3 : 0;
    Line line;
    while (nextLine(text, position, line)) {
        if (text.at(line.start) == '[' || line.equals < 0)
            continue;  // a section, a comment or a line without a value
        const QStringList values = unescapedValues(text, line.equals + 1, line.end, utf8);
        const auto serialized = [](const QString& value) {
            return value.startsWith(QLatin1Char('@')) && !value.startsWith(QLatin1String("@@"))
                   && value.endsWith(QLatin1Char(')')) && value.contains(QLatin1Char('('));
        };
        // text holding a NUL character is written back as "@String(...)"
        const auto writtenSerialized = [&serialized](const QString& value) {
            return serialized(value) || value.contains(QChar(0));
        };
        if (std::none_of(values.begin(), values.end(), writtenSerialized))
            continue;
        if (std::any_of(values.begin(), values.end(), serialized)) {
            result.hasSerializedValues = true;
            if (!measure)
                return result;
        } else if (!measure) {
            continue;
        }
        // A list with a serialized element is written back as one serialized list: each element
        // then takes at most twice its characters (text as UTF-16) and its type, so a file that
        // passes here still passes once QSettings has written it again.
        qint64 lineSize = 0;
        if (values.size() == 1) {
            lineSize = values.first().size() + (serialized(values.first()) ? 0 : 9);
        } else {
            for (const QString& value : values)
                lineSize += 2 * qint64(value.size()) + 16;
        }
        result.serializedSize += lineSize;
        result.largestSerializedValue = std::max(result.largestSerializedValue, lineSize);
        if (result.largestSerializedValue > valueSizeLimit || result.serializedSize > sizeLimit)
            return result;
        for (const QString& value : values) {
            if (!serialized(value))
                continue;
            QDataStream::Version version = QDataStream::Qt_4_0;
            int offset = 0;
            if (value.startsWith(QLatin1String("@Variant("))) {
                offset = 9;
            } else if (value.startsWith(QLatin1String("@DateTime("))) {
                version = QDataStream::Qt_5_6;
                offset = 10;
            } else {
                continue;
            }
            // written back inside its list, the value lies one level deeper
            const int listLevel = values.size() > 1 ? 1 : 0;
            const int nesting =
                nestingOf(value.mid(offset).toLatin1(), version, nestingLimit, result.holdsPicture) + listLevel;
            result.deepestNesting = std::max(result.deepestNesting, nesting);
            if (result.deepestNesting > nestingLimit || result.holdsPicture)
                return result;
        }
    }
    return result;
}
