// The duplicate-key guard of JSON from outside, differential against a small parser of our
// own. The reference parser below follows Qt 5.15's JSON grammar exactly (where Qt's parser
// stops, what it accepts) but keeps every member of every object and merges nothing; which of
// an object's keys Qt takes for one key is asked of Qt itself, with plain values that Qt does
// not leak. Then:
//   - an object Qt's parser completes that holds two keys Qt takes for one must be refused by
//     the guard (otherwise Qt leaks);
//   - a document without such keys must read through the guard exactly as Qt reads it: the
//     guard refuses nothing Qt reads;
//   - the reference must accept exactly what Qt accepts, so that the first two checks cover
//     every document Qt reads.
//   - a refusal names the key in characters that all print and keep the log line whole.
// Any difference aborts. Leak detection catches what the checks could miss.
#include "fuzz_support.h"
#include "zbk/json/strict_json.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonParseError>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// One object as the reference saw it: each key's text between its quotes, byte for byte.
struct object_seen {
    std::vector<QByteArray> keys;
    bool completed = false;
};

class reference_parser {
public:
    explicit reference_parser(const QByteArray& text)
        : p(reinterpret_cast<const unsigned char*>(text.constData()))
        , end(p + text.size())
    {
    }

    // Whether Qt's grammar takes the whole text; `objects` holds every object begun.
    bool document()
    {
        if (end - p > 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
            p += 3;
        skip_space();
        if (p >= end)
            return false;
        const unsigned char first = *p++;
        bool ok = false;
        if (first == '[')
            ok = array();
        else if (first == '{')
            ok = object();
        if (!ok)
            return false;
        skip_space();
        return p == end;
    }

    std::vector<object_seen> objects;

private:
    static bool is_space(unsigned char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }

    void skip_space()
    {
        while (p < end && is_space(*p))
            ++p;
    }

    // The next significant byte, taken; 0 at the end.
    unsigned char next()
    {
        skip_space();
        return p < end ? *p++ : 0;
    }

    bool enter() { return ++depth <= 1024; }

    bool object()
    {
        if (!enter())
            return false;
        const size_t index = objects.size();
        objects.push_back({});
        unsigned char token = next();
        while (token == '"') {
            const unsigned char* start = p;
            if (!string())
                return false;
            objects[index].keys.push_back(
                QByteArray(reinterpret_cast<const char*>(start), int(p - start - 1)));
            if (next() != ':')
                return false;
            skip_space();
            if (p >= end || !value())
                return false;
            token = next();
            if (token != ',')
                break;
            token = next();
            if (token == '}')
                return false;
        }
        if (token != '}')
            return false;
        --depth;
        objects[index].completed = true;
        return true;
    }

    bool array()
    {
        if (!enter())
            return false;
        skip_space();
        if (p >= end)
            return false;
        if (*p == ']') {
            ++p;
        } else {
            for (;;) {
                skip_space();
                if (p >= end || !value())
                    return false;
                const unsigned char token = next();
                if (token == ']')
                    break;
                if (token != ',')
                    return false;
            }
        }
        --depth;
        return true;
    }

    bool literal(const char* rest, std::ptrdiff_t needed)
    {
        if (end - p < needed)
            return false;
        for (; *rest; ++rest, ++p) {
            if (*p != static_cast<unsigned char>(*rest))
                return false;
        }
        return true;
    }

    bool value()
    {
        const unsigned char c = *p++;
        switch (c) {
        case 'n':
            return literal("ull", 4);
        case 't':
            return literal("rue", 4);
        case 'f':
            return literal("alse", 5);
        case '"':
            return string();
        case '[':
            return array();
        case '{':
            return object();
        case ',':
        case ']':
        case '}':
            return false;
        default:
            --p;
            return number();
        }
    }

    bool digits()
    {
        while (p < end && *p >= '0' && *p <= '9')
            ++p;
        return true;
    }

    bool number()
    {
        const unsigned char* start = p;
        if (p < end && *p == '-')
            ++p;
        if (p < end && *p == '0')
            ++p;
        else
            digits();
        if (p < end && *p == '.') {
            ++p;
            digits();
        }
        if (p < end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p < end && (*p == '-' || *p == '+'))
                ++p;
            digits();
        }
        if (p >= end)
            return false;
        // Which number texts Qt's conversions take is Qt's business, not the guard's.
        const QByteArray text(reinterpret_cast<const char*>(start), int(p - start));
        bool ok = false;
        text.toLongLong(&ok);
        if (!ok)
            text.toDouble(&ok);
        return ok;
    }

    // A string after its opening quote, up to and past its closing quote.
    bool string()
    {
        while (p < end && *p != '"') {
            if (*p == '\\') {
                ++p;
                if (p >= end)
                    return false;
                if (*p++ == 'u') {
                    if (end - p < 4)
                        return false;
                    for (int k = 0; k < 4; ++k, ++p) {
                        const unsigned char h = *p;
                        if (!((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f')
                                || (h >= 'A' && h <= 'F')))
                            return false;
                    }
                }
            } else if (!utf8()) {
                return false;
            }
        }
        ++p;
        return p < end;
    }

    // One well-formed UTF-8 sequence (RFC 3629: no overlong forms, no surrogates, at most
    // U+10FFFF), taken.
    bool utf8()
    {
        const unsigned char lead = *p;
        int length;
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        else
            return false;
        if (end - p < length)
            return false;
        for (int k = 1; k < length; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
        }
        // The second byte's range rules out the overlong forms, the surrogates and what lies
        // beyond U+10FFFF.
        if ((lead == 0xE0 && p[1] < 0xA0) || (lead == 0xED && p[1] > 0x9F)
            || (lead == 0xF0 && p[1] < 0x90) || (lead == 0xF4 && p[1] > 0x8F))
            return false;
        p += length;
        return true;
    }

    const unsigned char* p;
    const unsigned char* end;
    int depth = 0;
};

// Whether Qt takes two of these keys for one: its object of them all, each with a plain value,
// then has fewer members than keys.
bool qt_merges_keys(const std::vector<QByteArray>& keys)
{
    if (keys.size() < 2)
        return false;
    QByteArray text = "{";
    for (const QByteArray& key : keys)
        text += '"' + key + "\":0,";
    text.chop(1);
    text += '}';
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        std::fprintf(stderr, "a key the reference took was refused by Qt on its own\n");
        std::abort();
    }
    return size_t(document.object().size()) < keys.size();
}

[[noreturn]] void differs(const char* what)
{
    std::fprintf(stderr, "guard and reference differ: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), int(size));
    reference_parser reference(text);
    const bool reference_accepts = reference.document();
    bool merged = false;
    for (const object_seen& object : reference.objects) {
        if (object.completed && qt_merges_keys(object.keys)) {
            merged = true;
            break;
        }
    }

    QString error;
    const int duplicate = zbk::json::duplicate_key_offset(text);
    const QJsonDocument guarded = zbk::json::parse(text, &error);
    if (duplicate >= 0) {
        for (int i = 0; i < error.size(); ++i) {
            const QChar c = error.at(i);
            uint code_point = c.unicode();
            if (c.isHighSurrogate() && i + 1 < error.size() && error.at(i + 1).isLowSurrogate())
                code_point = QChar::surrogateToUcs4(c, error.at(++i));
            if (!QChar::isPrint(code_point) || code_point == QChar::LineSeparator
                || code_point == QChar::ParagraphSeparator)
                differs("the refusal shows a character that does not print");
        }
    }
    if (merged) {
        if (duplicate < 0 || !guarded.isNull())
            differs("Qt merges two keys of an object the guard let through");
        return 0;
    }
    // Nothing merged: Qt leaks nothing on this text, so it can be asked directly.
    QJsonParseError qt_error;
    const QJsonDocument qt = QJsonDocument::fromJson(text, &qt_error);
    const bool qt_accepts = qt_error.error == QJsonParseError::NoError;
    if (reference_accepts != qt_accepts)
        differs("the reference's grammar is not Qt's");
    if (qt_accepts && (duplicate >= 0 || guarded != qt))
        differs("the guard refused a document Qt reads with every key");
    if (!qt_accepts && !guarded.isNull())
        differs("the guard gave a document Qt refuses");
    return 0;
}
