/*
 * Computes the Authorization header of a request. The request is reduced to one canonical text,
 * whose hash goes into the string to sign together with the time and the scope; a key derived from
 * the secret, day, region and service then signs that string. The server repeats the same steps,
 * so a single differing byte in headers, query or path makes the signatures disagree. The body
 * enters only as a hash supplied by the caller, for which the two sha256_hex functions serve.
 */
#include "ov/upload/s3/aws_sigv4_signer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QIODevice>
#include <QtCore/QMessageAuthenticationCode>

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace ov {

namespace {

QByteArray hmac(const QByteArray& key, const QByteArray& message)
{
    // Qt takes the message first and the key second. The result is raw bytes, not hex, because
    // signing_key() feeds it in as the next key.
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

// Header values are signed trimmed, with runs of blanks inside reduced to one.
QByteArray canonical_value(const QByteArray& value)
{
    return value.simplified();
}

// Sorted by lower-case name; repeated names are joined with "," in the order they came.
QList<QPair<QByteArray, QByteArray>> canonical_headers(const aws_sigv4_signer::header_list& headers)
{
    QList<QPair<QByteArray, QByteArray>> result;
    for (const auto& header : headers) {
        const QByteArray name = header.first.toLower().trimmed();
        const QByteArray value = canonical_value(header.second);
        auto found = std::find_if(result.begin(), result.end(),
            [&name](const QPair<QByteArray, QByteArray>& h) { return h.first == name; });
        // Names are compared after lowering, so "X-A: 1" and "x-a: 2" become the single entry
        // "x-a" with the value "1,2".
        if (found != result.end())
            found->second += ',' + value;
        else
            result.append({ name, value });
    }
    std::stable_sort(result.begin(), result.end(),
        [](const QPair<QByteArray, QByteArray>& a, const QPair<QByteArray, QByteArray>& b) {
            return a.first < b.first;
        });
    return result;
}

QByteArray percent_decode(const QByteArray& bytes)
{
    return QByteArray::fromPercentEncoding(bytes);
}

// Removes "." and ".." segments and empty ones inside the path, as the services do before they
// sign a path of their own (S3 excepted).
QByteArray normalise_path(const QByteArray& path)
{
    // Splitting turns a final slash into an empty segment that the loop drops, so it is remembered
    // here: "/a//b/../c/" becomes "/a/c/".
    const bool trailing = path.endsWith('/') && path.size() > 1;
    QList<QByteArray> out;
    for (const QByteArray& segment : path.split('/')) {
        if (segment.isEmpty() || segment == ".")
            continue;
        if (segment == "..") {
            // A ".." at the root has nothing to remove and just vanishes: "/../a" gives "/a".
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out.append(segment);
    }
    QByteArray result = '/' + out.join('/');
    // The size check keeps a path that reduced to "/" from becoming "//".
    if (trailing && result.size() > 1)
        result += '/';
    return result;
}

QByteArray canonical_query(const QByteArray& query)
{
    if (query.isEmpty())
        return QByteArray();
    QList<QPair<QByteArray, QByteArray>> pairs;
    for (const QByteArray& part : query.split('&')) {
        if (part.isEmpty())
            continue;
        // Only the first "=" separates, so later ones belong to the value. A part without any gets
        // an empty value: "acl" is signed as "acl=".
        const int eq = part.indexOf('=');
        const QByteArray name = eq < 0 ? part : part.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
        // Decoding first keeps existing escapes from being encoded twice and gives them one
        // spelling: "a%2fb" becomes "a%2Fb". A "+" is not read as a blank but becomes "%2B".
        pairs.append({ aws_sigv4_signer::uri_encode(percent_decode(name), true),
            aws_sigv4_signer::uri_encode(percent_decode(value), true) });
    }
    // Sorted after encoding, by name and then by value, since the order has to be that of the
    // encoded bytes.
    std::sort(pairs.begin(), pairs.end());
    QByteArray result;
    for (const auto& pair : pairs) {
        if (!result.isEmpty())
            result += '&';
        result += pair.first + '=' + pair.second;
    }
    return result;
}

} // namespace

const QByteArray aws_sigv4_signer::unsigned_payload = QByteArrayLiteral("UNSIGNED-PAYLOAD");

aws_sigv4_signer::aws_sigv4_signer(
    aws_credentials credentials, QByteArray region, QByteArray service)
    : credentials(std::move(credentials))
    , region(std::move(region))
    , service(std::move(service))
{
}

QByteArray aws_sigv4_signer::uri_encode(const QByteArray& bytes, bool encode_slash)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray result;
    result.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        // Taken as unsigned so that bytes above 0x7F index the hex table correctly: 0xC3 gives 12
        // and 3, hence "%C3".
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
            || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
        if (unreserved || (c == '/' && !encode_slash)) {
            result += ch;
        } else {
            result += '%';
            result += hex[c >> 4];
            result += hex[c & 0x0f];
        }
    }
    return result;
}

QByteArray aws_sigv4_signer::sha256_hex(const QByteArray& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // If libcrypto refuses, Qt's slower hash gives the same digest, so this overload has no
    // failure to report.
    if (!EVP_Digest(bytes.constData(), std::size_t(bytes.size()), digest, &length, EVP_sha256(),
            nullptr))
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}

bool aws_sigv4_signer::sha256_hex(QIODevice* device, QByteArray& hex, QString& error)
{
    // Upload bodies over plain http are hashed before they are sent: at libcrypto's speed the
    // hash costs a fraction of the transfer, where Qt's own SHA-256 held the upload back.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(
        EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || !EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr)) {
        error = QCoreApplication::translate("ov::aws_sigv4_signer", "SHA-256 is not available.");
        return false;
    }
    std::vector<char> buffer(std::size_t(1) << 20);
    for (;;) {
        const qint64 got = device->read(buffer.data(), qint64(buffer.size()));
        if (got < 0) {
            error = device->errorString();
            return false;
        }
        // Zero is taken as the end of the data, so the device must be one that has all of it at
        // hand, such as a file.
        if (got == 0)
            break;
        EVP_DigestUpdate(context.get(), buffer.data(), std::size_t(got));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_DigestFinal_ex(context.get(), digest, &length)) {
        error = QCoreApplication::translate("ov::aws_sigv4_signer", "SHA-256 is not available.");
        return false;
    }
    hex = QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
    return true;
}

QByteArray aws_sigv4_signer::amz_date(const QDateTime& time)
{
    // Converted to UTC first, because the literal "Z" claims it whatever zone `time` came in.
    return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

QByteArray aws_sigv4_signer::signed_headers(const header_list& headers)
{
    QByteArrayList names;
    // Taken from the same sorted and merged list as the header lines in canonical_request(), so
    // both agree in names and order.
    for (const auto& header : canonical_headers(headers))
        names.append(header.first);
    return names.join(';');
}

QByteArray aws_sigv4_signer::canonical_request(const request& r) const
{
    QByteArray path = r.path.isEmpty() ? QByteArrayLiteral("/") : r.path;
    // For services other than S3 the escapes themselves are escaped: "/a%20b" is signed as
    // "/a%2520b", while slashes stay.
    if (double_encode_path())
        path = uri_encode(normalise_path(path), false);

    QByteArray result = r.method.toUpper() + '\n' + path + '\n' + canonical_query(r.query) + '\n';
    const auto headers = canonical_headers(r.headers);
    // Each header line ends with its own newline; the one added after the loop makes the blank
    // line that sets the header names apart.
    for (const auto& header : headers)
        result += header.first + ':' + header.second + '\n';
    result += '\n' + signed_headers(r.headers) + '\n' + r.payload_hash;
    return result;
}

QByteArray aws_sigv4_signer::scope(const QDateTime& time) const
{
    // The first eight characters are the day, as in "20240131/us-east-1/s3/aws4_request".
    return amz_date(time).left(8) + '/' + region + '/' + service + "/aws4_request";
}

QByteArray aws_sigv4_signer::string_to_sign(
    const QByteArray& canonical, const QDateTime& time) const
{
    return QByteArrayLiteral("AWS4-HMAC-SHA256\n") + amz_date(time) + '\n' + scope(time) + '\n'
        + sha256_hex(canonical);
}

QByteArray aws_sigv4_signer::signing_key(const QDateTime& time) const
{
    // Each result keys the next step, so the final key holds for one day, region and service only.
    // These inputs must match those in scope().
    const QByteArray date = hmac("AWS4" + credentials.secret_key, amz_date(time).left(8));
    const QByteArray date_region = hmac(date, region);
    const QByteArray date_region_service = hmac(date_region, service);
    return hmac(date_region_service, QByteArrayLiteral("aws4_request"));
}

QByteArray aws_sigv4_signer::authorization(const request& r, const QDateTime& time) const
{
    // The same `time` goes into the key, the scope and the string to sign; reading the clock anew
    // for each could straddle midnight and break the match.
    const QByteArray signature
        = hmac(signing_key(time), string_to_sign(canonical_request(r), time)).toHex();
    return QByteArrayLiteral("AWS4-HMAC-SHA256 Credential=") + credentials.access_key_id + '/'
        + scope(time) + ", SignedHeaders=" + signed_headers(r.headers) + ", Signature=" + signature;
}

} // namespace ov
