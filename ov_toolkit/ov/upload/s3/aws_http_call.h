#pragma once

#include "ov/upload/s3/aws_credentials.h"
#include "ov/upload/s3/aws_error.h"
#include "ov/upload/s3/aws_sigv4_signer.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <functional>

class QFile;
class QNetworkReply;

namespace ov {

class aws_http_worker;

// One signed request, run on the request thread: it is signed at the moment it is sent, its
// body streamed from a file (or sent from memory), and its outcome reported once through
// `finished`, which the client connects queued to the caller's object.
class aws_http_call : public QObject {
    Q_OBJECT

public:
    struct description {
        QByteArray method;
        QUrl url; // for the scheme, host and port
        QByteArray path; // percent-encoded, exactly as sent
        QByteArray query;
        aws_sigv4_signer::header_list headers; // sent and signed, beside host and x-amz-date
        QString body_file; // streamed when set
        QByteArray body; // sent when no file is named
        bool sign_payload = true; // else "UNSIGNED-PAYLOAD"
        bool payload_hash_header = false; // S3 wants x-amz-content-sha256
        aws_credentials credentials;
        QByteArray region;
        QByteArray service;
        std::function<QDateTime()> clock; // UTC; called on the request thread
        int timeout_ms = 60000;
        // The answer ends within this time once the request is written (0: without end).
        int answer_timeout_ms = 120000;
        // A redirect is followed only to the endpoint itself (same scheme, host and port), and
        // signed afresh for its new path; never to anywhere else.
        bool follow_redirects = true;
    };

    // Answers larger than this are cut: only error documents and short results are read.
    static constexpr qint64 max_body = 1024 * 1024;
    // Redirects followed for one request before it fails.
    static constexpr int max_redirects = 5;

    aws_http_call(description what, aws_http_worker* worker);
    ~aws_http_call() override;

    // On the request thread.
    void start();

    // Every header the request is sent with: its own, host, x-amz-date, the payload hash when
    // asked for, and Authorization last.
    static aws_sigv4_signer::header_list signed_headers(
        const description& what, const QByteArray& payload_hash, const QDateTime& now);
    // The Host header for a URL: host, and ":port" when the port is not the scheme's own.
    static QByteArray host_header(const QUrl& url);
    // Whether a redirect from `endpoint` to `target` may be followed: the same scheme, host and
    // port. The request carries the Authorization header and the file; another host must get
    // neither, and a put it accepted would never reach the bucket.
    static bool same_endpoint(const QUrl& endpoint, const QUrl& target);
    // The HTTP statuses of a redirect.
    static bool is_redirect(int http_status);

signals:
    void finished(const ov::aws_outcome& outcome);

private:
    void send();
    void on_reply_finished();
    // Gives the answer its time, from the moment the request is written or the answer begins.
    void start_answer_clock(QNetworkReply* r);
    aws_error redirect_error(
        QNetworkReply* r, int http_status, const QUrl& target, const QByteArray& body) const;
    void finish(const aws_outcome& outcome);
    bool hash_file(QByteArray& hash, QString& error);

    description what;
    QPointer<aws_http_worker> worker;
    QPointer<QNetworkReply> reply;
    QFile* file = nullptr;
    bool done = false;
    QByteArray payload_hash;
    int redirects = 0;
    // The request may have gone on a connection kept from an earlier answer.
    bool maybe_kept = false;
    // It was sent once more after the server ended a kept connection with a 408.
    bool sent_again = false;
    // The answer's time runs, and whether it ran out.
    bool answer_clock_started = false;
    bool answer_timed_out = false;
};

} // namespace ov
