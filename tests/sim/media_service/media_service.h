#pragma once

// Simulator of the customer's vehicle-media service and of the storage behind its presigned
// addresses, for tests and for a person who wants to run the application against it.
//
// HTTP/1.1 over TCP, persistent connections, bodies by Content-Length. The service:
//
//   POST /api/storage/360-degree-images/requests
//        {"country", "dealerId", "urlValidForSeconds", "vin", "fileNames": [...],
//         "revision", "viewType": "EXTERIOR" | "INTERIOR"}
//   POST /api/storage/images/multi-requests
//        {"country", "dealerId", "urlValidForSeconds", "vin", "mediaType": "images",
//         "numberOfInstances"}
//
// Both answer 200 with {"presignedUrlEntryList": [{"number", "resourceUrl", "presignedUrl",
// "expiration"}]}, one entry per file (numbered from 0 in the order of "fileNames") or
// instance; "expiration" is an ISO 8601 UTC time. The entries come in the order of the numbers
// unless another order is set. Refusals carry a JSON body {"errorCode", "message"}:
//   400 ValidationError       a member is missing or of the wrong kind
//   400 FilenamesNotDistinct  "fileNames" names a file twice
//   400 InvalidFileExtension  a file name has an extension the service does not take
//   409 InvalidRevision       "revision" is not the next one of the VIN's view; the message
//                             quotes the rejected revision and then the expected one between
//                             apostrophes: "Revision '3' is not valid, expected revision '5'"
// The revision of a view becomes the current one when its addresses are issued; the next
// request must carry that revision plus one (a new VIN's first revision is 1).
//
// HTTP Basic authentication guards everything under /api/: without valid credentials the
// answer is 401 with "WWW-Authenticate: Basic realm=...". The storage needs none.
//
// The storage takes "PUT /upload/<token>?expires=<seconds since 1970>&signature=<hex>" with
// the file as body: a token it issued, the signature it made, not expired. It keeps the body
// and its Content-Type under the object's name and answers 200; otherwise 403 with an XML
// error ("AccessDenied", "Request has expired"). "GET <resourceUrl path>" returns a stored
// object.
//
// Faults are queued per target ("requests" for both service endpoints, "360", "images", or
// "upload"), optionally only for requests whose object name contains a text: an HTTP error
// with a given body, a stall (the request is read and never answered), a closed connection,
// a drop (for uploads: the connection is closed after a number of body bytes), an answer padded
// with white space beyond a size (a service or storage behind a proxy that bloats its answers),
// or a "408 Request Timeout" that keeps the connection open, followed a while later by the
// request's own answer (a proxy in front of the storage that gives up waiting while the storage
// still takes the request; its 408 says nothing of the connection, and the storage's answer
// comes after it on the same connection), or a "200 OK" whose body never ends (a piece every
// interval: in chunks, after a length of 10^17, or up to the end of the connection; or its head
// alone, with nothing after it; the upload is stored all the same). Uploads can be read slowly
// (a number of bytes per interval), and every answer can be held back.
//
// The storage can end the connections it keeps open after an upload the way servers with short
// keep-alive times do, without a "Connection: close" in its answers: at once after the answer,
// a while after it (reading nothing more meanwhile), or when a later upload on the connection
// has sent part of its body; or, as many servers and load balancers do, a while after the
// answer with an answer of its own, "408 Request Timeout" with "Connection: close". Every 408
// of the simulator closes its connection, but the one that comes before a request's own answer.
#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtNetwork/QHostAddress>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace sim {

class media_service : public QObject {
    Q_OBJECT

public:
    struct request_record {
        QByteArray method;
        QByteArray target;
        // Header names in lower case.
        QMap<QByteArray, QByteArray> headers;
        // For uploads only the size is kept in body_size, and the body in the stored object.
        QByteArray body;
        qint64 body_size = 0;
        // Credentials were not needed, or the ones sent were valid.
        bool authorized = true;
        // 0 until answered; -1 when stalled, dropped or closed without an answer.
        int status = 0;

        QByteArray header(const QByteArray& lower_case_name) const;
        QJsonObject json() const;
        // "360", "images", "upload", "media" or "other".
        QString target_kind() const;
    };

    struct stored_object {
        QString name; // "<vin>/<view type>/<revision>/<file name>" or "<vin>/images/<n>-<token>"
        QByteArray content_type;
        QByteArray body;
        int puts = 0;
    };

    enum class order { as_numbered, reversed, rotated };
    enum class fault_kind { http_error, stall, close, drop, oversize, time_out_first, endless };
    // How the body of an answer without end goes; short_length announces 1000 bytes, for a head
    // whose body never comes (no pieces).
    enum class endless_body { chunked, huge_length, until_close, short_length };
    enum class kept_close { never, after_answer, later, in_next_upload, time_out };

    explicit media_service(QObject* parent = nullptr);
    ~media_service() override;

    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const;
    // "http://127.0.0.1:<port>", what "TARSKEN_API_URL" is set to.
    QString base_url() const;
    // Where presigned addresses point; empty: this service's own address. A second instance
    // can thus play a storage apart from the service.
    void set_storage_base(const QString& base) { storage_base_ = base; }

    // Basic authentication of the service; an empty user turns it off.
    void set_credentials(const QString& user, const QString& password);
    void set_realm(const QString& realm) { realm_ = realm; }
    // The storage asks for Basic authentication too (a storage that should never get the
    // service's credentials).
    void set_storage_challenge(bool on) { storage_challenge_ = on; }

    void set_order(order o) { order_ = o; }
    // Extensions (lower case, without ".") that 360-degree requests may name.
    void set_allowed_extensions(const QStringList& extensions);
    // The current revision of a VIN's view; the next request must carry it plus one.
    void set_revision(const QString& vin, const QString& view_type, int revision);
    int revision(const QString& vin, const QString& view_type) const;
    // Overrides "urlValidForSeconds" (0: addresses are expired when issued); -1: as asked.
    void set_url_lifetime(int seconds) { url_lifetime_ = seconds; }
    // Answers that hold fewer or more entries than asked for (for clients that must notice).
    void set_entry_count_change(int delta) { entry_count_change_ = delta; }

    void add_fault(fault_kind kind, const QString& target, int count = 1, int status = 0,
        const QByteArray& body = QByteArray(), const QString& match = QString(),
        qint64 drop_after = 0);
    // The next `count` requests to `target` get their own answer with white space added after
    // the body, to `bytes` bytes in all.
    void add_oversized_answer(const QString& target, qint64 bytes, int count = 1);
    // The next `count` requests to `target` (whose object name contains `match`) are read whole
    // and taken; first a "408 Request Timeout" without "Connection: close" goes back, then,
    // `delay_ms` later, the request's own answer on the same connection. Requests that come
    // meanwhile wait.
    void add_time_out_before_answer(
        const QString& target, int delay_ms, const QString& match = QString(), int count = 1);
    // The next `count` requests to `target` (whose object name contains `match`) are taken as
    // usual and answered with a "200 OK" whose body never ends: `piece_bytes` every
    // `interval_ms`, or, with 0, nothing at all after the head. Requests that come meanwhile on
    // that connection wait.
    void add_endless_answer(const QString& target, endless_body body, int piece_bytes,
        int interval_ms, const QString& match = QString(), int count = 1);
    // An error answer with the service's JSON body.
    void add_error(const QString& target, int status, const QString& error_code,
        const QString& message, int count = 1);
    void clear_faults() { faults_.clear(); }
    // Uploads are read `bytes` at a time every `interval_ms` (0: as fast as they come).
    void set_upload_pace(int bytes, int interval_ms);
    // Every answer is sent this long after its request is complete.
    void set_answer_delay(int ms) { answer_delay_ms_ = ms; }
    // While on, every answer waits (its request taken as usual, as by a slow network); off
    // sends those that wait, each on its own connection, in the order they came.
    void set_holding(bool on);
    // How connections that carried an upload end: `delay_ms` after each upload's answer for
    // later and time_out (which sends its 408 then), once `body_bytes` of a later upload's body
    // arrived for in_next_upload (0: at its head). Such a cut upload is recorded with status
    // -1, as a drop is.
    void set_kept_close(kept_close when, int delay_ms = 0, qint64 body_bytes = 0)
    {
        kept_close_ = when;
        kept_close_delay_ms_ = delay_ms;
        kept_close_bytes_ = body_bytes;
    }

    const QList<request_record>& requests() const { return requests_; }
    // The requests to one target kind (see request_record::target_kind).
    QList<request_record> requests_to(const QString& kind) const;
    void clear_requests() { requests_.clear(); }
    const QMap<QString, stored_object>& objects() const { return objects_; }
    int connections_accepted() const { return connections_accepted_; }
    int connections_open() const { return connections_.size(); }

    // Called with every request as it arrives (for printing).
    void set_request_printer(std::function<void(const request_record&)> printer)
    {
        printer_ = std::move(printer);
    }

signals:
    void request_received(int index);
    void request_answered(int index);
    void object_stored(const QString& name);

private:
    struct fault {
        fault_kind kind;
        QString target;
        int count;
        int status;
        QByteArray body;
        QString match;
        qint64 drop_after;
        qint64 padded_to = 0;
        int delay_ms = 0;
        endless_body endless = endless_body::chunked;
        int piece_bytes = 0;
    };
    struct upload_slot {
        QString object_name;
        QDateTime expires;
        QByteArray signature;
    };
    struct connection {
        QByteArray buffer;
        // A request whose head is read and whose body is still coming.
        bool in_body = false;
        request_record record;
        qint64 body_length = 0;
        qint64 drop_after = -1; // close once this many body bytes arrived
        int uploads_answered = 0;
        // An answer is stalled or held back: later requests wait.
        bool busy = false;
        bool read_scheduled = false;
    };
    struct answer {
        int status = 200;
        QByteArray content_type = "application/json";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> extra_headers;
    };

    struct held_answer {
        QPointer<QTcpSocket> socket;
        int index = 0;
        answer a;
    };

    void on_new_connection();
    void read_from(QTcpSocket* socket);
    bool parse_head(connection& c, QTcpSocket* socket);
    void handle(QTcpSocket* socket, request_record record, int index);
    bool check_auth(const request_record& record) const;
    answer unauthorized() const;
    answer route(const request_record& record);
    answer request_360(const QJsonObject& body);
    answer request_images(const QJsonObject& body);
    answer put_object(const request_record& record);
    answer get_object(const request_record& record) const;
    answer entries(const QString& vin, const QStringList& object_names, int lifetime);
    void write_answer(QTcpSocket* socket, int index, const answer& a);
    void write_without_end(QTcpSocket* socket, int index, const fault& f);
    // Upload drops act on the head of a request, every other fault on the whole request.
    enum class fault_pick { drops, complete_requests };
    bool take_fault(const QString& kind, const QString& object_name, fault& out, fault_pick pick);
    QString object_name_of(const request_record& record) const;
    QByteArray sign(const QByteArray& token, qint64 expires) const;
    QString own_base() const;

    QTcpServer* server_;
    QHash<QTcpSocket*, connection> connections_;
    QList<request_record> requests_;
    int connections_accepted_ = 0;
    std::function<void(const request_record&)> printer_;

    QString user_;
    QString password_;
    QString realm_ = QStringLiteral("Media Service API");
    bool storage_challenge_ = false;
    QString storage_base_;
    order order_ = order::as_numbered;
    QSet<QString> extensions_;
    QMap<QString, int> revisions_; // "<vin>/<view type>"
    int url_lifetime_ = -1;
    int entry_count_change_ = 0;
    QList<fault> faults_;
    int pace_bytes_ = 0;
    int pace_interval_ms_ = 0;
    int answer_delay_ms_ = 0;
    bool holding_ = false;
    QList<held_answer> held_;
    kept_close kept_close_ = kept_close::never;
    int kept_close_delay_ms_ = 0;
    qint64 kept_close_bytes_ = 0;

    QByteArray secret_;
    QHash<QByteArray, upload_slot> upload_slots_; // by token
    QMap<QString, stored_object> objects_;
    int next_instance_ = 1;
};

} // namespace sim
