/*
 * Decides from the text of a host or URL alone, with no name lookup, whether plain http is
 * acceptable.
 */
#include "ov/network/loopback_host.h"

#include <QHostAddress>
#include <QUrl>

namespace ov {

bool is_loopback_host(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QString bare = host;
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
        bare = bare.mid(1, bare.size() - 2);
    // Text that is no IP address, such as "example.com", leaves this null and so counts as not
    // loopback.
    const QHostAddress address(bare);
    return !address.isNull() && address.isLoopback();
}

bool is_https_or_loopback_http(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && is_loopback_host(url.host());
}

} // namespace ov
