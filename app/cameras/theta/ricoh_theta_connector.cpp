/*
 * Runs a Ricoh Theta camera over HTTP on two tracks that share the network manager, the settings
 * and `connected_`. On the first, a timer posts for the camera's state; a readable answer while
 * disconnected leads to a request for its information, and an accepted model makes the connection.
 * On the second, take_picture starts a chain of private signals: capture mode, options, capture,
 * job polling, download, deletion. Each step starts the next from its reply handler, and a failure
 * ends the chain with an error signal. Requests are bounded in time and size, and credentials go
 * only to the camera's address.
 */
#include "cameras/theta/ricoh_theta_connector.h"

#include "cameras/theta/osc_protocol.h"
#include "cameras/theta/ricoh_theta_options.h"
#include "config/settings_keys.h"
#include "ov/network/reply_size_limit.h"
#include "ov/network/reply_timeout.h"
#include "ov/widgets/message_box.h"
#include "zbk/json/strict_json.h"

#include <QtCore/QDebug>
#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtNetwork/QAuthenticator>
#include <QtNetwork/QHostInfo>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <algorithm>

namespace keys = settings_keys;

namespace {

// Cut off the reported name in on_information_reply, so that the rest of the code compares short
// models: "RICOH THETA Z1" becomes "Z1".
const QString model_prefix = QStringLiteral("RICOH THETA ");
const QString execute_path = QStringLiteral("osc/commands/execute");

// The camera's words (texts of its replies, Qt's error text with the reason phrase of its
// answer, the addresses it names) as a log line or a box may show them: a camera, or something
// on its address, can put controls, line separators or direction overrides into any of them.
QString shown(const QString& text)
{
    return zbk::json::shown(text);
}

// For log lines: the URL without any user information an address might carry.
QByteArray loggable(const QUrl& url)
{
    return shown(url.toDisplayString(QUrl::RemoveUserInfo)).toUtf8();
}

// An object for the log, in JSON's compact form. Qt's writer escapes controls but writes every
// other character as it is, and the debug stream writes an object's JSON unchanged.
QByteArray loggable(const QJsonObject& object)
{
    return shown(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact))).toUtf8();
}

// The reply's body for the log; an unreadable body as its text.
QByteArray loggable_object(const QByteArray& body)
{
    QJsonObject object;
    QString error;
    // read_object leaves `object` empty when it fails, so the log shows either the parsed reply or
    // this one member. The text is cut to 200 bytes to keep a long foreign answer from filling the
    // log. An empty body is logged as {}.
    if (!osc::read_object(body, object, error) && !body.isEmpty())
        object.insert(QStringLiteral("unreadable reply"), QString::fromUtf8(body.left(200)));
    return loggable(object);
}

} // namespace

ricoh_theta_connector::ricoh_theta_connector(QObject* parent)
    : device_interface(parent)
    , network(new QNetworkAccessManager(this))
{
    // Redirects are not followed: a reply must not send the connector, and the credentials,
    // anywhere but to the camera.
    network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    status_timer.setInterval(timing_.status_interval_ms);
    // Single shot: every path through on_status_reply arms the next poll, so a slow answer delays
    // the polling instead of letting requests pile up.
    status_timer.setSingleShot(true);
    job_timer.setInterval(timing_.job_interval_ms);
    job_timer.setSingleShot(true);
    // Both texts keep their %1. chain_title and chain_message fill it at each use, because the
    // model is learned only from the camera's information reply.
    error_title = tr("Error communication with Ricoh Theta %1 Camera.");
    error_message = tr("Error communicating with Ricoh Theta %1 Camera.\n\nPlease check that the "
                       "camera is on and the WiFi LED is not blinking and try again.");
    connect(network, &QNetworkAccessManager::authenticationRequired, this,
        &ricoh_theta_connector::on_authentication_required);
    connect(
        &job_timer, &QTimer::timeout, this, &ricoh_theta_connector::on_timer_check_picture_done);
    connect(&status_timer, &QTimer::timeout, this, &ricoh_theta_connector::on_timer_check_status);
    // Polling starts before any settings have been read; on_timer_check_status sends nothing until
    // they are there.
    status_timer.start();

    // These connections are the picture chain in its order. The signals are emitted with a
    // QPrivateSignal, so no other class can start a step in the middle.
    connect(this, &ricoh_theta_connector::check_camera_options1, this,
        &ricoh_theta_connector::do_check_camera_options1);
    connect(this, &ricoh_theta_connector::check_camera_options2, this,
        &ricoh_theta_connector::do_check_camera_options2);
    connect(this, &ricoh_theta_connector::camera_options_ok, this,
        &ricoh_theta_connector::do_take_picture);
    connect(this, &ricoh_theta_connector::download_picture, this,
        &ricoh_theta_connector::do_download_picture);
    connect(this, &ricoh_theta_connector::delete_picture, this,
        &ricoh_theta_connector::do_delete_picture);
}

ricoh_theta_connector::~ricoh_theta_connector()
{
    // Replies still under way go with the network manager; none of their handlers may run on
    // this half-destroyed connector.
    QObject::disconnect(network, nullptr, this, nullptr);
    for (QNetworkReply* reply : network->findChildren<QNetworkReply*>())
        QObject::disconnect(reply, nullptr, this, nullptr);
    // Deleted here rather than left to the QObject base destructor, which would run only after
    // this class's own members are gone.
    delete network;
}

bool ricoh_theta_connector::can_auto_connect() const
{
    return true;
}

bool ricoh_theta_connector::can_discover() const
{
    return false;
}

// Only stores the values. make_request reads `ip` at each call and wanted_options reads the
// exposure values when its step runs, so a change also reaches a picture chain that is already
// under way.
void ricoh_theta_connector::set_parameters(const QSettings& settings)
{
    ip = keys::ricoh_theta_ip.value(settings).toString();
    username = keys::ricoh_theta_username.value(settings).toString();
    password = keys::ricoh_theta_password.value(settings).toString();
    ev = keys::ricoh_theta_ev.value(settings).toInt();
    shutter_speed = keys::ricoh_theta_shutter_speed.value(settings).toInt();
    use_manual_exposure = keys::ricoh_theta_use_manual_exposure.value(settings).toBool();
    use_manual_white_balance = keys::ricoh_theta_use_manual_white_balance.value(settings).toBool();
    color_temperature = keys::ricoh_theta_color_temperature.value(settings).toInt();
}

void ricoh_theta_connector::start_discovery()
{
}

void ricoh_theta_connector::set_auto_connect(bool)
{
    // The connector polls the camera on its own, whatever the caller wants.
}

// Nothing to do: the status polls make the connection once the camera answers.
void ricoh_theta_connector::connect_to_device()
{
}

void ricoh_theta_connector::reconnect_to_device()
{
}

void ricoh_theta_connector::disconnect_from_device()
{
    // The polls go on, so a camera that still answers is found and connected again.
    connected_ = false;
}

bool ricoh_theta_connector::is_connected() const
{
    return connected_;
}

bool ricoh_theta_connector::has_commands_pending() const
{
    return false;
}

// Setting the interval of a running QTimer restarts it with the new value. The reply timeout is
// read when a request is sent, so requests already under way keep the old one.
void ricoh_theta_connector::set_timing(const timing& values)
{
    timing_ = values;
    status_timer.setInterval(timing_.status_interval_ms);
    job_timer.setInterval(timing_.job_interval_ms);
}

// `ip` goes into the URL as entered, so it may be a host name and may carry a port. An empty path
// gives the camera's base URL, which is_camera_url and may_be_camera_address use for comparison
// only.
QNetworkRequest ricoh_theta_connector::make_request(const QString& path) const
{
    QNetworkRequest request(QUrl(QStringLiteral("http://%1/%2").arg(ip, path), QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return request;
}

namespace {

// An IPv4 address and its IPv6-mapped form count as the same, as a lookup and a URL may write one
// address in either way.
bool same_address(const QHostAddress& a, const QHostAddress& b)
{
    return a.isEqual(b, QHostAddress::ConvertV4MappedToIPv4);
}

} // namespace

// Guards both the credentials and the downloads. Scheme and port must match, with a missing port
// read as 80; then the host must be the one in the settings, or one of the addresses
// do_download_picture found for it. With no address in the settings the camera's host is empty and
// every URL is refused.
bool ricoh_theta_connector::is_camera_url(const QUrl& url) const
{
    const QUrl camera = make_request(QString()).url();
    if (!camera.isValid() || camera.host().isEmpty() || !url.isValid()
        || url.scheme() != camera.scheme() || url.port(80) != camera.port(80))
        return false;
    if (url.host().compare(camera.host(), Qt::CaseInsensitive) == 0)
        return true;
    // The stored addresses count only for the name they were looked up for. Once the settings name
    // another host, the old result no longer vouches for anything.
    if (resolved_host.isEmpty() || resolved_host.compare(camera.host(), Qt::CaseInsensitive) != 0)
        return false;
    const QHostAddress address(url.host());
    return std::any_of(resolved_addresses.cbegin(), resolved_addresses.cend(),
        [&address](const QHostAddress& a) { return same_address(a, address); });
}

// True when the URL gives a numeric address while the settings give a host name: the one mismatch
// that a lookup can still settle.
bool ricoh_theta_connector::may_be_camera_address(const QUrl& url) const
{
    const QUrl camera = make_request(QString()).url();
    return camera.isValid() && !camera.host().isEmpty() && url.isValid()
        && url.scheme() == camera.scheme() && url.port(80) == camera.port(80)
        && !QHostAddress(url.host()).isNull() && QHostAddress(camera.host()).isNull();
}

// Returns true when the reply has no error. Otherwise it has already emitted the error signal, so
// callers only need to stop. The polls pass no texts and get the plain error(); the picture chain
// passes texts for the operator.
bool ricoh_theta_connector::check_errors(
    QNetworkReply* reply, bool show, const QString& title, const QString& message)
{
    const QNetworkReply::NetworkError code = reply->error();
    if (code == QNetworkReply::NoError)
        return true;
    if (code != QNetworkReply::UnknownNetworkError) {
        qDebug("%s: %s (%d, HTTP %d)", loggable(reply->request().url()).constData(),
            qUtf8Printable(shown(reply->errorString())), int(code),
            reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    }
    if (show || !title.isEmpty() || !message.isEmpty())
        emit error(show, title, message);
    else
        emit error();
    // Codes up to 99 are the transport's: the camera is gone. From 100 up the camera (or
    // something on its address) answered.
    if (code <= QNetworkReply::UnknownNetworkError) {
        // A refused connection (1) or an aborted request (5) comes through here; an HTTP 404 (203)
        // does not, and the camera stays connected.
        connected_ = false;
        emit disconnected();
    }
    return false;
}

QString ricoh_theta_connector::shown_model() const
{
    return shown(model);
}

QString ricoh_theta_connector::chain_title() const
{
    return error_title.arg(shown_model());
}

QString ricoh_theta_connector::chain_message() const
{
    return error_message.arg(shown_model());
}

// Handlers of the picture chain call this before they use a reply; false means that the operator
// has been told and the chain ends. `picture` only selects the wording and the limit named in it.
bool ricoh_theta_connector::check_chain_reply(QNetworkReply* reply, bool picture)
{
    // Asked first, because a reply given up for its size also ends with an error code, and
    // check_errors would then show the general text.
    if (!reply_size_limit::exceeded(reply))
        return check_errors(reply, true, chain_title(), chain_message());
    // The general box would send the operator to look at the camera's power and Wi-Fi; the
    // camera did answer, with more than any answer or picture of it holds. The reply was given
    // up as a request without an answer is, whatever code it ended with.
    const QString message = picture
        ? tr("The picture from the Ricoh Theta %1 Camera was larger than %2 and was not "
             "downloaded: no picture of the camera is that large. It stays on the camera.\n\n"
             "Please switch the camera off and on again and try again.")
              .arg(shown_model(), reply_size_limit::size_text(limits_.picture_bytes))
        : tr("The answer of the Ricoh Theta %1 Camera was larger than %2 and was not read: no "
             "answer of the camera is that large.\n\nPlease switch the camera off and on again "
             "and try again.")
              .arg(shown_model(), reply_size_limit::size_text(limits_.reply_bytes));
    emit error(true, chain_title(), message);
    connected_ = false;
    emit disconnected();
    return false;
}

// Shared by the state and the information replies. Each such answer emits error() and
// disconnected(), but the text for the operator goes out once, until on_information_reply makes a
// connection and clears the flag.
void ricoh_theta_connector::poll_answer_too_large()
{
    emit error();
    if (!poll_too_large_told) {
        // Set before the signal: if a receiver shows a modal box, polls answered meanwhile already
        // find the flag set.
        poll_too_large_told = true;
        emit error(true, chain_title(),
            tr("The answers of the Ricoh Theta %1 Camera are larger than %2 and are not read: no "
               "answer of the camera is that large. The camera stays disconnected until it "
               "answers as a camera does.\n\nPlease check that the address in the settings is "
               "the camera's, and switch the camera off and on again.")
                .arg(shown_model(), reply_size_limit::size_text(limits_.reply_bytes)));
    }
    connected_ = false;
    emit disconnected();
}

// For steps that fail on the content of an answer or on the camera's address. The reason goes to
// the log only, while the operator gets the general text. `connected_` is left as it is.
void ricoh_theta_connector::fail_chain(const char* step, const QString& reason)
{
    qWarning("ricoh_theta_connector: %s: %s", step, qUtf8Printable(shown(reason)));
    emit error(true, chain_title(), chain_message());
}

// Runs the handler once the reply has finished, and then disposes of the reply. Handlers therefore
// must not delete it or keep it for later. With `this` as the context, Qt drops the connection
// when the connector is destroyed.
void ricoh_theta_connector::when_finished(QNetworkReply* reply, const reply_handler& handler)
{
    QPointer<QNetworkReply> guard(reply);
    connect(reply, &QNetworkReply::finished, this, [guard, handler] {
        if (!guard)
            return;
        // The reply is still emitting its signal here, which is why it is released with
        // deleteLater() and not deleted on the spot.
        handler(guard);
        // The handler may have run a modal box, during which the connector and with it the
        // reply may have gone.
        if (guard)
            guard->deleteLater();
    });
}

// The handler also runs when the request fails or is aborted, since an aborted reply still emits
// finished. Each handler therefore has to check the reply before it trusts the body.
QNetworkReply* ricoh_theta_connector::post(const QString& path, const QByteArray& body,
    const reply_handler& handler, bool warn_if_too_large)
{
    QNetworkReply* reply = network->post(make_request(path), body);
    new ReplyTimeout(reply, timing_.reply_timeout_ms, ReplyTimeout::abort);
    new reply_size_limit(reply, limits_.reply_bytes,
        warn_if_too_large ? reply_size_limit::warning::logged : reply_size_limit::warning::none);
    when_finished(reply, handler);
    return reply;
}

void ricoh_theta_connector::on_authentication_required(
    QNetworkReply* reply, QAuthenticator* authenticator)
{
    // Returning with the authenticator untouched makes Qt end the request with an authentication
    // error, which the reply's handler then sees.
    if (!is_camera_url(reply->url())) {
        qWarning("ricoh_theta_connector: %s asks for credentials; they are given only to the "
                 "camera's address",
            loggable(reply->url()).constData());
        return;
    }
    authenticator->setUser(username);
    authenticator->setPassword(password);
}

// ---- status polls and the model check ----

void ricoh_theta_connector::on_timer_check_status()
{
    // Without an address and both credentials no request is sent, but the timer keeps running, so
    // settings entered later are picked up without a restart.
    if (ip.isEmpty() || username.isEmpty() || password.isEmpty()) {
        status_timer.start();
        return;
    }
    // Once the operator has been told of too large answers, the size limit stops logging them, or
    // every poll would add a line.
    post(
        QStringLiteral("osc/state"), QByteArray(),
        [this](QNetworkReply* reply) { on_status_reply(reply); }, !poll_too_large_told);
}

// The checks go from the outside in: size, transport, HTTP status, content. Each exit has to start
// the timer again, because it is single shot and a forgotten start would end the polling for good.
void ricoh_theta_connector::on_status_reply(QNetworkReply* reply)
{
    if (reply_size_limit::exceeded(reply)) {
        poll_answer_too_large();
        status_timer.start();
        return;
    }
    if (!check_errors(reply, false, QString(), QString())) {
        status_timer.start();
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Qt reports no error for a redirect that is not followed or for other successful codes such
    // as 204, so the status itself is checked: only 200 carries a state.
    if (status != 200) {
        if (connected_) {
            connected_ = false;
            emit disconnected();
        }
        status_timer.start();
        return;
    }
    osc::state_reply state;
    QString reason;
    if (!osc::read_state(reply->readAll(), state, reason)) {
        // Something answers on the camera's address, but not as a camera does: no battery
        // figure is made up from it.
        qWarning("ricoh_theta_connector: unreadable state from %s: %s",
            loggable(reply->request().url()).constData(), qUtf8Printable(reason));
        emit error();
        status_timer.start();
        return;
    }
    // `connected_` is not set here. A readable state only leads to the question which model
    // answers, and on_information_reply decides. The battery figures go out in either case.
    if (!connected_)
        request_information();
    emit status_update(state.battery_level, state.battery_state);
    status_timer.start();
}

void ricoh_theta_connector::request_information()
{
    // While the operator looks at a box about the model, the polls go on; they must not ask
    // again and stack up one box per poll.
    if (information_pending)
        return;
    information_pending = true;
    QNetworkReply* reply = network->get(make_request(QStringLiteral("osc/info")));
    new ReplyTimeout(reply, timing_.reply_timeout_ms, ReplyTimeout::abort);
    new reply_size_limit(reply, limits_.reply_bytes,
        poll_too_large_told ? reply_size_limit::warning::none : reply_size_limit::warning::logged);
    // The handler can show a modal box in which the connector may be destroyed. The flag is a
    // member, so it may be cleared only while `self` still points to a living object.
    QPointer<ricoh_theta_connector> self(this);
    when_finished(reply, [this, self](QNetworkReply* finished) {
        on_information_reply(finished);
        if (self)
            information_pending = false;
    });
}

// Makes the connection once the model is accepted. Every early return leaves the connector
// disconnected, so the next readable state asks for the information again.
void ricoh_theta_connector::on_information_reply(QNetworkReply* reply)
{
    if (reply_size_limit::exceeded(reply)) {
        poll_answer_too_large();
        // The state handler has normally started the timer already; starting it again just counts
        // the interval anew.
        status_timer.start();
        return;
    }
    if (!check_errors(reply, false, QString(), QString())) {
        status_timer.start();
        return;
    }
    osc::info_reply info;
    QString reason;
    if (!osc::read_info(reply->readAll(), info, reason)) {
        qWarning("ricoh_theta_connector: unreadable information from %s: %s",
            loggable(reply->request().url()).constData(), qUtf8Printable(reason));
        emit error();
        status_timer.start();
        return;
    }
    if (info.model.startsWith(model_prefix)) {
        model = info.model.mid(model_prefix.size());
        qInfo("Ricoh Theta Model: '%s'", qUtf8Printable(shown_model()));
    }
    qInfo("Ricoh Theta Serial Number: '%s'", qUtf8Printable(shown(info.serial_number)));
    qInfo("Ricoh Theta Firmware Version: '%s'", qUtf8Printable(shown(info.firmware_version)));

    // Remembered for each model as long as the connector lives, so a camera that drops out and
    // comes back does not raise its notice again.
    const bool first_time = !announced_models.contains(model);
    announced_models.insert(model);
    if (model == QLatin1String("S")) {
        // Refused at every poll, but shown only once: a box every 2.5 s would bury the
        // operator's screen while the camera stays on.
        emit error(first_time, tr("Unsupported Ricoh Theta Model"),
            tr("You're using a Ricoh Theta %1 which does not work with Tessaline.").arg(model));
        return;
    }
    // An untested model gets a notice at first sight and is then connected like the others.
    if (model != QLatin1String("V") && model != QLatin1String("Z1") && first_time) {
        QPointer<ricoh_theta_connector> self(this);
        ov::message_box::information(nullptr, tr("Untested Ricoh Theta Model"),
            tr("You're using a Ricoh Theta %1 for which compatibility with Tessaline was not "
               "tested.\nIt might not work (correctly).")
                .arg(shown_model()),
            QMessageBox::Ok, QMessageBox::NoButton);
        // The box runs its own event loop, so the connector may be gone when it returns; touching
        // a member after that would be use of freed memory.
        if (!self)
            return;
    }
    connected_ = true;
    // A new connection: answers too large are told again.
    poll_too_large_told = false;
    emit connected();
}

// ---- the picture chain ----

QJsonObject ricoh_theta_connector::wanted_options() const
{
    // The model goes in beside the operator's settings, so the wanted options can depend on which
    // camera answered.
    ricoh_theta::option_choice choice;
    choice.ev = ev;
    choice.shutter_speed = shutter_speed;
    choice.color_temperature = color_temperature;
    choice.use_manual_exposure = use_manual_exposure;
    choice.use_manual_white_balance = use_manual_white_balance;
    choice.model = model;
    return ricoh_theta::wanted_options(choice);
}

// False means not connected, and nothing was started or emitted. True means only that the chain
// has begun: the outcome comes later as picture_ready() and ready(), or as an error signal.
bool ricoh_theta_connector::take_picture()
{
    if (!connected_)
        return false;
    emit busy();
    emit check_camera_options1(QPrivateSignal());
    return true;
}

// First step: sees to it that the camera is in image mode before do_check_camera_options2 compares
// the other options.
void ricoh_theta_connector::do_check_camera_options1()
{
    const QByteArray get = osc::get_options_body({ QStringLiteral("captureMode") });
    post(execute_path, get, [this](QNetworkReply* reply) {
        // Read before the check because a failed reply is logged with its body, and readAll()
        // empties the reply: a second call would return nothing.
        const QByteArray body = reply->readAll();
        if (!check_chain_reply(reply)) {
            qDebug() << "do_check_camera_options1 get current failed:"
                     << loggable_object(body).constData();
            return;
        }
        QJsonObject options;
        QString reason;
        if (!osc::read_options(body, options, reason)) {
            fail_chain("capture mode", reason);
            return;
        }
        // A missing captureMode, or one that is not a text, reads as empty and so counts as
        // another mode; the set request follows.
        if (options.value(QLatin1String("captureMode")).toString() == QLatin1String("image")) {
            emit check_camera_options2(QPrivateSignal());
            return;
        }
        const QByteArray set = osc::set_options_body(
            QJsonObject { { QStringLiteral("captureMode"), QStringLiteral("image") } });
        post(execute_path, set, [this](QNetworkReply* set_reply) {
            const QByteArray set_body = set_reply->readAll();
            // The reply's error code alone decides whether the step succeeded; the body is only
            // logged.
            const bool ok = check_chain_reply(set_reply);
            qInfo() << (ok ? "Update options1 ok" : "Update options1 failed")
                    << loggable_object(set_body).constData();
            if (ok)
                emit check_camera_options2(QPrivateSignal());
        });
    });
}

void ricoh_theta_connector::do_check_camera_options2()
{
    // Computed once and handed to the handler, so that the answer is compared with the same values
    // whose names were asked for, even if the settings change in the meantime.
    const QJsonObject wanted = wanted_options();
    post(execute_path, osc::get_options_body(wanted.keys()), [this, wanted](QNetworkReply* reply) {
        if (!check_chain_reply(reply))
            return;
        QJsonObject current;
        QString reason;
        if (!osc::read_options(reply->readAll(), current, reason)) {
            fail_chain("options", reason);
            return;
        }
        const QJsonObject update = osc::options_needing_update(current, wanted);
        // When nothing differs, the set request is left out and the chain goes straight on to the
        // capture.
        if (update.isEmpty()) {
            qInfo("Camera settings up to date.");
            emit camera_options_ok(QPrivateSignal());
            return;
        }
        qInfo() << "Current camera options" << loggable(current).constData()
                << "Options needing update:" << loggable(update).constData();
        post(execute_path, osc::set_options_body(update), [this](QNetworkReply* set_reply) {
            const QByteArray set_body = set_reply->readAll();
            const bool ok = check_chain_reply(set_reply);
            qInfo() << (ok ? "Update options2 ok" : "Update options2 failed")
                    << loggable_object(set_body).constData();
            if (ok)
                emit camera_options_ok(QPrivateSignal());
        });
    });
}

// The camera answers with a job id before the picture exists. The id is kept in a member because
// the timer's slot takes no argument, and the slot asks for the state of that job.
void ricoh_theta_connector::do_take_picture()
{
    post(execute_path, osc::take_picture_body(), [this](QNetworkReply* reply) {
        if (!check_chain_reply(reply))
            return;
        QString id;
        QString reason;
        if (!osc::read_command_id(reply->readAll(), id, reason)) {
            fail_chain("take picture", reason);
            return;
        }
        job_id = id;
        job_timer.start();
        qInfo("Taking picture. Job id: %s", qUtf8Printable(shown(job_id)));
    });
}

// Sends one question per timer shot. The timer is started again only from an answer that says the
// job is still running, so at most one question about a job is open at a time.
void ricoh_theta_connector::on_timer_check_picture_done()
{
    post(QStringLiteral("osc/commands/status"), osc::status_body(job_id),
        [this](QNetworkReply* reply) {
            if (!check_chain_reply(reply))
                return;
            osc::command_status status;
            QString reason;
            if (!osc::read_command_status(reply->readAll(), status, reason)) {
                fail_chain("capture job", reason);
                return;
            }
            if (status.is_error()) {
                // The camera gave the job up; asking again would never end.
                fail_chain("capture job",
                    QStringLiteral("job %1 failed on the camera: %2")
                        .arg(job_id, status.camera_error));
                // Cleared only after the message above, which still names the job.
                job_id.clear();
                return;
            }
            if (!status.is_done()) {
                qInfo("Job %s is not ready yet. Retrying in %dms", qUtf8Printable(shown(job_id)),
                    job_timer.interval());
                job_timer.start();
                return;
            }
            qInfo("Job %s is ready. Downloading picture.", qUtf8Printable(shown(job_id)));
            job_id.clear();
            // The chain continues with the file URL the camera gave, which do_download_picture
            // checks before it is used.
            emit download_picture(status.file_url, QPrivateSignal());
        });
}

// Has three ways on: a URL on the camera's known address is fetched at once, one that cannot
// belong to it is refused, and a numeric address set against a host name in the settings waits for
// a lookup.
void ricoh_theta_connector::do_download_picture(QString img_url)
{
    const QUrl url(img_url, QUrl::TolerantMode);
    if (is_camera_url(url)) {
        start_download(url);
        return;
    }
    // The camera's reply names where to fetch from; only the camera itself is asked, so that
    // neither the credentials nor the studio's pictures go elsewhere.
    const auto refuse = [this, url] {
        fail_chain("download",
            QStringLiteral("the picture %1 is not on the camera's address %2; not downloading it")
                .arg(QString::fromUtf8(loggable(url)), ip));
    };
    // If the settings already hold a numeric address, no lookup could make a different one match,
    // so the refusal is final here.
    if (!may_be_camera_address(url)) {
        refuse();
        return;
    }
    // Entered by host name, the camera still names its pictures by its address: the name is
    // resolved again (Qt answers from the lookup its connection used) and the address must be
    // one of the name's.
    const QString host = make_request(QString()).url().host();
    // `host_lookup` is the id of the lookup under way, or -1 for none. An older one is dropped so
    // that only the newest picture's lookup can go on to a download.
    if (host_lookup >= 0)
        QHostInfo::abortHostLookup(host_lookup);
    host_lookup
        = QHostInfo::lookupHost(host, this, [this, url, host, refuse](const QHostInfo& info) {
              // A result whose id is no longer the current one belongs to a lookup that was
              // replaced or timed out, and must not start a download.
              if (info.lookupId() != host_lookup)
                  return;
              host_lookup = -1;
              if (info.error() != QHostInfo::NoError) {
                  fail_chain("download",
                      QStringLiteral("the camera's host %1 cannot be resolved: %2")
                          .arg(host, info.errorString()));
                  return;
              }
              // Both are stored before is_camera_url runs again, as it reads them. They also have
              // to outlast this handler: when the camera asks for credentials on the numeric
              // address, on_authentication_required accepts it through them.
              resolved_host = host;
              resolved_addresses = info.addresses();
              if (!is_camera_url(url)) {
                  refuse();
                  return;
              }
              start_download(url);
          });
    // The id is copied so that the timeout ends only its own lookup. If that one has finished, or
    // a later one has begun, the ids differ and nothing happens.
    const int lookup = host_lookup;
    QTimer::singleShot(timing_.reply_timeout_ms, this, [this, lookup, host] {
        if (host_lookup != lookup)
            return;
        QHostInfo::abortHostLookup(lookup);
        host_lookup = -1;
        fail_chain(
            "download", QStringLiteral("the camera's host %1 was not resolved in time").arg(host));
    });
}

// Expects a URL that is_camera_url has accepted, as both callers make sure. It is a plain GET,
// without the JSON content type of make_request.
void ricoh_theta_connector::start_download(const QUrl& url)
{
    QNetworkReply* reply = network->get(QNetworkRequest(url));
    // A large panorama over a slow Wi-Fi may take long; only a transfer that stops is given up.
    new ReplyTimeout(
        reply, timing_.reply_timeout_ms, ReplyTimeout::abort, ReplyTimeout::inactivity);
    new reply_size_limit(reply, limits_.picture_bytes);
    when_finished(reply, [this](QNetworkReply* finished) {
        const QString url_text = finished->request().url().toString();
        // The text after the last slash: a URL ending in "/files/a1/R1.JPG" gives "R1.JPG".
        const QString name = url_text.section(QLatin1Char('/'), -1);
        if (!check_chain_reply(finished, true)) {
            qWarning("Failed to download %s from camera.", qUtf8Printable(shown(name)));
            return;
        }
        QImage image;
        // Data that cannot be decoded ends the chain here, before the deletion, so the file stays
        // on the camera.
        if (!image.loadFromData(finished->readAll())) {
            qWarning("Failed to read downloaded image");
            emit error(true, tr("Failed to load image from camera"),
                tr("Failed to load image from camera.\n\nPlease try again."));
            return;
        }
        qInfo("Downloaded %s from camera. Size is %dx%d px.", qUtf8Printable(shown(name)),
            image.width(), image.height());
        // Emitted before the deletion is requested, so the camera's copy is given up only after
        // the image has been decoded and handed on.
        emit picture_ready(name, image);
        emit delete_picture(url_text, QPrivateSignal());
    });
}

// Last step of the chain, and the one that emits ready(). If the deletion fails, the operator gets
// an error although picture_ready() has already delivered the image.
void ricoh_theta_connector::do_delete_picture(QString img_url)
{
    post(execute_path, osc::delete_body(img_url), [this](QNetworkReply* reply) {
        if (!check_chain_reply(reply)) {
            qWarning("Failed to remove captured image from camera.");
            return;
        }
        qInfo("Removed captured image from camera.");
        emit ready();
    });
}

// Stands apart from the picture chain: the outcome is only logged, with no error signal and no
// change to `connected_`, even when the camera does not answer.
void ricoh_theta_connector::debug_set_capture_mode(QString mode)
{
    const QJsonObject request { { QStringLiteral("name"), QStringLiteral("camera.setOptions") },
        { QStringLiteral("parameters"),
            QJsonObject { { QStringLiteral("options"),
                QJsonObject { { QStringLiteral("captureMode"), mode } } } } } };
    post(execute_path, osc::body(request), [request, mode](QNetworkReply* reply) {
        const QByteArray answer = loggable_object(reply->readAll());
        if (reply->error() != QNetworkReply::NoError) {
            qDebug("%s: %d", loggable(reply->request().url()).constData(),
                reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
            qInfo() << "debug_set_capture_mode failed:" << answer.constData()
                    << "sent:" << loggable(request).constData();
        } else {
            qInfo() << "debug_set_capture_mode to" << mode << "result:" << answer.constData();
        }
    });
}
