#include "ov/upload/s3/aws_http_call.h"

#include "ov/network/http_response_parser.h"
#include "ov/network/http_transfer.h"
#include "ov/network/reply_size_limit.h"
#include "ov/network/reply_timeout.h"
#include "ov/upload/s3/aws_api.h"
#include "ov/upload/s3/aws_client_configuration.h"
#include "ov/upload/s3/aws_http_worker.h"
#include "zbk/json/strict_json.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <algorithm>

namespace ov {

namespace {

// The reason phrase of an answer as a log line or an error text may show it: a server can put
// an escape sequence or a carriage return into it, which would rewrite the log on a terminal.
QByteArray reason_of(const QNetworkReply* reply)
{
    return zbk::json::shown(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
        .toUtf8();
}

} // namespace

aws_http_call::aws_http_call(description what, aws_http_worker* worker)
    : what(std::move(what))
    , worker(worker)
{
}

aws_http_call::~aws_http_call() = default;

QByteArray aws_http_call::host_header(const QUrl& url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    const int default_port = url.scheme() == QLatin1String("https") ? 443 : 80;
    const int port = url.port(default_port);
    if (port != default_port)
        host += ':' + QByteArray::number(port);
    return host;
}

bool aws_http_call::hash_file(QByteArray& hash, QString& error)
{
    if (!aws_sigv4_signer::sha256_hex(file, hash, error))
        return false;
    if (!file->seek(0)) {
        error = file->errorString();
        return false;
    }
    return true;
}

aws_sigv4_signer::header_list aws_http_call::signed_headers(
    const description& what, const QByteArray& payload_hash, const QDateTime& now)
{
    aws_sigv4_signer::header_list headers = what.headers;
    headers.append({ QByteArrayLiteral("host"), host_header(what.url) });
    headers.append({ QByteArrayLiteral("x-amz-date"), aws_sigv4_signer::amz_date(now) });
    if (what.payload_hash_header)
        headers.append({ QByteArrayLiteral("x-amz-content-sha256"), payload_hash });

    aws_sigv4_signer signer(what.credentials, what.region, what.service);
    aws_sigv4_signer::request signed_request;
    signed_request.method = what.method;
    signed_request.path = what.path;
    signed_request.query = what.query;
    signed_request.headers = headers;
    signed_request.payload_hash = payload_hash;
    headers.append(
        { QByteArrayLiteral("Authorization"), signer.authorization(signed_request, now) });
    return headers;
}

void aws_http_call::start()
{
    if (!worker) {
        finish({ false, aws_error::client_error(tr("The client was closed.")), 0, {}, {} });
        return;
    }
    // From here on the request goes with its client.
    setParent(worker);

    if (!what.body_file.isEmpty()) {
        file = new QFile(what.body_file, this);
        if (!file->open(QIODevice::ReadOnly)) {
            finish({ false,
                aws_error::client_error(tr("Failed to open %1 for reading: %2")
                                            .arg(what.body_file, file->errorString())),
                0, {}, {} });
            return;
        }
        if (what.sign_payload) {
            QString error;
            if (!hash_file(payload_hash, error)) {
                finish({ false,
                    aws_error::client_error(tr("Failed to read %1: %2").arg(what.body_file, error)),
                    0, {}, {} });
                return;
            }
        }
    } else if (what.sign_payload) {
        payload_hash = aws_sigv4_signer::sha256_hex(what.body);
    }
    if (!what.sign_payload)
        payload_hash = aws_sigv4_signer::unsigned_payload;
    send();
}

void aws_http_call::send()
{
    const QDateTime now = what.clock ? what.clock() : QDateTime::currentDateTimeUtc();
    const aws_sigv4_signer::header_list headers = signed_headers(what, payload_hash, now);

    QUrl url = what.url;
    QByteArray encoded = url.toEncoded(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    encoded += what.path;
    if (!what.query.isEmpty())
        encoded += '?' + what.query;
    url = QUrl::fromEncoded(encoded, QUrl::StrictMode);

    QNetworkRequest request(url);
    // Sent as signed: the access layer adds a Host header only when there is none.
    for (const auto& header : headers)
        request.setRawHeader(header.first, header.second);
    request.setHeader(QNetworkRequest::UserAgentHeader,
        QStringLiteral("tessaline/%1").arg(QCoreApplication::applicationVersion()));
    // Redirects are ours to follow (on_reply_finished): the access layer would send the signed
    // headers on to wherever the server points.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(
        QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    QNetworkAccessManager* network = worker->network();
    maybe_kept = worker->may_have_kept_connection(url_origin(what.url));
    if (file) {
        if (!file->seek(0)) {
            finish({ false,
                aws_error::client_error(
                    tr("Failed to read %1: %2").arg(what.body_file, file->errorString())),
                0, {}, {} });
            return;
        }
        request.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
        reply = network->sendCustomRequest(request, what.method, file);
    } else {
        request.setHeader(QNetworkRequest::ContentLengthHeader, what.body.size());
        reply = network->sendCustomRequest(request, what.method, what.body);
    }
    if (aws_api::logs(aws_api::log_level::debug))
        qDebug("aws: %s %s", what.method.constData(), url.toEncoded().constData());
    new ReplyTimeout(reply, what.timeout_ms, ReplyTimeout::abort, ReplyTimeout::inactivity);
    // Every answer the services give us is a short XML or empty: a larger one is no answer of
    // theirs, and is not kept in memory while it arrives.
    new reply_size_limit(reply, max_body);
    // Every byte of an answer holds off the inactivity limit: one that trickles is held to a
    // time of its own.
    answer_clock_started = false;
    answer_timed_out = false;
    QNetworkReply* r = reply;
    connect(reply, &QNetworkReply::uploadProgress, this, [this, r](qint64 sent, qint64 total) {
        if (total >= 0 && sent >= total)
            start_answer_clock(r);
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, r] { start_answer_clock(r); });
    connect(reply, &QNetworkReply::finished, this, &aws_http_call::on_reply_finished);
}

void aws_http_call::start_answer_clock(QNetworkReply* r)
{
    if (answer_clock_started || what.answer_timeout_ms <= 0 || r != reply)
        return;
    answer_clock_started = true;
    QTimer::singleShot(what.answer_timeout_ms, r, [this, r] {
        if (r != reply || !r->isRunning())
            return;
        answer_timed_out = true;
        qWarning("aws: the answer to %s %s did not end within %d ms after the request was "
                 "written; the request is abandoned",
            what.method.constData(),
            (zbk::json::shown(url_origin(what.url)).toUtf8() + what.path).constData(),
            what.answer_timeout_ms);
        r->abort();
    });
}

bool aws_http_call::same_endpoint(const QUrl& endpoint, const QUrl& target)
{
    if (!target.isValid() || target.host().isEmpty())
        return false;
    const QString scheme = endpoint.scheme().toLower();
    if (target.scheme().toLower() != scheme)
        return false;
    if (target.host().compare(endpoint.host(), Qt::CaseInsensitive) != 0)
        return false;
    const int default_port = scheme == QLatin1String("https") ? 443 : 80;
    return target.port(default_port) == endpoint.port(default_port);
}

bool aws_http_call::is_redirect(int http_status)
{
    return http_status == 301 || http_status == 302 || http_status == 303 || http_status == 307
        || http_status == 308;
}

aws_error aws_http_call::redirect_error(
    QNetworkReply* r, int http_status, const QUrl& target, const QByteArray& body) const
{
    aws_error error;
    error.type = aws_error::kind::service;
    error.http_status = http_status;
    QString ignored;
    aws_error::parse_error_body(body, error.code, ignored);
    // Addresses as an error text shows them: QUrl shows what a server's Location holds in its
    // percent-encoding, direction overrides and line separators among it.
    const QString endpoint = zbk::json::shown(what.url.toString(QUrl::RemoveUserInfo
        | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash));
    const QString region = QString::fromUtf8(what.region);
    if (!target.isEmpty() && !same_endpoint(what.url, target)) {
        error.message = tr("The endpoint %1 (region %2) redirected the request to %3, which is "
                           "not followed: the request and its keys go to the set endpoint only.")
                            .arg(endpoint, region,
                                zbk::json::shown(target.toString(QUrl::RemoveUserInfo
                                    | QUrl::RemoveQuery | QUrl::RemoveFragment)));
    } else if (!target.isEmpty() && redirects >= max_redirects) {
        error.message = tr("The endpoint %1 (region %2) redirected the request more than %3 "
                           "times.")
                            .arg(endpoint, region)
                            .arg(max_redirects);
    } else {
        error.message = tr("The endpoint %1 (region %2) answered with a redirect (HTTP %3).")
                            .arg(endpoint, region)
                            .arg(http_status);
    }
    if (what.service == "s3") {
        error.message += QLatin1Char(' ')
            + tr("S3 answers with a redirect when the bucket is in another region than the one "
                 "set: check the region in the upload settings.");
        const QByteArray bucket_region = r->rawHeader(QByteArrayLiteral("x-amz-bucket-region"));
        // Shown to the operator only when it looks like a region name.
        const bool region_name = !bucket_region.isEmpty() && bucket_region.size() <= 32
            && std::all_of(bucket_region.cbegin(), bucket_region.cend(), [](char c) {
                   return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
               });
        if (region_name) {
            error.message += QLatin1Char(' ')
                + tr("S3 names the bucket's region: %1.").arg(QString::fromUtf8(bucket_region));
        }
    }
    error.retryable = false;
    return error;
}

void aws_http_call::on_reply_finished()
{
    if (!reply)
        return;
    QNetworkReply* r = reply;
    reply = nullptr;
    r->deleteLater();

    aws_outcome outcome;
    outcome.http_status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool closes
        = http_list_items(r->rawHeader(QByteArrayLiteral("Connection"))).contains("close");
    if (worker) {
        worker->note_answer(url_origin(what.url), outcome.http_status > 0 && !closes);
        // A server that answers 408 may still send its answer to the request it gave up on (a
        // proxy whose server did take it); the access layer would keep the connection and read
        // that answer as the next request's, and mark a file uploaded on another file's answer.
        if (outcome.http_status == 408)
            worker->drop_connections();
    }
    if (maybe_kept && !sent_again && worker) {
        QByteArray why;
        // "408 Request Timeout" with "Connection: close" is how many servers and load balancers
        // end a kept connection they found idle. On a kept connection it does not answer the
        // request that went on it, which the server did not take. On a new connection, or to
        // the request sent once more, it is the server's answer.
        if (outcome.http_status == 408 && closes)
            why = "the server ended its kept connection with \"408 " + reason_of(r) + '"';
        // A kept connection that broke under the request before any answer came (the server
        // closed it, and reset it as the request went on being written): the access layer
        // sends such a request again only when it sees the close before it writes. Only a
        // request that may be repeated (RFC 9110, 9.2.2) goes again without an answer.
        const QNetworkReply::NetworkError network_error = r->error();
        const bool repeatable = what.method == "PUT" || what.method == "GET"
            || what.method == "HEAD" || what.method == "DELETE";
        if (outcome.http_status == 0 && repeatable
            && (network_error == QNetworkReply::RemoteHostClosedError
                || network_error == QNetworkReply::UnknownNetworkError)) {
            why = "its kept connection broke before an answer came (" + r->errorString().toUtf8()
                + ')';
        }
        if (!why.isEmpty()) {
            sent_again = true;
            qInfo("aws: %s %s goes once more over a new connection: %s", what.method.constData(),
                (zbk::json::shown(url_origin(what.url)).toUtf8() + what.path).constData(),
                why.constData());
            send();
            return;
        }
    }
    if (is_redirect(outcome.http_status)) {
        const QByteArray location = r->rawHeader(QByteArrayLiteral("Location"));
        const QUrl target
            = location.isEmpty() ? QUrl() : r->url().resolved(QUrl::fromEncoded(location));
        // A 303 would turn the request into a GET; nothing of ours wants that.
        if (what.follow_redirects && outcome.http_status != 303 && redirects < max_redirects
            && same_endpoint(what.url, target)) {
            ++redirects;
            what.path = target.path(QUrl::FullyEncoded).toLatin1();
            if (what.path.isEmpty())
                what.path = "/";
            what.query = target.query(QUrl::FullyEncoded).toLatin1();
            send();
            return;
        }
        outcome.body = r->isOpen() ? r->read(max_body) : QByteArray();
        outcome.error = redirect_error(r, outcome.http_status, target, outcome.body);
        finish(outcome);
        return;
    }
    outcome.body = r->isOpen() ? r->read(max_body) : QByteArray();
    outcome.etag = r->rawHeader(QByteArrayLiteral("ETag"));
    const QNetworkReply::NetworkError network_error = r->error();
    if (answer_timed_out) {
        // Given up as a request that stalls is: a new attempt may get an answer that ends.
        outcome.error = aws_error::network_error(network_error,
            tr("The answer of %1 did not end within %2 s and was given up.")
                .arg(zbk::json::shown(r->url().host()),
                    QLocale().toString(what.answer_timeout_ms / 1000.0, 'g', 3)),
            true);
    } else if (ReplyTimeout::ran_out(r) && outcome.http_status > 0) {
        // Its head came and then nothing for the inactivity limit: the answer broke off, as a
        // transfer does that stops moving, and a new attempt may get one that ends. Its status
        // tells nothing of the request.
        qWarning("aws: the answer to %s %s sent no data for %d ms after its head; the request is "
                 "abandoned",
            what.method.constData(),
            (zbk::json::shown(url_origin(what.url)).toUtf8() + what.path).constData(),
            what.timeout_ms);
        outcome.error = aws_error::network_error(network_error,
            tr("The answer of %1 sent no data for %2 s after its head and was given up.")
                .arg(zbk::json::shown(r->url().host()),
                    QLocale().toString(what.timeout_ms / 1000.0, 'g', 3)),
            true);
    } else if (reply_size_limit::exceeded(r)) {
        const QString message = tr("The answer of %1 was larger than %2 bytes and was not read.")
                                    .arg(zbk::json::shown(r->url().host()))
                                    .arg(max_body);
        if (outcome.http_status > 0) {
            // Its status came before the body was abandoned, and it tells whether a new attempt
            // may help: a 500 or 503 whose error document is too large to read is retried as
            // any other.
            outcome.error.type = aws_error::kind::service;
            outcome.error.http_status = outcome.http_status;
            outcome.error.message = message;
            outcome.error.retryable = aws_error::retryable_status(outcome.http_status);
        } else {
            outcome.error = aws_error::network_error(network_error, message, false);
        }
    } else if (outcome.http_status >= 200 && outcome.http_status < 300
        && network_error == QNetworkReply::NoError) {
        outcome.success = true;
    } else if (outcome.http_status > 0) {
        outcome.error = aws_error::service_error(outcome.http_status, reason_of(r), outcome.body);
    } else {
        // Only the time limit aborts our replies, apart from the size limit.
        const bool timed_out = network_error == QNetworkReply::OperationCanceledError;
        QString message = r->errorString();
        if (timed_out)
            message = tr("No data moved for %1 s: %2").arg(what.timeout_ms / 1000).arg(message);
        outcome.error = aws_error::network_error(network_error, message, timed_out);
    }
    finish(outcome);
}

void aws_http_call::finish(const aws_outcome& outcome)
{
    if (done)
        return;
    done = true;
    emit finished(outcome);
    deleteLater();
}

} // namespace ov
