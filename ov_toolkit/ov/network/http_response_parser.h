#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>

namespace ov {

// The items of a comma-separated header value (Connection, Transfer-Encoding), trimmed and
// lower-cased, empty ones left out: such values are case-insensitive tokens.
QList<QByteArray> http_list_items(const QByteArray& value);

// Reads one HTTP/1.x response from the bytes a server sends, fed in pieces as they arrive:
// the status line, the headers and the body (by Content-Length, in chunks, or up to the end of
// the connection). Interim answers (100 Continue and the like) are passed over. The body is kept
// up to a limit and counted beyond it. Outside input: every length and count is bounded (the
// interim answers and the trailer after the last chunk too, which a server could otherwise send
// for as long as it likes), and a response that breaks the rules is reported as malformed
// instead of being guessed at.
//
// Pure computation, no I/O; used by one thread at a time.
class http_response_parser {
public:
    using header_list = QList<QPair<QByteArray, QByteArray>>;

    enum class state { status_line, headers, body, done, malformed };

    // A status line or header line longer than this, or a head larger than max_head_bytes, is
    // malformed: no server we talk to sends anything near it.
    static constexpr int max_line_bytes = 16 * 1024;
    static constexpr int max_head_bytes = 64 * 1024;
    static constexpr int max_headers = 256;
    // Interim answers before the final one; servers send one or two (100 Continue, 103 Early
    // Hints). The trailer after the last chunk is held to the limits of a head.
    static constexpr int max_interim_answers = 16;

    // `max_body`: bytes of the body kept; the rest is read and counted but not kept.
    explicit http_response_parser(qint64 max_body = 1024 * 1024);

    // The answer to a HEAD request has no body, whatever its headers say.
    void set_head_request(bool head) { head_request = head; }

    // Takes bytes off the front of `data` as far as this response reaches and returns how many;
    // bytes after the end of the response (a server that sends more than it should) are left.
    qsizetype feed(const char* data, qsizetype size);
    qsizetype feed(const QByteArray& data) { return feed(data.constData(), data.size()); }
    // The connection has ended: a body that runs to the end of the connection is complete
    // now; any other unfinished response stays unfinished.
    void connection_closed();

    state current() const { return at; }
    bool is_done() const { return at == state::done; }
    bool is_malformed() const { return at == state::malformed; }
    // Why a malformed response is malformed, for the log (English); empty otherwise.
    QByteArray problem() const { return why; }
    // Whether anything of a response (even an interim one) has arrived.
    bool started() const { return any_bytes; }

    int status_code() const { return status; }
    QByteArray reason_phrase() const { return reason; }
    // HTTP/1.1 or later: 1; HTTP/1.0: 0.
    int minor_version() const { return minor; }
    const header_list& headers() const { return fields; }
    // The first header of that name (any case), or a null array.
    QByteArray header(const QByteArray& name) const;
    const QByteArray& body() const { return kept; }
    qint64 body_bytes() const { return body_total; }
    // The length the head announces for a body read by its length, or -1 (no such body, or the
    // head not read yet).
    qint64 announced_body_bytes() const
    {
        return kind == body_kind::length && (at == state::body || at == state::done)
            ? body_total + remaining
            : -1;
    }
    // A complete response after which the connection may carry another request.
    bool keeps_connection() const;

private:
    enum class body_kind { none, length, chunked, until_close };
    enum class chunk_step { size, data, data_end, trailer };

    qsizetype feed_line(const char* data, qsizetype size, bool& have_line);
    bool take_status_line(const QByteArray& line);
    bool take_header_line(const QByteArray& line);
    void end_of_head();
    qsizetype feed_body(const char* data, qsizetype size);
    void keep(const char* data, qsizetype size);
    void fail(const char* reason);

    qint64 max_body;
    bool head_request = false;
    state at = state::status_line;
    bool any_bytes = false;
    QByteArray line;
    int head_bytes = 0;
    int status = 0;
    int minor = 1;
    QByteArray reason;
    header_list fields;
    body_kind kind = body_kind::none;
    qint64 remaining = 0;
    chunk_step chunk = chunk_step::size;
    QByteArray kept;
    qint64 body_total = 0;
    int interim_answers = 0;
    int trailer_lines = 0;
    QByteArray why;
};

} // namespace ov
