/*
 * Gathers the bytes of each connection until the blank line that ends a request head, then answers
 * from a table of fixed bodies or from a file on disk, and closes the connection. The tables
 * filled by serve() and serve_bytes() are looked up anew for every request, and the fixed ones win
 * over files. listen() must succeed before port() gives a number to build addresses from.
 * Everything runs in the event loop of the owner's thread, so a test has to keep that loop turning
 * while the browser loads.
 */
#pragma once

// A small HTTP server on 127.0.0.1 for the browser: GET of files below a few folders, each
// under a path prefix of its own; everything else is answered 404. Every request is logged with
// its answer. One request per connection.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QUrl>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace pannellum_test {

class file_server : public QObject {
public:
    struct request {
        QString method;
        QString path;
        int status = 0;
    };

    file_server()
    {
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this,
                    [this, socket] { on_ready_read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                // A client that leaves in the middle of its head would otherwise leave its bytes
                // in the map, where a later socket at the same address would find them.
                QObject::connect(
                    socket, &QObject::destroyed, this, [this, socket] { pending.remove(socket); });
            }
        });
    }

    bool listen() { return server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return server.serverPort(); }
    // Files below `folder` are served under `prefix` ("/viewer/").
    void serve(const QString& prefix, const QString& folder) { roots.insert(prefix, folder); }
    // One fixed answer for exactly this path.
    void serve_bytes(const QString& path, const QByteArray& body, const QByteArray& type)
    {
        fixed.insert(path, { body, type });
    }

    // Requests in the order they were answered. An entry is added before its answer is written, so
    // it is there by the time the browser has the answer.
    QList<request> log;

private:
    void on_ready_read(QTcpSocket* socket)
    {
        // This refers into the map and is dead after pending.remove() below; the words are copied
        // out before that.
        QByteArray& buffer = pending[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // "GET /a.js?v=1 HTTP/1.1" gives three words. value() yields an empty one where a word is
        // missing, so a malformed line ends in a 404.
        const QList<QByteArray> words = buffer.left(buffer.indexOf("\r\n")).split(' ');
        pending.remove(socket);
        request entry;
        entry.method = QString::fromLatin1(words.value(0));
        // Parsing as a URL drops the query and decodes escapes: "/a%20b.js?v=1" is looked up and
        // logged as "/a b.js".
        const QUrl url(QString::fromLatin1(words.value(1)));
        entry.path = url.path(QUrl::FullyDecoded);
        QByteArray body;
        QByteArray type = content_type(entry.path);
        const auto answer_fixed = fixed.constFind(entry.path);
        const QString file = entry.method == QLatin1String("GET") ? resolve(entry.path) : QString();
        QFile content(file);
        if (entry.method == QLatin1String("GET") && answer_fixed != fixed.constEnd()) {
            entry.status = 200;
            body = answer_fixed->first;
            type = answer_fixed->second;
        } else if (!file.isEmpty() && content.open(QIODevice::ReadOnly)) {
            entry.status = 200;
            body = content.readAll();
        } else {
            entry.status = 404;
            body = "not found";
        }
        log << entry;
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(entry.status)
            + (entry.status == 200 ? " OK" : " Not Found") + "\r\nContent-Type: " + type
            + "\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
        socket->write(answer + body);
        // The socket closes once the written bytes have gone out; its disconnected signal then
        // deletes it.
        socket->disconnectFromHost();
    }

    // The file for a request path, only ever inside one of the served folders.
    QString resolve(const QString& path) const
    {
        // Prefixes are tried in key order, and a prefix that matches without having the file
        // passes the request on to the next one.
        for (auto root = roots.constBegin(); root != roots.constEnd(); ++root) {
            if (!path.startsWith(root.key()))
                continue;
            const QString rest = path.mid(root.key().size());
            const QString base = QDir::cleanPath(root.value());
            // cleanPath resolves ".." before the comparison: below /srv/v the rest "../x" becomes
            // /srv/x and is refused. The slash added to the base keeps a neighbour such as /srv/v2
            // from matching.
            const QString file = QDir::cleanPath(base + QLatin1Char('/') + rest);
            if (file.startsWith(base + QLatin1Char('/')) && QFileInfo(file).isFile())
                return file;
        }
        return QString();
    }

    static QByteArray content_type(const QString& path)
    {
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == QLatin1String("htm") || suffix == QLatin1String("html"))
            return "text/html; charset=utf-8";
        if (suffix == QLatin1String("js"))
            return "application/javascript";
        if (suffix == QLatin1String("css"))
            return "text/css";
        if (suffix == QLatin1String("json"))
            return "application/json";
        if (suffix == QLatin1String("jpg"))
            return "image/jpeg";
        return "application/octet-stream";
    }

    QTcpServer server;
    QMap<QString, QString> roots;
    QMap<QString, QPair<QByteArray, QByteArray>> fixed;
    QMap<QTcpSocket*, QByteArray> pending;
};

} // namespace pannellum_test
