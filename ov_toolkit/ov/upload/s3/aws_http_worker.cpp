/*
 * Gives requests one network access manager, made on first use, and records per origin whether the
 * last answer left its connection open. Dropping the connections clears that record and detaches
 * the manager, so the next network() call builds another while running replies finish on the old
 * one.
 */
#include "ov/upload/s3/aws_http_worker.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QNetworkReply>

#include <algorithm>

namespace ov {

aws_http_worker::aws_http_worker() = default;

aws_http_worker::~aws_http_worker() = default;

QNetworkAccessManager* aws_http_worker::network()
{
    if (!manager) {
        manager = new QNetworkAccessManager(this);
        // Our endpoints are named explicitly; a proxy from the environment would see every
        // request of the studio.
        manager->setProxy(QNetworkProxy::NoProxy);
    }
    return manager;
}

void aws_http_worker::drop_connections()
{
    kept.clear();
    QNetworkAccessManager* old = manager;
    manager = nullptr;
    if (!old)
        return;
    const auto running = [old] {
        const QList<QNetworkReply*> replies = old->findChildren<QNetworkReply*>();
        return std::any_of(replies.cbegin(), replies.cend(),
            [](const QNetworkReply* reply) { return reply->isRunning(); });
    };
    if (!running()) {
        old->deleteLater();
        return;
    }
    for (QNetworkReply* reply : old->findChildren<QNetworkReply*>()) {
        // A finished reply no longer counts as running. With two replies left, the first to end
        // still sees the other and does nothing; the second finds none and schedules the deletion.
        connect(reply, &QNetworkReply::finished, old, [old, running] {
            if (!running())
                old->deleteLater();
        });
    }
}

void aws_http_worker::note_answer(const QString& origin, bool connection_kept)
{
    if (connection_kept)
        kept.insert(origin);
    else
        kept.remove(origin);
}

} // namespace ov
