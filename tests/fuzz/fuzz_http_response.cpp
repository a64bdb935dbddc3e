// An HTTP answer from arbitrary bytes: read whole and in pieces of every size the first byte
// names, the reader must come to the same end, never take more than it was given, and never
// keep more of the body than its limit, and say why whenever it refuses an answer.
#include "ov/network/http_response_parser.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct result {
    ov::http_response_parser::state state;
    int status;
    QByteArray body;
    qint64 used;
};

result read(const QByteArray& bytes, int piece, bool head, bool close)
{
    ov::http_response_parser parser(64);
    parser.set_head_request(head);
    qint64 used = 0;
    for (int at = 0; at < bytes.size(); at += piece) {
        const int n = qMin(piece, bytes.size() - at);
        const qsizetype took = parser.feed(bytes.constData() + at, n);
        if (took < 0 || took > n)
            std::abort();
        used += took;
        if (took < n)
            break;
    }
    if (close)
        parser.connection_closed();
    if (parser.body().size() > 64 || parser.body_bytes() < parser.body().size())
        std::abort();
    if (parser.keeps_connection() && !parser.is_done())
        std::abort();
    // A refusal always says why, for the log.
    if (parser.is_malformed() == parser.problem().isEmpty())
        std::abort();
    return { parser.current(), parser.status_code(), parser.body(), used };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int piece = 1 + data[0] % 13;
    const bool head = data[0] & 0x40;
    const bool close = data[0] & 0x80;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
    const result whole = read(bytes, qMax(1, bytes.size()), head, close);
    const result pieces = read(bytes, piece, head, close);
    if (whole.state != pieces.state || whole.status != pieces.status || whole.body != pieces.body
        || (whole.state != ov::http_response_parser::state::malformed && whole.used != pieces.used))
        std::abort();
    return 0;
}
