// The HTTP answer reader: the answers servers send, fed whole and a byte at a time, and the
// answers that break the rules.
#include "ov/network/http_response_parser.h"

#include <QtTest/QtTest>

namespace {

// What one run of the parser left behind, copied out so that the two feeding helpers can return
// the same shape and answers() can hold both against one expected row. `state` has no default, so
// a helper must set it before it returns.
struct outcome {
    ov::http_response_parser::state state;
    int status = 0;
    QByteArray body;
    qsizetype used = 0;
};

// Hands the parser all bytes in one call. The head flag is set before the feed, because it decides
// whether a body is awaited once the head ends, and the close is reported after it, as a
// connection would. The default limit of 1 << 20 (1048576) bytes is far above any body in these
// tests, so nothing is cut.
outcome read_whole(const QByteArray& bytes, bool closed, bool head = false, qint64 limit = 1 << 20)
{
    ov::http_response_parser parser(limit);
    parser.set_head_request(head);
    outcome o;
    o.used = parser.feed(bytes);
    if (closed)
        parser.connection_closed();
    o.state = parser.current();
    o.status = parser.status_code();
    o.body = parser.body();
    return o;
}

// The counterpart of read_whole: each call brings one byte, so every token, line end and chunk
// boundary is split across calls and the parser has to carry its place from one to the next.
outcome read_bytewise(const QByteArray& bytes, bool closed, bool head = false)
{
    ov::http_response_parser parser;
    parser.set_head_request(head);
    outcome o;
    for (int i = 0; i < bytes.size(); ++i) {
        const qsizetype used = parser.feed(bytes.constData() + i, 1);
        o.used += used;
        // A byte that was not taken ends the run. Feeding on would skip it and show the parser
        // bytes that don't adjoin, and `used` would no longer be the length of an unbroken prefix.
        if (used == 0)
            break;
    }
    if (closed)
        parser.connection_closed();
    o.state = parser.current();
    o.status = parser.status_code();
    o.body = parser.body();
    return o;
}

using state = ov::http_response_parser::state;

} // namespace

// Lets the state enum travel through the QTest data columns and QFETCH. The macro has to stand at
// global scope, which is why it comes after the unnamed namespace closes.
Q_DECLARE_METATYPE(ov::http_response_parser::state)

class tst_http_response_parser : public QObject {
    Q_OBJECT

private slots:
    // QTest runs a slot named with `_data` before the slot it is named after, then calls that one
    // once per row. Renaming one of a pair without the other would leave the test with no rows to
    // fetch.
    void answers_data();
    void answers();
    void bytes_after_the_answer_are_left();
    void headers_and_connection();
    void body_beyond_the_limit_is_counted();
    void long_lines_are_refused();
    void interim_answers_and_trailers_are_bounded_data();
    void interim_answers_and_trailers_are_bounded();
    void a_trailer_near_its_limit_has_one_verdict_data();
    void a_trailer_near_its_limit_has_one_verdict();
};

void tst_http_response_parser::answers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("head");
    QTest::addColumn<state>("expected");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello")
                            << false << false << state::done << 200 << QByteArray("hello");
    QTest::newRow("length, line feeds only")
        << QByteArray("HTTP/1.1 200 OK\nContent-Length: 2\n\nhi") << false << false << state::done
        << 200 << QByteArray("hi");
    // Without a length or chunking a 200 answer would run on to the close, but a 204 has no body,
    // so the blank line alone ends it while the connection is open.
    QTest::newRow("no reason") << QByteArray("HTTP/1.1 204\r\n\r\n") << false << false
                               << state::done << 204 << QByteArray();
    QTest::newRow("empty body") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")
                                << false << false << state::done << 200 << QByteArray();
    // A close in the middle of a counted body is not malformed: the state stays at `body` and the
    // 5 of 9 bytes that came are kept. A caller tells a cut answer from a whole one by the state,
    // not by an error.
    QTest::newRow("length, incomplete")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhello") << true << false
        << state::body << 200 << QByteArray("hello");
    // The chunk extension after the semicolon is skipped, and the sizes 5 and 6 give the 11 bytes
    // of "hello world", the space being the first byte of the second chunk. The trailer line is
    // consumed but doesn't reach the body.
    QTest::newRow("chunked") << QByteArray(
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
        "5;name=x\r\nhello\r\n6\r\n world\r\n0\r\nX-T: 1\r\n\r\n")
                             << false << false << state::done << 200 << QByteArray("hello world");
    QTest::newRow("chunked, upper-case size")
        << QByteArray(
               "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nA\r\n0123456789\r\n0\r\n\r\n")
        << false << false << state::done << 200 << QByteArray("0123456789");
    // Had the length of 99 counted, this answer would still be waiting in `body`; the chunked
    // framing ends it after 2 bytes.
    QTest::newRow("chunked wins over length")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n"
                      "2\r\nok\r\n0\r\n\r\n")
        << false << false << state::done << 200 << QByteArray("ok");
    QTest::newRow("chunked, cut off") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: "
                                                    "chunked\r\n\r\n5\r\nhel")
                                      << true << false << state::body << 200 << QByteArray("hel");
    QTest::newRow("to the end of the connection")
        << QByteArray("HTTP/1.0 200 OK\r\n\r\nall of it") << true << false << state::done << 200
        << QByteArray("all of it");
    // The same framing as the row before, without the close: only the end of the connection can
    // turn `body` into `done` here.
    QTest::newRow("to the end, still open") << QByteArray("HTTP/1.1 200 OK\r\n\r\nsome") << false
                                            << false << state::body << 200 << QByteArray("some");
    QTest::newRow("interim answer first")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: "
                      "1\r\n\r\nx")
        << false << false << state::done << 201 << QByteArray("x");
    // The length is what a GET would have brought. With the head flag set the parser must not wait
    // for those 100 bytes, or it would take the next answer on the connection for a body.
    QTest::newRow("head request") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n")
                                  << false << true << state::done << 200 << QByteArray();
    QTest::newRow("not modified") << QByteArray("HTTP/1.1 304 Not Modified\r\nContent-Length: "
                                                "10\r\n\r\n")
                                  << false << false << state::done << 304 << QByteArray();
    QTest::newRow("folded header") << QByteArray("HTTP/1.1 200 OK\r\nX-A: one\r\n two\r\n"
                                                 "Content-Length: 0\r\n\r\n")
                                   << false << false << state::done << 200 << QByteArray();

    // Each of these must be refused from its bytes alone, since no close is reported. The 19-digit
    // length would still fit a qint64 and is refused all the same, while the chunk size of sixteen
    // f's is beyond one. In the last entry the two bytes of data are followed by an X where the
    // chunk's line end has to be.
    const QByteArray malformed[] = {
        "HTTP/2 200 OK\r\n\r\n",
        "ICY 200 OK\r\n\r\n",
        "HTTP/1.1 20 OK\r\n\r\n",
        "HTTP/1.1 2000 OK\r\n\r\n",
        "HTTP/1.1 099 Odd\r\n\r\n",
        "HTTP/1.1 200OK\r\n\r\n",
        "HTTP/1.1 101 Switching Protocols\r\n\r\n",
        "HTTP/1.1 200 OK\r\nno colon here\r\n\r\n",
        "HTTP/1.1 200 OK\r\n: empty name\r\n\r\n",
        "HTTP/1.1 200 OK\r\nbad name: x\r\n\r\n",
        "HTTP/1.1 200 OK\r\n folded first\r\n\r\n",
        "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n",
        "HTTP/1.1 200 OK\r\nContent-Length: 1x\r\n\r\n",
        "HTTP/1.1 200 OK\r\nContent-Length: 1234567890123456789\r\n\r\n",
        "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n\r\n",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffff\r\n",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nokX\r\n",
    };
    // The row is named by its head, with line ends squeezed to single spaces. The status of -1
    // tells answers() to compare the state only: what a refused answer leaves in the other fields
    // is not pinned down.
    for (const QByteArray& bytes : malformed)
        QTest::newRow(bytes.left(bytes.indexOf("\r\n\r\n") + 4).simplified().constData())
            << bytes << false << false << state::malformed << -1 << QByteArray();
}

void tst_http_response_parser::answers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, closed);
    QFETCH(bool, head);
    QFETCH(state, expected);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    // Fed whole and a byte at a time, the same answer.
    for (const outcome& o :
        { read_whole(bytes, closed, head), read_bytewise(bytes, closed, head) }) {
        QCOMPARE(o.state, expected);
        if (status >= 0) {
            QCOMPARE(o.status, status);
            QCOMPARE(o.body, body);
            // In these rows the input is exactly one answer, so every byte has to be taken, also
            // when they come one at a time.
            QCOMPARE(o.used, bytes.size());
        }
    }
}

void tst_http_response_parser::bytes_after_the_answer_are_left()
{
    const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    // The 17 bytes added are the start of a second answer. Of the 57 fed only the first 40 may be
    // reported as used, so that a caller can hand the rest to the next parser.
    const outcome o = read_whole(answer + "HTTP/1.1 200 OK\r\n", false);
    QCOMPARE(o.state, state::done);
    QCOMPARE(o.used, answer.size());
    // With chunks the end is found by the empty line after the last chunk, not by a count: 52
    // bytes are used and the 5 of "extra" are left.
    const outcome after_chunks
        = read_whole("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\nextra", false);
    QCOMPARE(after_chunks.state, state::done);
    QCOMPARE(after_chunks.used,
        qsizetype(strlen("HTTP/1.1 200 OK\r\nTransfer-Encoding: "
                         "chunked\r\n\r\n0\r\n\r\n")));
}

void tst_http_response_parser::headers_and_connection()
{
    struct row {
        QByteArray bytes;
        bool keeps;
    };
    // HTTP/1.1 keeps the connection unless told to close, HTTP/1.0 closes unless told to keep it.
    // The third row shows that the header is read as a list without regard to case, and that a
    // close in it outweighs a keep-alive.
    const row rows[] = {
        { "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", true },
        { "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 0\r\n\r\n", false },
        { "HTTP/1.1 200 OK\r\nConnection: Keep-Alive, Close\r\nContent-Length: 0\r\n\r\n", false },
        { "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", false },
        { "HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 0\r\n\r\n", true },
        { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", true },
        // Runs to the end of the connection: nothing can follow it.
        { "HTTP/1.1 200 OK\r\n\r\nx", false },
    };
    for (const row& r : rows) {
        ov::http_response_parser parser;
        parser.feed(r.bytes);
        // Only the last row needs the close to be done. For the others it arrives after the answer
        // is complete and must change neither that nor the verdict on keeping the connection.
        parser.connection_closed();
        QVERIFY2(parser.is_done(), r.bytes.constData());
        QCOMPARE(parser.keeps_connection(), r.keeps);
    }
    ov::http_response_parser parser;
    parser.feed(QByteArray("HTTP/1.1 403 Forbidden\r\nETag: \"abc\"\r\nx-amz-id:  7 \r\n"
                           "Content-Length: 0\r\n\r\n"));
    QCOMPARE(parser.reason_phrase(), QByteArray("Forbidden"));
    // Names are matched without regard to case, and the spaces around a value are dropped, so "  7
    // " reads as "7". A header that was not sent gives a null array, which can be told from one
    // sent empty.
    QCOMPARE(parser.header("etag"), QByteArray("\"abc\""));
    QCOMPARE(parser.header("X-AMZ-ID"), QByteArray("7"));
    QVERIFY(parser.header("missing").isNull());
    QCOMPARE(parser.headers().size(), 3);
}

void tst_http_response_parser::body_beyond_the_limit_is_counted()
{
    // The limit bounds what is stored, not what is accepted: the first 100 bytes are kept, all
    // 5000 are counted, and the answer still ends as done, so its framing is followed past the
    // limit.
    const QByteArray body(5000, 'b');
    ov::http_response_parser parser(100);
    parser.feed("HTTP/1.1 500 Oops\r\nContent-Length: 5000\r\n\r\n" + body);
    QVERIFY(parser.is_done());
    QCOMPARE(parser.body(), body.left(100));
    QCOMPARE(parser.body_bytes(), qint64(5000));
}

void tst_http_response_parser::long_lines_are_refused()
{
    // A server that never ends its head is not buffered without end.
    ov::http_response_parser parser;
    parser.feed("HTTP/1.1 200 OK\r\n");
    // The 8 bytes of the name and separator put this line past the bound, and no line end is sent.
    // The refusal therefore has to come from the length gathered so far, not from a finished line.
    const QByteArray header
        = "X-Long: " + QByteArray(ov::http_response_parser::max_line_bytes, 'a');
    parser.feed(header);
    QVERIFY(parser.is_malformed());

    ov::http_response_parser many;
    many.feed("HTTP/1.1 200 OK\r\n");
    // Each line is short, so only a bound on the head as a whole can stop this. The 5000 is just a
    // ceiling that lets the test fail rather than run on; the loop leaves at the first refusal.
    for (int i = 0; i < 5000 && !many.is_malformed(); ++i)
        many.feed("X-Header-" + QByteArray::number(i) + ": value\r\n");
    QVERIFY(many.is_malformed());

    // A chunk-size line is held to a bound too: its extension is thrown away, but the line end
    // still has to be searched for.
    ov::http_response_parser chunk_line;
    chunk_line.feed("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;"
        + QByteArray(ov::http_response_parser::max_line_bytes, 'e'));
    QVERIFY(chunk_line.is_malformed());
}

// A server could send interim answers, or trailer lines after the last chunk, for as long as it
// likes: up to the bounds they are read as any answer, one more is refused with its reason.
void tst_http_response_parser::interim_answers_and_trailers_are_bounded_data()
{
    using parser = ov::http_response_parser;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<state>("expected");
    QTest::addColumn<QByteArray>("problem");
    const QByteArray interim = "HTTP/1.1 100 Continue\r\n\r\n";
    const QByteArray final_answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    // The bound is inclusive: exactly max_interim_answers may come before the final answer, and
    // the next row adds one to cross it.
    QTest::newRow("as many interim answers as allowed")
        << interim.repeated(parser::max_interim_answers) + final_answer << state::done
        << QByteArray();
    QTest::newRow("one interim answer more")
        << interim.repeated(parser::max_interim_answers + 1) + final_answer << state::malformed
        << QByteArray("more interim answers than the limit");
    const QByteArray chunked
        = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n";
    QTest::newRow("as many trailer lines as allowed")
        << chunked + QByteArray("X-T: 1\r\n").repeated(parser::max_headers) + "\r\n"
        << state::done << QByteArray();
    QTest::newRow("one trailer line more")
        << chunked + QByteArray("X-T: 1\r\n").repeated(parser::max_headers + 1) + "\r\n"
        << state::malformed << QByteArray("more trailer lines than the limit");
    // Each line is 5 + 1000 + 2 = 1007 bytes, so 70 of them make 70490. The reason expected is the
    // size, which shows that the total is bounded apart from the number of lines.
    QTest::newRow("a trailer larger than a head")
        << chunked + ("X-T: " + QByteArray(1000, 't') + "\r\n").repeated(70) + "\r\n"
        << state::malformed << QByteArray("a trailer larger than the limit");
}

void tst_http_response_parser::interim_answers_and_trailers_are_bounded()
{
    QFETCH(QByteArray, bytes);
    QFETCH(state, expected);
    QFETCH(QByteArray, problem);
    // One pass with everything in a single piece and one byte by byte, so the counters must hold
    // across calls. The reason is compared as exact text and is empty for an accepted answer.
    for (const int piece : { int(bytes.size()), 1 }) {
        ov::http_response_parser parser;
        for (int at = 0; at < bytes.size() && !parser.is_done() && !parser.is_malformed();
             at += piece)
            parser.feed(bytes.mid(at, piece));
        QCOMPARE(parser.current(), expected);
        QCOMPARE(parser.problem(), problem);
        if (expected == state::done)
            QCOMPARE(parser.body(), QByteArray("ok"));
    }
}

// The trailer is held to the limit of a head from its first byte, however the answer is split
// into the pieces the connection brings: the line that announces the last chunk (with its
// extensions) is no part of it.
void tst_http_response_parser::a_trailer_near_its_limit_has_one_verdict_data()
{
    using parser = ov::http_response_parser;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("piece");
    QTest::addColumn<state>("expected");
    // A trailer of `size` bytes in all, its empty last line included.
    const auto trailer = [](int size) {
        QByteArray lines;
        // Has to stay within the parser's bound for a single line, or that would refuse the
        // trailer before its total size is tested.
        const int line_bytes = 8000;
        while (size - lines.size() - 2 > line_bytes)
            lines += "X-P: " + QByteArray(line_bytes - 7, 'p') + "\r\n";
        const int rest = size - lines.size() - 2;
        lines += "X-Q: " + QByteArray(rest - 7, 'q') + "\r\n";
        return lines + "\r\n";
    };
    const QByteArray start = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n";
    // The sizes sit on both sides of max_head_bytes: the limit itself is accepted and one byte
    // more is refused. The last answer puts a chunk line of 4009 bytes ahead of a trailer at the
    // limit, which would fail if those bytes were counted in.
    const struct {
        const char* name;
        QByteArray last_chunk;
        int size;
        state expected;
    } answers[] = {
        { "two bytes below the limit", "0\r\n", parser::max_head_bytes - 2, state::done },
        { "at the limit", "0\r\n", parser::max_head_bytes, state::done },
        { "one byte beyond the limit", "0\r\n", parser::max_head_bytes + 1, state::malformed },
        { "at the limit, after a long chunk extension", "0;note=" + QByteArray(4000, 'e') + "\r\n",
            parser::max_head_bytes, state::done },
    };
    for (const auto& a : answers) {
        const QByteArray bytes = start + a.last_chunk + trailer(a.size);
        // 0 stands for the whole answer and is replaced by its size below, since a step of 0 would
        // never advance the feeding loop. The small odd and even pieces split line ends at
        // different places, the large ones bring the end of the chunk line and the start of the
        // trailer in one call.
        for (const int piece : { 0, 1, 2, 3, 7, 1000, 4096 }) {
            const QByteArray name = QByteArray(a.name) + ", "
                + (piece == 0 ? QByteArray("whole") : "in pieces of " + QByteArray::number(piece));
            QTest::newRow(name.constData())
                << bytes << (piece == 0 ? int(bytes.size()) : piece) << a.expected;
        }
    }
}

void tst_http_response_parser::a_trailer_near_its_limit_has_one_verdict()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, piece);
    QFETCH(state, expected);
    ov::http_response_parser parser;
    qsizetype used = 0;
    // The loop moves on by `piece` whatever feed() took, so a byte left over in mid-answer would
    // be lost. The sum compared below would then fall short of the input.
    for (int at = 0; at < bytes.size() && !parser.is_done() && !parser.is_malformed(); at += piece)
        used += parser.feed(bytes.mid(at, piece));
    QCOMPARE(parser.current(), expected);
    if (expected == state::done) {
        QCOMPARE(used, bytes.size());
        QCOMPARE(parser.body(), QByteArray("ok"));
        // A trailer read to its end leaves the connection at a clean boundary, so this HTTP/1.1
        // answer can be followed by another.
        QVERIFY(parser.keeps_connection());
    } else {
        // Checking the reason makes sure that the total size refused the trailer, not the bound on
        // a line or on the number of lines.
        QCOMPARE(parser.problem(), QByteArray("a trailer larger than the limit"));
    }
}

// The parser is fed by hand and needs no event loop, so the test runs without an application
// object. The moc include after it is needed because the Q_OBJECT class is defined in this source
// file.
QTEST_APPLESS_MAIN(tst_http_response_parser)
#include "tst_http_response_parser.moc"
