#pragma once

#include "hardware/device_interface.h"

#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkRequest>

#include <functional>

class QAuthenticator;
class QNetworkAccessManager;
class QNetworkReply;

// The 360-degree camera (a Ricoh Theta on the studio network) as a device: it speaks the Open
// Spherical Camera HTTP API with HTTP authentication, polls the camera's state every 2.5 s,
// accepts or refuses the model the camera names, reports the battery, and on request takes one
// picture, downloads it and deletes it on the camera.
//
// The picture chain: `take_picture` emits busy(), makes sure the camera is in image mode, sets
// the exposure and white-balance options that differ from the wanted ones, takes the picture,
// polls the capture job every second, downloads the file, emits picture_ready(name, image),
// deletes the file on the camera and emits ready(). Any failed step emits
// error(true, title, message) and ends the chain; ready() then does not follow.
//
// Transport failures (no answer, refused connection, the request time limit) make the connector
// not connected and emit disconnected(); HTTP-level failures (refused credentials, a missing
// file, a camera error) leave the connection state alone. The polls go on in either state and
// connect again once the camera answers. An answer larger than its reader takes (see limits)
// is not read and counts as a transport failure; the operator is told so, with the limit: for
// a step of the picture chain in place of the general box, for the polls once until the camera
// is connected again (the log warns once in that time too).
//
// Credentials go only to the configured address and port; a picture the camera names on any
// other host or port is not downloaded. A camera entered by host name names its pictures by its
// IP address: that address counts as the camera's when the host name resolves to it.
//
// Everything runs on the thread the connector lives on (the GUI thread): timers, requests,
// reply handlers. It is not for use from other threads.
class ricoh_theta_connector : public device_interface {
    Q_OBJECT

public:
    // Polling and time limits. The defaults are the product's; tests shorten them.
    struct timing {
        int status_interval_ms = 2500;
        int job_interval_ms = 1000;
        // For every request but the picture download: the most a request may take in all. For
        // the download: the most it may go without receiving anything.
        int reply_timeout_ms = 10000;
    };
    // The most a reply may hold, as its reader keeps it whole. The JSON answers of the camera
    // are a few kilobytes; its pictures are JPEG files of a few tens of megabytes at the most.
    struct limits {
        qint64 reply_bytes = 1024 * 1024;
        qint64 picture_bytes = 64 * 1024 * 1024;
    };

    explicit ricoh_theta_connector(QObject* parent = nullptr);
    ~ricoh_theta_connector() override;

    bool can_auto_connect() const override;
    bool can_discover() const override;
    void set_parameters(const QSettings& settings) override;
    void start_discovery() override;
    void set_auto_connect(bool on) override;
    void connect_to_device() override;
    void reconnect_to_device() override;
    void disconnect_from_device() override;
    bool is_connected() const override;
    bool has_commands_pending() const override;

    // Takes effect for the timers' next start and the next request.
    void set_timing(const timing& values);
    // Takes effect for the next request.
    void set_limits(const limits& values) { limits_ = values; }

public slots:
    // False, doing nothing, when the camera is not connected; otherwise the chain has begun
    // and its first request is already sent.
    bool take_picture();
    // For diagnosis: sets the camera's capture mode and logs the camera's answer.
    void debug_set_capture_mode(QString mode);

signals:
    void picture_ready(QString name, QImage image);
    void status_update(float battery_level, QString battery_state);

    // The picture chain's steps, each emitted by the reply of the step before.
    void check_camera_options1(QPrivateSignal);
    void check_camera_options2(QPrivateSignal);
    void camera_options_ok(QPrivateSignal);
    void download_picture(QString img_url, QPrivateSignal);
    void delete_picture(QString img_url, QPrivateSignal);

private slots:
    void on_timer_check_status();
    void on_timer_check_picture_done();
    void do_take_picture();
    void do_check_camera_options1();
    void do_check_camera_options2();
    void do_download_picture(QString img_url);
    void do_delete_picture(QString img_url);

private:
    using reply_handler = std::function<void(QNetworkReply* reply)>;

    QNetworkRequest make_request(const QString& path) const;
    bool check_errors(
        QNetworkReply* reply, bool show, const QString& title, const QString& message);
    // check_errors for a step of the picture chain: a failure is shown to the operator, an
    // answer too large to read (`picture`: the download) by that cause.
    bool check_chain_reply(QNetworkReply* reply, bool picture = false);
    // A poll's answer (state or information) was too large to read.
    void poll_answer_too_large();
    // A reply of the chain that was delivered but cannot be read.
    void fail_chain(const char* step, const QString& reason);
    // `model` as texts show it: the camera's own words, escaped.
    QString shown_model() const;
    QString chain_title() const;
    QString chain_message() const;

    QNetworkReply* post(const QString& path, const QByteArray& body, const reply_handler& handler,
        bool warn_if_too_large = true);
    // Runs the handler when the reply finishes and schedules the reply's deletion after it,
    // whatever the handler did.
    void when_finished(QNetworkReply* reply, const reply_handler& handler);

    void on_authentication_required(QNetworkReply* reply, QAuthenticator* authenticator);
    // The configured camera's host and port, with the scheme the connector speaks; or, for the
    // configured host name, the addresses it resolved to when the last picture was fetched.
    bool is_camera_url(const QUrl& url) const;
    // Same scheme and port as the camera, an IP address as host, and a host name configured:
    // the URL is the camera's if that name resolves to the address.
    bool may_be_camera_address(const QUrl& url) const;
    void start_download(const QUrl& url);

    void on_status_reply(QNetworkReply* reply);
    void request_information();
    void on_information_reply(QNetworkReply* reply);

    QJsonObject wanted_options() const;

    QNetworkAccessManager* network;
    QString ip;
    QString username;
    QString password;
    int ev = 0;
    int shutter_speed = 0;
    int color_temperature = 0;
    bool use_manual_exposure = false;
    bool use_manual_white_balance = false;
    QTimer status_timer;
    QTimer job_timer;
    QString job_id;
    QString model;
    // Named apart from the connected() signal, which a member of that name would hide.
    bool connected_ = false;
    QString error_title;
    QString error_message;

    timing timing_;
    limits limits_;
    // At most one information request at a time, whatever the polls find meanwhile.
    bool information_pending = false;
    // The operator has been told that the polls' answers are too large, since the camera was
    // last connected: a box and a warning at every poll would bury the screen and the log.
    bool poll_too_large_told = false;
    // Models the operator has been told about once already (untested or refused): they are not
    // announced with a box again at every poll.
    QSet<QString> announced_models;
    // The configured host name and the addresses it resolved to for the last download.
    QString resolved_host;
    QList<QHostAddress> resolved_addresses;
    // The host-name lookup under way for a download; -1 when none.
    int host_lookup = -1;
};
