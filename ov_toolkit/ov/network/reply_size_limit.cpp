#include "ov/network/reply_size_limit.h"

#include "zbk/json/strict_json.h"

#include <QtCore/QLocale>
#include <QtNetwork/QNetworkReply>

#include <algorithm>

namespace {

const char* const exceeded_property = "reply_size_limit_exceeded";

} // namespace

reply_size_limit::reply_size_limit(QNetworkReply* reply, qint64 max_bytes, warning warn)
    : QObject(reply)
    , max_bytes(max_bytes)
    , warn(warn)
{
    if (!reply || !reply->isRunning())
        return;
    connect(reply, &QNetworkReply::finished, this, &QObject::deleteLater);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        bool known = false;
        const qint64 announced
            = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known)
            check(announced);
    });
    // The progress signal comes at most every 100 ms while data flows, and a fast peer sends a
    // great deal in that time: what is waiting to be read is looked at whenever some arrives.
    connect(
        reply, &QNetworkReply::readyRead, this, [this, reply] { check(reply->bytesAvailable()); });
    connect(reply, &QNetworkReply::downloadProgress, this,
        [this](qint64 received, qint64 total) { check(std::max(received, total)); });
}

bool reply_size_limit::exceeded(const QNetworkReply* reply)
{
    return reply && reply->property(exceeded_property).toBool();
}

QString reply_size_limit::size_text(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 0, QLocale::DataSizeTraditionalFormat);
}

void reply_size_limit::check(qint64 bytes)
{
    auto* reply = static_cast<QNetworkReply*>(parent());
    if (bytes <= max_bytes || exceeded(reply))
        return;
    if (warn == warning::logged) {
        qWarning("%s: the answer of at least %lld bytes is larger than the %lld bytes its reader "
                 "takes; the request is abandoned",
            // An address from outside may carry what would turn the logged line around.
            zbk::json::shown(reply->url().toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery))
                .toUtf8()
                .constData(),
            bytes, max_bytes);
    }
    reply->setProperty(exceeded_property, true);
    // The last part of an answer can arrive with its end: the reply has finished, and what it
    // holds is dropped before its reader gets to it.
    if (reply->isRunning())
        reply->abort();
    else
        reply->close();
}
