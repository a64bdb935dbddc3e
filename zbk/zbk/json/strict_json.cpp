#include "zbk/json/strict_json.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonParseError>
#include <QtCore/QSet>

#include <cstddef>
#include <vector>

namespace zbk::json {

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Ends a token that is not a string or a bracket: a number, true, false, null, or garbage.
bool ends_token(char c)
{
    return is_space(c) || c == ',' || c == ':' || c == '[' || c == ']' || c == '{' || c == '}'
        || c == '"';
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One UTF-8 sequence at data[i], checked as Qt's parser checks it (no overlong forms, no
// surrogates, nothing above U+10FFFF, nothing cut short); its length, or 0 when Qt refuses it.
int utf8_sequence(const char* data, int size, int i, uint& code_point)
{
    const uchar lead = uchar(data[i]);
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    }
    int length = 0;
    uint minimum = 0;
    if (lead <= 0xC1) {
        return 0;
    } else if (lead < 0xE0) {
        length = 2;
        minimum = 0x80;
        code_point = lead & 0x1F;
    } else if (lead < 0xF0) {
        length = 3;
        minimum = 0x800;
        code_point = lead & 0x0F;
    } else if (lead < 0xF5) {
        length = 4;
        minimum = 0x10000;
        code_point = lead & 0x07;
    } else {
        return 0;
    }
    if (size - i < length)
        return 0;
    for (int k = 1; k < length; ++k) {
        const uchar next = uchar(data[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code_point = (code_point << 6) | (next & 0x3F);
    }
    if (code_point < minimum || (code_point >= 0xD800 && code_point <= 0xDFFF)
        || code_point > 0x10FFFF)
        return 0;
    return length;
}

// Appends a code point as Qt's parser does, including its arithmetic for the values above
// U+FFFF that an escape of a byte above 0x7F yields (a signed char taken as unsigned).
void append_code_point(QString& text, uint code_point)
{
    if (code_point >= 0x10000) {
        text.append(QChar(ushort((code_point >> 10) + 0xD7C0)));
        text.append(QChar(ushort(code_point % 0x400 + 0xDC00)));
    } else {
        text.append(QChar(ushort(code_point)));
    }
}

// A string as Qt's parser keeps it. Without escapes Qt keeps the UTF-8 bytes and compares two
// such keys with strncmp, which stops at a NUL byte; with escapes it keeps UTF-16 code units
// and compares two such keys unit by unit. A key of each kind is compared code point by code
// point, the UTF-16 side read as QStringIterator reads it (an unpaired surrogate counts as
// U+FFFD). A byte order mark is a character like any other inside a string.
struct string_form {
    bool utf16 = false;
    QByteArray raw; // without escapes: the bytes between the quotes
    QString text; // the characters; with escapes exactly Qt's UTF-16 units
};

// Reads the string whose opening quote is at `at`. Answers the offset after its closing quote,
// or -1 when Qt's parser refuses the string (bad UTF-8, a cut-short escape, no closing quote):
// Qt stops there, so nothing after it is parsed.
int read_string(const QByteArray& text, int at, string_form* form)
{
    const int size = text.size();
    const char* data = text.constData();
    int i = at + 1;
    bool escaped = false;
    QString decoded;
    while (i < size) {
        const char c = data[i];
        if (c == '"')
            break;
        uint code_point = 0;
        if (c == '\\') {
            escaped = true;
            if (i + 1 >= size)
                return -1;
            const char kind = data[i + 1];
            i += 2;
            switch (kind) {
            case 'b':
                code_point = 0x8;
                break;
            case 'f':
                code_point = 0xC;
                break;
            case 'n':
                code_point = 0xA;
                break;
            case 'r':
                code_point = 0xD;
                break;
            case 't':
                code_point = 0x9;
                break;
            case 'u':
                if (size - i < 4)
                    return -1;
                for (int k = 0; k < 4; ++k, ++i) {
                    const int digit = hex_digit(data[i]);
                    if (digit < 0)
                        return -1;
                    code_point = code_point * 16 + uint(digit);
                }
                break;
            default:
                // Qt takes any other escaped byte as itself, read through a signed char.
                code_point = uint(int(static_cast<signed char>(kind)));
                break;
            }
        } else {
            const int length = utf8_sequence(data, size, i, code_point);
            if (length == 0)
                return -1;
            i += length;
        }
        if (form)
            append_code_point(decoded, code_point);
    }
    // Qt wants at least one byte after the closing quote.
    if (i + 1 >= size)
        return -1;
    if (form) {
        form->utf16 = escaped;
        form->raw = escaped ? QByteArray() : text.mid(at + 1, i - at - 1);
        form->text = decoded;
    }
    return i + 1;
}

// The characters of a UTF-16 key as Qt compares them with a UTF-8 key: valid pairs stay,
// unpaired surrogates become U+FFFD.
QString as_code_points(const QString& units)
{
    QString folded;
    folded.reserve(units.size());
    for (int i = 0; i < units.size(); ++i) {
        const QChar unit = units.at(i);
        if (!unit.isSurrogate()) {
            folded.append(unit);
        } else if (unit.isHighSurrogate() && i + 1 < units.size()
            && units.at(i + 1).isLowSurrogate()) {
            folded.append(unit);
            folded.append(units.at(++i));
        } else {
            folded.append(QChar(QChar::ReplacementCharacter));
        }
    }
    return folded;
}

// What strncmp followed by a length comparison sees of escape-free UTF-8 bytes: up to the first
// NUL, then only the length. Without a NUL, the bytes themselves; with one, the bytes up to it
// and the length, a form no NUL-free key can take.
QByteArray as_strncmp_sees(const QByteArray& raw)
{
    const int nul = raw.indexOf('\0');
    if (nul < 0)
        return raw;
    return raw.left(nul + 1) + QByteArray::number(raw.size());
}

// Keys that one of Qt's three comparisons finds equal; with no such pair Qt merges nothing.
// Keys are equal in one of these forms exactly when that comparison finds them equal: the
// bytes as strncmp sees them between two keys without escapes, the UTF-16 units between two
// keys with escapes, and the code points between one of each kind.
class key_forms {
public:
    // Whether the key repeats an earlier one in one of the forms; records it otherwise.
    bool repeats(const string_form& key)
    {
        if (!key.utf16) {
            const QByteArray seen = as_strncmp_sees(key.raw);
            if (raw_bytes.contains(seen) || escaped_code_points.contains(key.text))
                return true;
            raw_bytes.insert(seen);
            raw_code_points.insert(key.text);
            return false;
        }
        const QString folded = as_code_points(key.text);
        if (escaped_units.contains(key.text) || raw_code_points.contains(folded))
            return true;
        escaped_units.insert(key.text);
        escaped_code_points.insert(folded);
        return false;
    }

private:
    QSet<QByteArray> raw_bytes;
    QSet<QString> escaped_units;
    QSet<QString> raw_code_points;
    QSet<QString> escaped_code_points;
};

// An open bracket of the scan. An object keeps where its keys are, not the keys themselves:
// what a deep or long document costs stays a few bytes per bracket and key.
struct container {
    bool object = false;
    bool expect_key = false; // inside an object, before a key
    std::vector<int> key_offsets; // the opening quote of each key, in document order
};

// Qt's parser refuses a document nested deeper than this, before it reads any further.
constexpr std::size_t qt_nesting_limit = 1024;

// Whether Qt's parser, completing an object of these keys, merges two of them, and the offset
// of the key it is reported by: the first one that repeats an earlier one.
//
// Qt sorts an object's members when the object is complete and then merges only neighbours
// that compare equal; its comparison is not transitive between keys with and without escapes
// (raw "a<NUL>b" and "a<NUL>d" are equal to strncmp, while "a\u0000c" lies between them), so
// two keys that compare equal need not meet. Which keys meet is decided by Qt's own sort: an
// object of the same keys in the same order, each with a plain value that Qt does not leak,
// is given to Qt, and any member fewer means Qt merges.
int merged_key_offset(const QByteArray& text, const std::vector<int>& key_offsets)
{
    if (key_offsets.size() < 2)
        return -1;
    key_forms forms;
    int first_repeat = -1;
    for (const int at : key_offsets) {
        string_form key;
        read_string(text, at, &key);
        if (forms.repeats(key) && first_repeat < 0)
            first_repeat = at;
    }
    if (first_repeat < 0)
        return -1;
    QByteArray same_keys = "{";
    for (const int at : key_offsets) {
        const int after = read_string(text, at, nullptr);
        same_keys += text.mid(at, after - at);
        same_keys += ":0,";
    }
    same_keys[same_keys.size() - 1] = '}';
    QJsonParseError problem;
    const QJsonDocument document = QJsonDocument::fromJson(same_keys, &problem);
    // Keys Qt read once are read again; should it refuse them now, the document is refused
    // rather than given to Qt with a doubt.
    if (problem.error != QJsonParseError::NoError)
        return first_repeat;
    return std::size_t(document.object().size()) < key_offsets.size() ? first_repeat : -1;
}

} // namespace

int duplicate_key_offset(const QByteArray& text, QString* key)
{
    const int size = text.size();
    const char* data = text.constData();
    int i = 0;
    if (text.startsWith("\xEF\xBB\xBF"))
        i = 3;
    // The scan is deliberately lenient: it follows brackets, strings and object keys and steps
    // over everything else, so that wherever Qt's parser goes on, the scan has gone too. It
    // stops only where Qt's parser stops for certain: at a string Qt refuses, and at a bracket
    // nested deeper than Qt reads. An object is judged when it closes, as Qt merges its keys
    // only then.
    std::vector<container> open;
    while (i < size) {
        const char c = data[i];
        if (is_space(c)) {
            ++i;
            continue;
        }
        if (!open.empty() && open.back().object && open.back().expect_key && c == '"') {
            const int start = i;
            i = read_string(text, i, nullptr);
            if (i < 0)
                return -1;
            open.back().key_offsets.push_back(start);
            open.back().expect_key = false;
            continue;
        }
        switch (c) {
        case '{':
        case '[':
            // Qt refuses the document here, before any object after this point is complete.
            if (open.size() >= qt_nesting_limit)
                return -1;
            open.push_back(container {});
            open.back().object = c == '{';
            open.back().expect_key = open.back().object;
            ++i;
            break;
        case '}':
        case ']': {
            if (open.empty())
                return -1;
            // Qt completes, sorts and merges an object only at its closing brace.
            if (c == '}' && open.back().object) {
                const int at = merged_key_offset(text, open.back().key_offsets);
                if (at >= 0) {
                    if (key) {
                        string_form name;
                        read_string(text, at, &name);
                        *key = name.text;
                    }
                    return at;
                }
            }
            open.pop_back();
            if (open.empty())
                return -1; // the end of the top-level value
            ++i;
            break;
        }
        case ',':
            if (!open.empty() && open.back().object)
                open.back().expect_key = true;
            ++i;
            break;
        case ':':
            ++i;
            break;
        case '"':
            i = read_string(text, i, nullptr);
            if (i < 0 || open.empty())
                return -1;
            break;
        default:
            while (i < size && !ends_token(data[i]))
                ++i;
            if (open.empty())
                return -1;
            break;
        }
    }
    return -1;
}

QJsonDocument parse(const QByteArray& text, QString* error, int* offset)
{
    QString key;
    const int at = duplicate_key_offset(text, &key);
    if (at >= 0) {
        if (error)
            *error = QStringLiteral("the key \"%1\" appears twice in one object").arg(shown(key));
        if (offset)
            *offset = at;
        return QJsonDocument();
    }
    QJsonParseError problem;
    QJsonDocument document = QJsonDocument::fromJson(text, &problem);
    if (problem.error != QJsonParseError::NoError) {
        if (error)
            *error = problem.errorString();
        if (offset)
            *offset = problem.offset;
        return QJsonDocument();
    }
    return document;
}

QString shown(const QString& text)
{
    const auto printable = [](uint code_point) {
        return QChar::isPrint(code_point) && code_point != QChar::LineSeparator
            && code_point != QChar::ParagraphSeparator;
    };
    const auto escape
        = [](ushort unit) { return QStringLiteral("\\u%1").arg(unit, 4, 16, QLatin1Char('0')); };
    QString shown_text;
    shown_text.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const QChar low = text.at(++i);
            if (printable(QChar::surrogateToUcs4(c, low))) {
                shown_text += c;
                shown_text += low;
            } else {
                shown_text += escape(c.unicode());
                shown_text += escape(low.unicode());
            }
            continue;
        }
        if (printable(c.unicode()))
            shown_text += c;
        else
            shown_text += escape(c.unicode());
    }
    return shown_text;
}

} // namespace zbk::json
