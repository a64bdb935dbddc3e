#pragma once

// Simulator of a 360-degree camera that speaks the Open Spherical Camera HTTP API (level 2), the
// camera side, for tests and for a person who wants to run the application without a camera.
//
// HTTP/1.1 over TCP, persistent connections, bodies by Content-Length. Every answer carries
// "Content-Type: application/json;charset=utf-8" except the picture files ("image/jpeg").
//
//   GET  /osc/info              manufacturer, model, serialNumber, firmwareVersion, endpoints,
//                               gps, gyro, uptime, api, apiLevel
//   POST /osc/state             {"fingerprint", "state": {"batteryLevel" 0..1, "_batteryState",
//                               "_captureStatus", "_latestFileUrl", "storageUri", ...}}
//   POST /osc/commands/execute  {"name", "parameters"}; the commands:
//       camera.getOptions  {"optionNames": [...]} -> {"results": {"options": {...}}}; a name
//                          ending in "Support" asks for the allowed values of its option
//       camera.setOptions  {"options": {...}}: all or nothing; values are checked against the
//                          allowed ones and kept as they were sent
//       camera.takePicture (captureMode must be "image") -> "inProgress" and a job "id"
//       camera.delete      {"fileUrls": [...]}, every URL must name a stored file ("all" and
//                          "image" delete everything)
//   POST /osc/commands/status   {"id"} -> "inProgress" (with "progress"), "done" with
//                               {"results": {"fileUrl"}}, or "error" with {"error"}
//   GET  /files/...             the picture files, as JPEG
// A refused command is answered with HTTP 400 and {"name", "state": "error", "error": {"code",
// "message"}}, the codes being OSC's: unknownCommand, missingParameter, invalidParameterName,
// invalidParameterValue, disabledCommand, cameraInExclusiveUse.
//
// Authentication, when set, guards every path: Basic or Digest (RFC 7616 with MD5 and
// qop="auth"; nonces issued by this camera stay valid for its life). Without valid credentials
// the answer is 401 with a WWW-Authenticate challenge.
//
// A capture job ends after a number of status queries (set_capture_polls) or after a time
// (set_capture_ms). The picture is an equirectangular JPEG (width = 2 * height) with the XMP
// GPano tags of a spherical panorama, optionally padded with comment segments to a given size
// so that large transfers can be tried; it is a valid JPEG at any size.
//
// Faults are queued per target, a target being a path without its leading slash ("osc/state",
// "osc/info", "osc/commands/status", "files") or a command name ("camera.takePicture"): an
// HTTP error (with a reason phrase of the test's own, if given), a stall (the request is read and
// never answered), a given body, a closed connection, or the camera's own answer padded with white
// space beyond a size (a camera, or something on its address, that bloats its answers). Downloads
// can be paced or stopped after a number of bytes; a paced download is sent from a thread of its
// own, so that its pace holds whatever the camera's thread does meanwhile (an in-process client
// under test runs its time limits on that thread).
#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtNetwork/QHostAddress>

#include <functional>
#include <map>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace sim {

class osc_camera : public QObject {
    Q_OBJECT

public:
    enum class auth_scheme { none, basic, digest };

    struct request_record {
        QByteArray method;
        QByteArray target;
        // Header names in lower case.
        QMap<QByteArray, QByteArray> headers;
        QByteArray body;
        // Credentials were not needed, or the ones sent were valid.
        bool authorized = true;
        // The command of an execute request, else empty.
        QString command;
        qint64 received_ms = 0;
        // When the answer was written (for files: its first part); -1 until then.
        qint64 answered_ms = -1;
        int status = 0;

        QByteArray header(const QByteArray& lower_case_name) const;
        // "state", "info", "status", "download", the command's name, or method and target.
        QString what() const;
    };

    enum class fault_kind { http_error, stall, body, close, oversize };

    explicit osc_camera(QObject* parent = nullptr);
    ~osc_camera() override;

    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const;
    // "127.0.0.1:port", as the application's address setting takes it.
    QString address() const;

    // Identity. The model text as the camera reports it, e.g. "RICOH THETA Z1".
    void set_model(const QString& model);
    QString model() const { return model_; }
    void set_serial_number(const QString& serial) { serial_ = serial; }
    void set_firmware_version(const QString& version) { firmware_ = version; }

    void set_auth(
        auth_scheme scheme, const QString& user = QString(), const QString& password = QString());

    void set_battery(double level, const QString& state);

    // The camera's present options (without the allowed-value lists).
    QJsonObject options() const { return options_; }
    void set_option(const QString& name, const QJsonValue& value);
    // getOptions also reports "<name>Support" for every option asked for, unasked.
    void set_report_support_lists(bool on) { report_support_ = on; }

    // A job is done at the (n + 1)-th status query (n >= 0), or, with n < 0, once the time of
    // set_capture_ms has passed since takePicture.
    void set_capture_polls(int n) { capture_polls_ = n; }
    void set_capture_ms(int ms) { capture_ms_ = ms; }
    // The next capture job ends in the "error" state.
    void fail_next_job() { fail_next_job_ = true; }

    // The result picture: width (height is half), and a size to pad the file to.
    void set_result_width(int width);
    void set_result_size(qint64 bytes);
    QByteArray result_file() const;
    // The scheme, host and port the camera puts into the fileUrl of a finished job; empty for
    // its own address.
    void set_file_url_base(const QString& base) { file_url_base_ = base; }
    // Files: send `chunk` bytes every `interval_ms` (0: all at once); stop sending (and keep
    // the connection open) after `stall_after` bytes (-1: never).
    void set_download_pace(int chunk, int interval_ms);
    void set_download_stall_after(qint64 bytes) { download_stall_after_ = bytes; }
    // File URLs stored on the camera.
    QStringList files() const;
    // Stores a file as if a picture had been taken; returns its URL.
    QString add_file(const QByteArray& content);

    // `reason`: the reason phrase of an HTTP error, in place of the standard one.
    void add_fault(fault_kind kind, const QString& target, int count = 1, int status = 0,
        const QByteArray& body = QByteArray(), const QByteArray& reason = QByteArray());
    // The next `count` requests to `target` get their own answer (the command is carried out)
    // with white space after the body, to `bytes` bytes in all; for a picture file, the file
    // with bytes after its end.
    void add_oversized_answers(const QString& target, qint64 bytes, int count = 1);
    void clear_faults();

    const QList<request_record>& requests() const { return requests_; }
    // what() of every request so far, in order of arrival.
    QStringList trace() const;
    void clear_requests() { requests_.clear(); }
    int connections_accepted() const { return connections_accepted_; }

    // Called with every request as it arrives (for printing).
    void set_request_printer(std::function<void(const request_record&)> printer)
    {
        printer_ = std::move(printer);
    }

signals:
    void request_received(int index);
    void request_answered(int index);

private:
    struct fault {
        fault_kind kind;
        QString target;
        int count;
        int status;
        QByteArray body;
        qint64 padded_to = 0;
        QByteArray reason;
    };
    struct job {
        QString id;
        int polls = 0;
        qint64 started_ms = 0;
        bool fail = false;
        QString file_url;
        bool finished = false;
    };
    struct connection {
        QByteArray buffer;
        // An answer is stalled or still being paced out: later requests on it wait.
        bool busy = false;
    };
    struct answer {
        int status = 200;
        // Empty: the standard reason phrase of the status.
        QByteArray reason;
        QByteArray content_type = "application/json;charset=utf-8";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> extra_headers;
        bool paced_file = false;
    };

    void on_new_connection();
    void on_ready_read(QTcpSocket* socket);
    void handle(QTcpSocket* socket, request_record record);
    bool check_auth(const request_record& record) const;
    answer unauthorized() const;
    answer route(const request_record& record, QTcpSocket* socket);
    answer execute(const QJsonObject& command);
    answer command_status(const QJsonObject& request, QTcpSocket* socket);
    answer get_options(const QJsonObject& parameters);
    answer set_options(const QJsonObject& parameters);
    answer take_picture();
    answer delete_files(const QJsonObject& parameters);
    answer info() const;
    answer state() const;
    void finish_job(job& j, QTcpSocket* socket);
    void write_answer(QTcpSocket* socket, int index, const answer& a);
    void send_paced(QTcpSocket* socket, const QByteArray& head, const QByteArray& body);
    void start_sender(QTcpSocket* socket, const QByteArray& head, const QByteArray& body);
    void sender_ended(QTcpSocket* socket, bool stalled);
    bool take_fault(const request_record& record, fault& out);
    QString own_base(QTcpSocket* socket) const;
    QJsonValue support_list(const QString& option) const;
    bool value_allowed(const QString& option, const QJsonValue& value, QString& why) const;
    void make_result();

    struct file_sender;

    QTcpServer* server_;
    QHash<QTcpSocket*, connection> connections_;
    // The paced downloads being sent, by connection.
    std::map<QTcpSocket*, std::unique_ptr<file_sender>> senders_;
    QElapsedTimer clock_;
    QList<request_record> requests_;
    int connections_accepted_ = 0;
    std::function<void(const request_record&)> printer_;

    QString model_ = QStringLiteral("RICOH THETA Z1");
    QString serial_ = QStringLiteral("10010104");
    QString firmware_ = QStringLiteral("2.10.3");
    auth_scheme auth_ = auth_scheme::none;
    QString user_;
    QString password_;
    QString realm_;
    QString opaque_;
    mutable QSet<QString> nonces_;
    double battery_level_ = 0.67;
    QString battery_state_ = QStringLiteral("charging");
    int fingerprint_ = 1;

    QJsonObject options_;
    bool report_support_ = false;
    int capture_polls_ = -1;
    int capture_ms_ = 2000;
    bool fail_next_job_ = false;
    QList<job> jobs_;
    int next_job_ = 1;
    int next_file_ = 1;
    QMap<QString, QByteArray> files_; // by path ("/files/...")
    QString latest_file_url_;

    int result_width_ = 1024;
    qint64 result_size_ = 0;
    QByteArray result_;
    QString file_url_base_;
    int pace_chunk_ = 0;
    int pace_interval_ms_ = 0;
    qint64 download_stall_after_ = -1;

    QList<fault> faults_;
};

} // namespace sim
