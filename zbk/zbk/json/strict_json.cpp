#include "zbk/json/strict_json.h"

#include <QtCore/QJsonParseError>
#include <QtCore/QSet>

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

// Reads the string whose opening quote is at `at`; answers the offset after its closing quote
// (the text's size when it has none). With `decoded`, the string as Qt reads it: UTF-8 runs
// decoded, escapes replaced, "\u" escapes as UTF-16 code units (a pair stays a pair).
int read_string(const QByteArray& text, int at, QString* decoded)
{
    const int size = text.size();
    const char* data = text.constData();
    int i = at + 1;
    int run = i; // start of the raw bytes not yet decoded
    const auto flush = [&](int end) {
        if (decoded && end > run)
            decoded->append(QString::fromUtf8(data + run, end - run));
    };
    while (i < size) {
        const char c = data[i];
        if (c == '"') {
            flush(i);
            return i + 1;
        }
        if (c != '\\') {
            ++i;
            continue;
        }
        flush(i);
        if (i + 1 >= size)
            return size;
        const char escaped = data[i + 1];
        i += 2;
        if (escaped == 'u') {
            ushort unit = 0;
            int digits = 0;
            for (; digits < 4 && i < size; ++digits, ++i) {
                const int digit = hex_digit(data[i]);
                if (digit < 0)
                    break;
                unit = ushort(unit * 16 + digit);
            }
            if (decoded)
                decoded->append(QChar(unit));
        } else if (decoded) {
            switch (escaped) {
            case 'b':
                decoded->append(QLatin1Char('\b'));
                break;
            case 'f':
                decoded->append(QLatin1Char('\f'));
                break;
            case 'n':
                decoded->append(QLatin1Char('\n'));
                break;
            case 'r':
                decoded->append(QLatin1Char('\r'));
                break;
            case 't':
                decoded->append(QLatin1Char('\t'));
                break;
            default:
                decoded->append(QLatin1Char(escaped));
                break;
            }
        }
        run = i;
    }
    flush(size);
    return size;
}

struct container {
    bool object = false;
    bool expect_key = false; // inside an object, before a key
    QSet<QString> keys;
};

} // namespace

int duplicate_key_offset(const QByteArray& text, QString* key)
{
    const int size = text.size();
    const char* data = text.constData();
    int i = 0;
    if (text.startsWith("\xEF\xBB\xBF"))
        i = 3;
    // The scan is deliberately lenient: it follows brackets, strings and object keys and steps
    // over everything else, so that wherever Qt's parser goes on, the scan has gone too.
    std::vector<container> open;
    while (i < size) {
        const char c = data[i];
        if (is_space(c)) {
            ++i;
            continue;
        }
        if (!open.empty() && open.back().object && open.back().expect_key && c == '"') {
            QString name;
            const int start = i;
            i = read_string(text, i, &name);
            if (open.back().keys.contains(name)) {
                if (key)
                    *key = name;
                return start;
            }
            open.back().keys.insert(name);
            open.back().expect_key = false;
            continue;
        }
        switch (c) {
        case '{':
            open.push_back(container { true, true, {} });
            ++i;
            break;
        case '[':
            open.push_back(container {});
            ++i;
            break;
        case '}':
        case ']':
            if (open.empty())
                return -1;
            open.pop_back();
            if (open.empty())
                return -1; // the end of the top-level value
            ++i;
            break;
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
            if (open.empty())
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
            *error = QStringLiteral("the key \"%1\" appears twice in one object").arg(key);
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

} // namespace zbk::json
