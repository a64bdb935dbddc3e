#pragma once

#include <QString>

class QUrl;

namespace ov {

// Whether a URL's host names this machine's loopback ("localhost", 127.0.0.0/8, ::1, with or
// without IPv6 brackets). Plain http and credentials are allowed only towards such hosts.
bool is_loopback_host(const QString& host);

// https anywhere, or plain http to a loopback host.
bool is_https_or_loopback_http(const QUrl& url);

} // namespace ov
