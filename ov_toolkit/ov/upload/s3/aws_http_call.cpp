#include "ov/upload/s3/aws_http_call.h"

#include "ov/network/loopback_host.h"
#include "ov/network/reply_timeout.h"
#include "ov/upload/s3/aws_api.h"
#include "ov/upload/s3/aws_client_configuration.h"
#include "ov/upload/s3/aws_http_worker.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace ov {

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
    QCryptographicHash sha(QCryptographicHash::Sha256);
    if (!sha.addData(file)) {
        error = file->errorString();
        return false;
    }
    if (!file->seek(0)) {
        error = file->errorString();
        return false;
    }
    hash = sha.result().toHex();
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

    QByteArray payload_hash;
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
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
        what.follow_redirects ? QNetworkRequest::UserVerifiedRedirectPolicy
                              : QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(
        QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    QNetworkAccessManager* network = worker->network();
    if (file) {
        request.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
        reply = network->sendCustomRequest(request, what.method, file);
    } else {
        request.setHeader(QNetworkRequest::ContentLengthHeader, what.body.size());
        reply = network->sendCustomRequest(request, what.method, what.body);
    }
    if (aws_api::logs(aws_api::log_level::debug))
        qDebug("aws: %s %s", what.method.constData(), url.toEncoded().constData());
    new ReplyTimeout(reply, what.timeout_ms, ReplyTimeout::abort, ReplyTimeout::inactivity);
    connect(reply, &QNetworkReply::redirected, this, &aws_http_call::on_redirected);
    connect(reply, &QNetworkReply::finished, this, &aws_http_call::on_reply_finished);
}

bool aws_http_call::redirect_allowed(const QUrl& target)
{
    return ov::is_https_or_loopback_http(target);
}

void aws_http_call::on_redirected(const QUrl& target)
{
    if (!reply)
        return;
    // The same rule as for the endpoint itself: a signed request and its file travel in the
    // clear only to this computer, wherever a server sends them on.
    if (redirect_allowed(target)) {
        emit reply->redirectAllowed();
        return;
    }
    refused_redirect = target;
    reply->abort();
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
    outcome.body = r->isOpen() ? r->read(max_body) : QByteArray();
    outcome.etag = r->rawHeader(QByteArrayLiteral("ETag"));
    const QNetworkReply::NetworkError network_error = r->error();
    if (!refused_redirect.isEmpty()) {
        outcome.error = aws_error::network_error(QNetworkReply::InsecureRedirectError,
            tr("The server redirected the request to %1, which is refused: only https, or "
               "plain http to this computer itself, may be used.")
                .arg(refused_redirect.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)),
            false);
    } else if (outcome.http_status >= 200 && outcome.http_status < 300
        && network_error == QNetworkReply::NoError) {
        outcome.success = true;
    } else if (outcome.http_status > 0) {
        outcome.error = aws_error::service_error(outcome.http_status,
            r->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(), outcome.body);
    } else {
        // Only the time limit aborts our replies, beside a refused redirect.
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
