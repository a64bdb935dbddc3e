#include "ov/upload/s3/aws_client_configuration.h"

#include "ov/network/loopback_host.h"
#include "zbk/json/strict_json.h"

#include <QtCore/QCoreApplication>

namespace ov {

QString aws_client_configuration::problem() const
{
    if (region.trimmed().isEmpty())
        return tr("No region is set.");
    // A region becomes part of a host name: anything but letters, digits and "-" would let the
    // setting point the client at another host.
    for (const QChar c : region) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-'))
            return tr("The region \"%1\" is not valid.").arg(zbk::json::shown(region));
    }
    if (endpoint_override.isEmpty())
        return QString();
    const QUrl url(endpoint_override, QUrl::StrictMode);
    // The setting as typed goes into the log and the upload window: a control character or a
    // line break in it would rewrite or split the logged line.
    const QString shown_endpoint = zbk::json::shown(endpoint_override);
    if (!url.isValid() || url.host().isEmpty())
        return tr("The endpoint \"%1\" is not a valid URL.").arg(shown_endpoint);
    if (ov::is_https_or_loopback_http(url))
        return QString();
    return tr("The endpoint \"%1\" is refused: only https, or plain http to this computer itself, "
              "may be used.")
        .arg(shown_endpoint);
}

QUrl aws_client_configuration::endpoint_url() const
{
    if (endpoint_override.isEmpty() || !problem().isEmpty())
        return QUrl();
    QUrl url(endpoint_override, QUrl::StrictMode);
    url.setScheme(url.scheme().toLower());
    url.setPath(QString());
    url.setQuery(QString());
    url.setFragment(QString());
    url.setUserInfo(QString());
    return url;
}

} // namespace ov
