/*
 * Turns the bytes of an HTTP/1.x answer into status, headers and body, keeping its place between
 * calls so that a piece may end anywhere, even inside a line break. feed() drives it: status and
 * header lines gather in `line` through feed_line(), end_of_head() picks how the body is
 * delimited, and feed_body() consumes it up to the final state. fail() moves to malformed, which
 * nothing here leaves again. The counter head_bytes is shared by the head, the chunk lines and the
 * trailer, so it has to be reset where one of them ends.
 */
#include "ov/network/http_response_parser.h"

#include <cstring>
#include <limits>

namespace ov {

namespace {

// Bytes of 128 and up fail one of the two range checks whether char is signed or not. The lower
// bound also keeps NUL from strchr, which would find it as the end of the string.
bool is_token_char(char c)
{
    return c > ' ' && c < 127 && !std::strchr("\"(),/:;<=>?@[\\]{}", c);
}

// A decimal length without sign or blanks, at most 18 digits.
bool parse_length(const QByteArray& text, qint64& value)
{
    // 18 digits stay below the largest qint64, about 9.2e18, so the sum below cannot overflow.
    if (text.isEmpty() || text.size() > 18)
        return false;
    qint64 v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

// A chunk size: hexadecimal digits, then possibly extensions after ";".
bool parse_chunk_size(const QByteArray& line, qint64& value)
{
    QByteArray digits = line;
    const int semicolon = digits.indexOf(';');
    if (semicolon >= 0)
        digits.truncate(semicolon);
    digits = digits.trimmed();
    // 15 hexadecimal digits are 60 bits, which fit a qint64 without reaching the sign. "1A;x=y" is
    // cut to "1A" and gives 1 * 16 + 10 = 26.
    if (digits.isEmpty() || digits.size() > 15)
        return false;
    qint64 v = 0;
    for (const char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * 16 + d;
    }
    value = v;
    return true;
}

} // namespace

QList<QByteArray> http_list_items(const QByteArray& value)
{
    QList<QByteArray> items;
    for (const QByteArray& item : value.split(',')) {
        const QByteArray trimmed = item.trimmed().toLower();
        if (!trimmed.isEmpty())
            items.append(trimmed);
    }
    return items;
}

// A negative limit becomes 0: nothing of the body is kept, but it is still read and counted.
http_response_parser::http_response_parser(qint64 max_body)
    : max_body(max_body < 0 ? 0 : max_body)
{
}

QByteArray http_response_parser::header(const QByteArray& name) const
{
    for (const auto& field : fields) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return field.second;
    }
    return QByteArray();
}

bool http_response_parser::keeps_connection() const
{
    if (at != state::done || kind == body_kind::until_close)
        return false;
    bool keep_alive = false;
    for (const auto& field : fields) {
        if (field.first.compare("connection", Qt::CaseInsensitive) != 0)
            continue;
        const QList<QByteArray> items = http_list_items(field.second);
        if (items.contains("close"))
            return false;
        keep_alive = keep_alive || items.contains("keep-alive");
    }
    return minor >= 1 || keep_alive;
}

// Appends to `line` up to and including the next line feed and returns the bytes taken; have_line
// tells whether the line is complete. An unfinished line stays in `line` for the next call, so the
// caller clears it only after a complete one. Both limits are checked before anything is stored
// and count the line break too. On a breach all the input is reported as used.
qsizetype http_response_parser::feed_line(const char* data, qsizetype size, bool& have_line)
{
    const void* end = std::memchr(data, '\n', std::size_t(size));
    const qsizetype take = end ? static_cast<const char*>(end) - data + 1 : size;
    if (line.size() + take > max_line_bytes) {
        fail("a line longer than the limit");
        return size;
    }
    if (head_bytes + take > max_head_bytes) {
        fail(
            at == state::body ? "a trailer larger than the limit" : "a head larger than the limit");
        return size;
    }
    line.append(data, int(take));
    head_bytes += int(take);
    have_line = end != nullptr;
    if (have_line) {
        line.chop(1);
        // Checked on the gathered line rather than on the piece, so a carriage return that came at
        // the end of the previous piece is removed as well. A bare line feed also ends a line.
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return take;
}

bool http_response_parser::take_status_line(const QByteArray& text)
{
    // "HTTP/1.1 200 OK": the version, a blank, three digits, and a reason that may be empty.
    if (text.size() < 12 || !text.startsWith("HTTP/1.") || text.at(8) != ' ')
        return false;
    const char minor_digit = text.at(7);
    if (minor_digit < '0' || minor_digit > '9')
        return false;
    int code = 0;
    for (int i = 9; i < 12; ++i) {
        const char c = text.at(i);
        if (c < '0' || c > '9')
            return false;
        code = code * 10 + (c - '0');
    }
    if (code < 100 || code > 599 || (text.size() > 12 && text.at(12) != ' '))
        return false;
    // Stored only after every check has passed. "HTTP/1.1 200" with nothing behind it is accepted,
    // and mid(13) then gives an empty reason.
    minor = minor_digit - '0';
    status = code;
    reason = text.mid(13);
    return true;
}

bool http_response_parser::take_header_line(const QByteArray& text)
{
    if (text.startsWith(' ') || text.startsWith('\t')) {
        // An old-style continuation of the previous value.
        if (fields.isEmpty())
            return false;
        // A continuation adds no entry, so max_headers does not bound it; the limit on the whole
        // head does.
        fields.last().second += ' ' + text.trimmed();
        return true;
    }
    const int colon = text.indexOf(':');
    if (colon <= 0 || fields.size() >= max_headers)
        return false;
    // A blank before the colon is part of the name here, so "Name : x" is refused by the token
    // check.
    const QByteArray name = text.left(colon);
    for (const char c : name) {
        if (!is_token_char(c))
            return false;
    }
    fields.append({ name, text.mid(colon + 1).trimmed() });
    return true;
}

void http_response_parser::fail(const char* reason)
{
    at = state::malformed;
    why = reason;
}

// Runs after the blank line that ends a head. It either goes back to the status line after an
// interim answer, or settles how the body ends, in this order: no body by status or request,
// transfer coding, Content-Length, end of the connection.
void http_response_parser::end_of_head()
{
    if (status < 200) {
        // An interim answer; the real one follows. Switching protocols is not for us.
        if (status == 101) {
            fail("a switch of protocols");
            return;
        }
        // A server that sends nothing but interim answers would hold the request for as long
        // as it likes.
        if (++interim_answers > max_interim_answers) {
            fail("more interim answers than the limit");
            return;
        }
        // The headers of an interim answer must not mix with those of the final one. The count of
        // interim answers is kept, so the 17th fails.
        fields.clear();
        reason.clear();
        status = 0;
        at = state::status_line;
        return;
    }
    at = state::body;
    if (head_request || status == 204 || status == 304) {
        kind = body_kind::none;
        at = state::done;
        return;
    }
    QList<QByteArray> codings;
    bool have_length = false;
    qint64 length = 0;
    for (const auto& field : fields) {
        if (field.first.compare("transfer-encoding", Qt::CaseInsensitive) == 0) {
            codings += http_list_items(field.second);
        } else if (field.first.compare("content-length", Qt::CaseInsensitive) == 0) {
            qint64 value = 0;
            // Repeated lengths are accepted only when they agree. The check also applies when a
            // transfer coding is present and the length would go unused.
            if (!parse_length(field.second, value) || (have_length && value != length)) {
                fail("a Content-Length that is no length");
                return;
            }
            have_length = true;
            length = value;
        }
    }
    if (!codings.isEmpty()) {
        // The transfer coding decides; a body whose last coding is not "chunked" runs to the
        // end of the connection.
        if (codings.last() == "chunked") {
            kind = body_kind::chunked;
            chunk = chunk_step::size;
        } else {
            kind = body_kind::until_close;
        }
        return;
    }
    if (have_length) {
        kind = body_kind::length;
        remaining = length;
        // Must finish here: feed() calls feed_body() only while bytes are left, so an empty body
        // would otherwise wait for a byte that need not come.
        if (length == 0)
            at = state::done;
        return;
    }
    kind = body_kind::until_close;
}

// Counts every byte but stores only what fits: with a limit of 10 and 8 kept, a piece of 5 adds 2
// to the body and 5 to the total.
void http_response_parser::keep(const char* data, qsizetype size)
{
    body_total += size;
    const qint64 room = max_body - kept.size();
    if (room > 0)
        kept.append(data, int(qMin<qint64>(room, size)));
}

qsizetype http_response_parser::feed_body(const char* data, qsizetype size)
{
    switch (kind) {
    case body_kind::none:
        at = state::done;
        return 0;
    case body_kind::until_close:
        keep(data, size);
        return size;
    case body_kind::length: {
        // Bytes beyond the announced length stay with the caller: with 5 remaining and 8 given, 5
        // are taken.
        const qsizetype take = qsizetype(qMin<qint64>(remaining, size));
        keep(data, take);
        remaining -= take;
        if (remaining == 0)
            at = state::done;
        return take;
    }
    case body_kind::chunked:
        break;
    }

    // Chunk data is passed on without line handling, since it may hold line feeds of its own. The
    // steps go size, data, data_end and back to size, until a size of 0 leads to the trailer.
    if (chunk == chunk_step::data) {
        const qsizetype take = qsizetype(qMin<qint64>(remaining, size));
        keep(data, take);
        remaining -= take;
        if (remaining == 0)
            chunk = chunk_step::data_end;
        return take;
    }
    // The size line and the line break after the data are read as lines, each within the limit of
    // a line; the trailer as a whole within the limits of a head, counted from its first byte
    // whatever pieces the answer arrives in.
    bool have_line = false;
    const qsizetype used = feed_line(data, size, have_line);
    if (at == state::malformed || !have_line)
        return used;
    const QByteArray text = line;
    line.clear();
    // Size lines and data breaks are each counted afresh, or a body of many chunks would run into
    // the head limit. Trailer lines add up.
    if (chunk != chunk_step::trailer)
        head_bytes = 0;
    switch (chunk) {
    case chunk_step::size: {
        qint64 value = 0;
        if (!parse_chunk_size(text, value)) {
            fail("a chunk size that is no size");
            return used;
        }
        remaining = value;
        chunk = value == 0 ? chunk_step::trailer : chunk_step::data;
        break;
    }
    case chunk_step::data_end:
        if (!text.isEmpty()) {
            fail("a chunk longer than its size");
            return used;
        }
        chunk = chunk_step::size;
        break;
    case chunk_step::trailer:
        // Trailer lines are counted and dropped; they do not join the headers.
        if (text.isEmpty())
            at = state::done;
        else if (++trailer_lines > max_headers)
            fail("more trailer lines than the limit");
        break;
    case chunk_step::data:
        break;
    }
    return used;
}

// Each round handles one line or one stretch of body and then looks at the state again, so one
// piece may hold several heads and a body. Blank lines before the status line still count towards
// the head limit.
qsizetype http_response_parser::feed(const char* data, qsizetype size)
{
    qsizetype used = 0;
    while (used < size && at != state::done && at != state::malformed) {
        any_bytes = true;
        if (at == state::body) {
            used += feed_body(data + used, size - used);
            continue;
        }
        bool have_line = false;
        used += feed_line(data + used, size - used, have_line);
        if (at == state::malformed || !have_line)
            continue;
        const QByteArray text = line;
        line.clear();
        if (at == state::status_line) {
            // Blank lines before a status line are passed over.
            if (text.isEmpty())
                continue;
            if (!take_status_line(text))
                fail("no HTTP/1.x status line");
            else
                at = state::headers;
        } else if (text.isEmpty()) {
            head_bytes = 0;
            end_of_head();
        } else if (!take_header_line(text)) {
            fail("a header line that breaks the rules");
        }
    }
    // A body of no length ends with its head, even when no byte follows.
    if (at == state::body && kind == body_kind::none)
        at = state::done;
    return used;
}

// Cut off in the head, in a counted body or between chunks, the answer stays short of done, which
// is how the caller tells a truncated one.
void http_response_parser::connection_closed()
{
    if (at == state::body && kind == body_kind::until_close)
        at = state::done;
}

} // namespace ov
