#include "uploads/media_service/tarsken_media_service_package.h"

#include "ov/network/http_sender.h"
#include "ov/network/reply_size_limit.h"
#include "ov/network/reply_timeout.h"
#include "uploads/media_service/tarsken_media_service_answer.h"
#include "uploads/media_service/tarsken_media_service_network.h"
#include "zbk/json/strict_json.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>
#include <QtCore/QMetaEnum>
#include <QtCore/QMimeDatabase>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <memory>

namespace {

const QString view_details = QStringLiteral("DETAILS");

QString error_name(QNetworkReply::NetworkError code)
{
    const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code);
    return name ? QString::fromLatin1(name) : QString::number(code);
}

// Files go only to web addresses: a file:// or other address from the service must not make
// the program write anywhere else.
bool is_web_address(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

bool read_strings(const QJsonObject& object, const char* key, QStringList& list)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return true;
    if (!value.isArray())
        return false;
    QStringList result;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString())
            return false;
        result.append(element.toString());
    }
    list = result;
    return true;
}

int read_int(const QJsonObject& object, const char* key, int fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    if (!(number >= -2147483648.0 && number <= 2147483647.0))
        return fallback;
    return static_cast<int>(number);
}

} // namespace

const QString tarsken_media_service_package::path_360_degree_images
    = QStringLiteral("/api/storage/360-degree-images/requests");
const QString tarsken_media_service_package::path_images
    = QStringLiteral("/api/storage/images/multi-requests");

tarsken_media_service_package::tarsken_media_service_package(
    const QString& vin_, const QString& view_type_, int revision_)
    : revision(revision_)
    , vin(vin_)
    , view_type(view_type_)
    , package_kind(view_type_ == view_details ? 2 : 1)
{
    id = QStringLiteral("%1-%2-%3").arg(vin, QString::number(revision), view_type);
    connect(this, &tarsken_media_service_package::presigned_urls_ready, this,
        &tarsken_media_service_package::on_presigned_urls_ready);
    // Queued, so that a long run of files that cannot be opened does not nest one call per
    // file.
    connect(this, &tarsken_media_service_package::upload_next_file, this,
        &tarsken_media_service_package::upload_one_file, Qt::QueuedConnection);
}

tarsken_media_service_package::~tarsken_media_service_package()
{
    // A package that goes while a transfer runs takes the transfer with it; its handlers must
    // not run on a package that is half gone.
    if (running) {
        QNetworkReply* reply = running.data();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (running_transfer) {
        ov::http_transfer* transfer = running_transfer.data();
        transfer->disconnect(this);
        transfer->abort();
        transfer->deleteLater();
    }
}

QStringList tarsken_media_service_package::request_file_names(const QStringList& relative_files)
{
    QStringList names;
    names.reserve(relative_files.size());
    for (const QString& relative : relative_files) {
        const int dot = relative.lastIndexOf(QLatin1Char('.'));
        if (dot < 0)
            names.append(relative);
        else
            names.append(relative.left(dot) + QLatin1Char('.') + relative.mid(dot + 1).toLower());
    }
    return names;
}

std::shared_ptr<tarsken_media_service_package> tarsken_media_service_package::load(
    const QString& path)
{
    QJsonObject object;
    if (!read_state_file(path, object))
        return {};
    auto package = std::make_shared<tarsken_media_service_package>(
        object.value(QLatin1String("vin")).toString(),
        object.value(QLatin1String("view_type")).toString(), read_int(object, "revision", 0));
    if (!package->read_common_state(object)) {
        qWarning(
            "Can't read saved state %s: its members do not fit together", qUtf8Printable(path));
        return {};
    }
    if (!read_strings(object, "presigned_urls", package->presigned_urls)
        || !read_strings(object, "done_files", package->done_files)
        || !read_strings(object, "failed_files", package->failed_files)) {
        qWarning(
            "Can't read saved state %s: a file list is no list of texts", qUtf8Printable(path));
        return {};
    }
    // More files done than the package has cannot come from this program: a damaged file,
    // which would show more than 100 %.
    if (package->done_files.size() > package->local_files.size()) {
        qWarning("Can't read saved state %s: more files are done than the package has",
            qUtf8Printable(path));
        return {};
    }
    package->error_string = object.value(QLatin1String("error_string")).toString();
    package->current_file_index = read_int(object, "current_file_index", 0);
    const int kind = read_int(object, "package_kind", 1);
    package->package_kind = kind == 2 ? 2 : 1;
    package->upload_params = object.value(QLatin1String("upload_params")).toObject().toVariantMap();
    package->restored = true;

    const int files = package->local_files.size();
    // Addresses that do not pair up with the files, or a position outside them, would send a
    // file to another file's address: such a package asks for its addresses anew.
    if ((!package->presigned_urls.isEmpty() && package->presigned_urls.size() != files)
        || package->current_file_index < 0 || package->current_file_index > files) {
        qWarning("Saved state %s: the upload addresses do not match the files; they are asked "
                 "for again",
            qUtf8Printable(path));
        package->presigned_urls.clear();
        package->done_files.clear();
        package->failed_files.clear();
        package->current_file_index = 0;
    }
    for (const QString& file : qAsConst(package->local_files)) {
        if (!QFileInfo(file).isFile()) {
            package->state = ov::upload_package_state::error;
            break;
        }
    }
    return package;
}

void tarsken_media_service_package::process()
{
    processing = true;
    if (!restored)
        current_file_index = 0;
    restored = false;
    revision_retries = 0;
    change_state(ov::upload_package_state::uploading);
    // A request or transfer still under way goes on by itself (a resume that reached a package
    // before its answer came).
    if (busy())
        return;
    if (presigned_urls.isEmpty()) {
        get_presigned_urls();
    } else {
        step_scheduled = true;
        QTimer::singleShot(0, this, [this] {
            step_scheduled = false;
            upload_one_file();
        });
    }
}

void tarsken_media_service_package::set_params(QVariantMap params)
{
    if (restored && !upload_params.isEmpty())
        return;
    upload_params = params;
}

float tarsken_media_service_package::get_progress() const
{
    if (state == ov::upload_package_state::waiting || local_files.isEmpty())
        return -0.01f;
    return static_cast<float>(done_files.size()) / static_cast<float>(local_files.size());
}

bool tarsken_media_service_package::can_restart() const
{
    return (processing || restored) && state == ov::upload_package_state::error && restartable;
}

void tarsken_media_service_package::restart()
{
    presigned_urls.clear();
    error_string.clear();
    done_files.clear();
    failed_files.clear();
    limit_texts.clear();
    current_file_index = 0;
    processing = false;
    // A pause that was asked for before the failure must not stop the new attempt after its
    // first file, while the provider itself is no longer paused.
    paused = false;
    change_state(ov::upload_package_state::waiting);
}

QString tarsken_media_service_package::get_error_string() const
{
    return error_string;
}

bool tarsken_media_service_package::can_resume() const
{
    return !upload_params.isEmpty();
}

bool tarsken_media_service_package::transfer_under_way() const
{
    // Restored in the uploading state, it sends nothing until this run processes it.
    return busy() || (processing && state == ov::upload_package_state::uploading);
}

void tarsken_media_service_package::pause()
{
    paused = true;
}

void tarsken_media_service_package::resume()
{
    paused = false;
    // Not started yet: the provider's tick starts it. Something still under way: it goes on
    // and the next file follows by itself. Either way a second request or transfer beside
    // the first would send a file twice or mix two answers.
    if (!processing || busy())
        return;
    if (presigned_urls.isEmpty())
        get_presigned_urls();
    else
        emit upload_next_file();
}

bool tarsken_media_service_package::save(const QString& folder, std::size_t index) const
{
    QJsonObject object;
    write_common_state(object);
    object.insert(QStringLiteral("revision"), revision);
    object.insert(QStringLiteral("vin"), vin);
    object.insert(QStringLiteral("view_type"), view_type);
    object.insert(QStringLiteral("presigned_urls"), QJsonArray::fromStringList(presigned_urls));
    object.insert(QStringLiteral("done_files"), QJsonArray::fromStringList(done_files));
    object.insert(QStringLiteral("failed_files"), QJsonArray::fromStringList(failed_files));
    object.insert(QStringLiteral("current_file_index"), current_file_index);
    object.insert(QStringLiteral("package_kind"), static_cast<int>(package_kind));
    object.insert(QStringLiteral("upload_params"), QJsonObject::fromVariantMap(upload_params));
    // The reason of a failed package comes back with it after a restart.
    object.insert(QStringLiteral("error_string"), error_string);
    return write_state_file(folder, index, object);
}

bool tarsken_media_service_package::busy() const
{
    return step_scheduled || (running && running->isRunning())
        || (running_transfer && running_transfer->is_running());
}

void tarsken_media_service_package::get_presigned_urls()
{
    const QStringList file_names = request_file_names(relative_files);
    const QString path = package_kind == 1 ? path_360_degree_images : path_images;

    QJsonObject body;
    body.insert(
        QStringLiteral("country"), upload_params.value(QStringLiteral("country")).toString());
    body.insert(
        QStringLiteral("dealerId"), upload_params.value(QStringLiteral("dealerId")).toString());
    body.insert(QStringLiteral("urlValidForSeconds"), url_valid_for_seconds);
    body.insert(QStringLiteral("vin"), vin);
    if (package_kind == 1) {
        body.insert(QStringLiteral("fileNames"), QJsonArray::fromStringList(file_names));
        body.insert(QStringLiteral("revision"), revision);
        body.insert(QStringLiteral("viewType"), view_type);
    } else {
        body.insert(QStringLiteral("mediaType"), QStringLiteral("images"));
        body.insert(QStringLiteral("numberOfInstances"), file_names.size());
    }
    const QByteArray sent = QJsonDocument(body).toJson(QJsonDocument::Indented);

    const QUrl url(
        upload_params.value(QStringLiteral("api_base")).toString() + path, QUrl::TolerantMode);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = tarsken_media_service_network::access_manager()->post(request, sent);
    running = reply;
    new ReplyTimeout(reply, inactivity_timeout_ms, ReplyTimeout::abort, ReplyTimeout::inactivity);
    new reply_size_limit(reply, max_answer_bytes);
    connect(reply, &QNetworkReply::finished, this, [this, reply, sent] {
        if (running == reply)
            running = nullptr;
        on_presigned_urls_answer(reply, sent);
        reply->deleteLater();
    });
}

void tarsken_media_service_package::on_presigned_urls_answer(
    QNetworkReply* reply, const QByteArray& sent)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply_size_limit::exceeded(reply)) {
        // Abandoned as a request without an answer is, and the package may be sent again; the
        // operator reads why, the log also how large it was.
        error_string = tr("The answer of the Media Service API was larger than %1 and was not "
                          "read.")
                           .arg(reply_size_limit::size_text(max_answer_bytes));
        restartable = true;
        change_state(ov::upload_package_state::error);
        return;
    }
    if (ReplyTimeout::ran_out(reply) && status > 0) {
        // Its head came and its body did not: its status says nothing, the silence does. The
        // package may be sent again, as after a request without an answer.
        qWarning("The answer to %s sent no data for %d ms after its head; the request is "
                 "abandoned",
            qUtf8Printable(zbk::json::shown(
                reply->url().toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery))),
            inactivity_timeout_ms);
        error_string = tr("The answer of the Media Service API sent no data for %1 s after its "
                          "head and was given up.")
                           .arg(QLocale().toString(inactivity_timeout_ms / 1000.0, 'g', 3));
        restartable = true;
        change_state(ov::upload_package_state::error);
        return;
    }
    const QByteArray body = reply->readAll();

    if (status == 200) {
        const QVector<tarsken_media_service_answer::entry> entries
            = tarsken_media_service_answer::read_presigned_urls(body);
        for (const tarsken_media_service_answer::entry& entry : entries) {
            const QString local = entry.number >= 0 && entry.number < local_files.size()
                ? local_files[entry.number]
                : QStringLiteral("<no file number %1>").arg(entry.number);
            qInfo("Local file %s will be uploaded to %s (Presigned URL expires at %s)",
                qUtf8Printable(local), qUtf8Printable(zbk::json::shown(entry.resource_url)),
                qUtf8Printable(entry.expiration.toString(Qt::ISODateWithMs)));
        }
        // The service numbers its addresses after the files it was asked for and need not
        // answer in that order: each address goes to the file its number names.
        QString why;
        QStringList urls;
        if (tarsken_media_service_answer::assign_by_number(
                entries, local_files.size(), urls, &why)) {
            presigned_urls = urls;
        } else {
            qWarning("The upload addresses for %s do not match its files: %s", qUtf8Printable(id),
                qUtf8Printable(why));
            presigned_urls.clear();
        }
        emit presigned_urls_ready();
        emit changed(this);
        return;
    }

    const tarsken_media_service_answer::error answer
        = tarsken_media_service_answer::read_error(body);
    // The service's texts go into the log and to the operator with what does not print escaped.
    const QString code = zbk::json::shown(answer.code);
    if (answer.has_code) {
        if (answer.code == QLatin1String("InvalidRevision")) {
            int rejected = 0;
            int expected = 0;
            if (tarsken_media_service_answer::read_invalid_revision(
                    answer.message, rejected, expected)
                && rejected <= expected && rejected == revision) {
                // A service that keeps naming new revisions (or the one it refused) would
                // otherwise be asked again for ever.
                if (revision_retries < revision_retry_limit) {
                    ++revision_retries;
                    revision = expected;
                    step_scheduled = true;
                    QTimer::singleShot(revision_retry_delay_ms, this, [this] {
                        step_scheduled = false;
                        // Stopped meanwhile: asked again, the service would take a revision
                        // for files this package no longer sends.
                        if (!paused_as_stopped())
                            get_presigned_urls();
                    });
                    return;
                }
                qWarning("The media service refused revision %d of %s %d times in a row; giving up",
                    rejected, qUtf8Printable(id), revision_retries + 1);
            }
        } else if (answer.code == QLatin1String("FilenamesNotDistinct")) {
            error_string = tr("Package contains duplicate filenames.");
            restartable = false;
        } else if (answer.code == QLatin1String("InvalidFileExtension")) {
            error_string
                = tr("Package contains file extension not supported by the Media Service API.");
            restartable = false;
        } else {
            qWarning("Unhandled error code '%s'", qUtf8Printable(code));
            error_string = tr("Unknown error code: %1.").arg(code);
            restartable = false;
        }
    }

    // An address override may carry an account in its user part; that stays out of the log, and
    // what its percent-encoding holds is shown escaped.
    qWarning("Request to %s failed with code %d: %s",
        qUtf8Printable(zbk::json::shown(reply->url().toDisplayString(QUrl::RemovePassword))),
        status, qUtf8Printable(zbk::json::shown(answer.text)));
    qWarning("We sent: %s", sent.constData());
    if (reply->error() == QNetworkReply::AuthenticationRequiredError) {
        error_string = tr("Media Service API username/password invalid.");
        // Whatever code came with it, corrected credentials cure it: the operator may send
        // the package again.
        restartable = true;
    } else if (error_string.isEmpty()) {
        error_string = tr("Media Service API call unexpectedly failed with code %1.").arg(status);
    }
    change_state(ov::upload_package_state::error);
}

void tarsken_media_service_package::on_presigned_urls_ready()
{
    if (presigned_urls.size() == local_files.size()) {
        upload_one_file();
        return;
    }
    error_string = tr("Number of presigned URLs does not match number of files.");
    change_state(ov::upload_package_state::error);
}

void tarsken_media_service_package::upload_one_file()
{
    if (busy())
        return;
    // Stopped after the request or transfer that was on its way: the files left are sent by
    // the package that took this one's place.
    if (current_file_index < local_files.size() && paused_as_stopped())
        return;
    if (current_file_index < local_files.size()) {
        const QString file = local_files[current_file_index];
        if (current_file_index < presigned_urls.size())
            upload_to_s3(presigned_urls[current_file_index], file);
        else
            skip_file(file);
        return;
    }
    if (failed_files.isEmpty()) {
        if (done_files.size() == presigned_urls.size()) {
            change_state(ov::upload_package_state::done);
        } else {
            // Only a state file whose lists were changed by hand gets here; waiting would hold
            // up the queue for good.
            error_string = tr("Number of presigned URLs does not match number of files.");
            change_state(ov::upload_package_state::error);
        }
        return;
    }
    error_string = tr("%n files failed to upload.", nullptr, int(failed_files.size()));
    if (!limit_texts.isEmpty())
        error_string += QLatin1Char(' ') + limit_texts.join(QLatin1Char(' '));
    change_state(ov::upload_package_state::error);
}

QString tarsken_media_service_package::limit_text(const ov::http_transfer& transfer)
{
    switch (transfer.limit_reached()) {
    case ov::http_transfer::limit::answer_size:
        return tr("The answer of the storage was larger than %1 and was not read.")
            .arg(reply_size_limit::size_text(transfer.max_body_bytes()));
    case ov::http_transfer::limit::answer_time:
        return tr("The answer of the storage did not end within %1 s and was given up.")
            .arg(QLocale().toString(transfer.answer_timeout() / 1000.0, 'g', 3));
    case ov::http_transfer::limit::answer_silence:
        return tr("The answer of the storage sent no data for %1 s after its head and was given "
                  "up.")
            .arg(QLocale().toString(transfer.inactivity_timeout() / 1000.0, 'g', 3));
    case ov::http_transfer::limit::none:
        break;
    }
    return QString();
}

void tarsken_media_service_package::upload_to_s3(const QString& url_text, const QString& file)
{
    const QUrl url(url_text, QUrl::TolerantMode);
    if (!is_web_address(url)) {
        qWarning("Error uploading %s: the service gave no web address for it (%s)",
            qUtf8Printable(file), qUtf8Printable(zbk::json::shown(url.scheme())));
        skip_file(file);
        return;
    }
    auto* body = new QFile(file);
    if (!body->open(QIODevice::ReadOnly)) {
        delete body;
        skip_file(file);
        return;
    }
    // Streamed from disk on this thread over a connection kept from file to file; Qt's network
    // access manager would hand the file to its own thread 16 KiB at a time, which costs more
    // than the transfer itself. Presigned addresses carry their own authorisation, so the
    // service's credentials are never asked for here.
    // The type from the name and the contents, read from the file already open (a peek, which
    // leaves its position at the start).
    const QByteArray type
        = QMimeDatabase().mimeTypeForFileNameAndData(file, body).name().toLatin1();
    ov::http_transfer* transfer = tarsken_media_service_network::upload_sender()->send(
        "PUT", url, { { QByteArrayLiteral("Content-Type"), type } }, body);
    // The file goes with the transfer, also when the package goes first.
    body->setParent(transfer);
    running_transfer = transfer;
    change_state(ov::upload_package_state::uploading);
    transfer->set_inactivity_timeout(inactivity_timeout_ms);
    transfer->set_answer_timeout(answer_timeout_ms);

    auto failed = std::make_shared<bool>(false);
    connect(transfer, &ov::http_transfer::error_occurred, this,
        [this, transfer, file, failed](QNetworkReply::NetworkError code) {
            if (*failed)
                return;
            *failed = true;
            failed_files.append(file);
            // The transfer's warning names the address and the limit; the operator reads which
            // limit it was beside the count of failed files.
            const QString limit = limit_text(*transfer);
            if (!limit.isEmpty() && !limit_texts.contains(limit))
                limit_texts.append(limit);
            qWarning(
                "Error uploading %s: %s", qUtf8Printable(file), qUtf8Printable(error_name(code)));
            emit progress(this, done_files.size(), presigned_urls.size(), failed_files.size());
            emit changed(this);
        });
    connect(transfer, &ov::http_transfer::finished, this, [this, transfer, body, file, failed] {
        if (running_transfer == transfer)
            running_transfer = nullptr;
        if (!*failed) {
            qInfo("%s finished uploading.", qUtf8Printable(file));
            done_files.append(file);
        }
        body->close();
        emit progress(this, done_files.size(), presigned_urls.size(), failed_files.size());
        ++current_file_index;
        next_or_pause();
        emit changed(this);
        transfer->deleteLater();
    });
}

void tarsken_media_service_package::skip_file(const QString& file)
{
    failed_files.append(file);
    ++current_file_index;
    next_or_pause();
    emit changed(this);
}

void tarsken_media_service_package::next_or_pause()
{
    if (paused)
        change_state(ov::upload_package_state::paused);
    else
        emit upload_next_file();
}
