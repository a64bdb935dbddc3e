/*
 * Sends a package's files as a chain of steps on the event loop: process schedules
 * upload_one_file, which puts the file at current_file_index; on_put_outcome files the result
 * under done or failed, moves the index and comes back to upload_one_file. Once the index has
 * passed the last file, the same method picks the end: error, done, or an SNS message whose
 * outcome decides. The in_flight flag keeps a second request from starting, and a pause waits for
 * the put on its way. Clients and parameters have to be set before process runs.
 */
#include "ov/upload/s3/amazon_s3_upload_package.h"

#include "ov/upload/s3/amazon_s3_placeholders.h"
#include "ov/upload/s3/s3_client.h"
#include "ov/upload/s3/sns_client.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>

namespace ov {

namespace {

// Reads an optional array of strings. A missing key counts as success and leaves the list as the
// caller passed it; anything but an array, or an array with one element that is no string, fails.
// The list is assigned only after the whole array has passed, so a failure never leaves it half
// filled.
bool read_list(const QJsonObject& object, const char* key, QStringList& list)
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

} // namespace

amazon_s3_upload_package::amazon_s3_upload_package(const QString& prefix, const QString& id)
    : prefix(prefix.toUtf8())
{
    this->id = id;
    connect(this, &amazon_s3_upload_package::upload_next_file, this,
        &amazon_s3_upload_package::upload_one_file);
    // The empty qOverload picks the slot without arguments, which publishes; the overload taking a
    // bool only sets the flag.
    connect(this, &amazon_s3_upload_package::notify_sns, this,
        qOverload<>(&amazon_s3_upload_package::send_sns_notification));
}

amazon_s3_upload_package::~amazon_s3_upload_package() = default;

void amazon_s3_upload_package::set_clients(std::shared_ptr<const s3_client> s3_lent,
    std::shared_ptr<const sns_client> sns_lent, const QString& missing_reason)
{
    s3 = std::move(s3_lent);
    sns = std::move(sns_lent);
    missing_client_reason = missing_reason;
}

// Joins the bytes with nothing added between the parts: prefix "run1", delimiter "/" and relative
// file "a/b.png" give "run1/a/b.png", while an empty delimiter gives "run1a/b.png". An index
// outside the list gives an empty array.
QByteArray amazon_s3_upload_package::object_key(int index) const
{
    if (index < 0 || index >= relative_files.size())
        return QByteArray();
    return prefix + upload_params.value(QStringLiteral("delimiter")).toString().toUtf8()
        + relative_files.at(index).toUtf8();
}

void amazon_s3_upload_package::process()
{
    // Only the first run after load continues at the saved index; clearing the flag makes a later
    // run begin at file 0 and accept new parameters.
    if (!restored)
        current_file_index = 0;
    restored = false;
    started = true;
    change_state(upload_package_state::uploading);
    // Deferred to the event loop, so process returns to its caller before a file is opened or a
    // missing client is reported.
    QTimer::singleShot(0, this, &amazon_s3_upload_package::upload_one_file);
}

void amazon_s3_upload_package::set_params(QVariantMap params)
{
    // A package read back from its state file keeps the bucket and settings it was queued with.
    if (restored && !upload_params.isEmpty())
        return;
    upload_params = std::move(params);
}

float amazon_s3_upload_package::get_progress() const
{
    // An empty list would divide zero by zero. Failed files are not counted: with 4 files, 3 done
    // and 1 failed, the value stays at 0.75.
    if (state == upload_package_state::waiting || local_files.isEmpty())
        return no_progress;
    return static_cast<float>(done_files.size()) / static_cast<float>(local_files.size());
}

bool amazon_s3_upload_package::can_restart() const
{
    // A package loaded in the error state has not been started in this run, so restored stands in
    // for started.
    return state == upload_package_state::error && (started || restored);
}

void amazon_s3_upload_package::restart()
{
    error_text.clear();
    // Has to be emptied together with the index: the files are all sent again, and the final step
    // compares the size of this list with the number of files.
    done_files.clear();
    failed_files.clear();
    current_file_index = 0;
    started = false;
    retry_counter = 0;
    change_state(upload_package_state::waiting);
}

QString amazon_s3_upload_package::get_error_string() const
{
    return error_text;
}

bool amazon_s3_upload_package::can_resume() const
{
    return !upload_params.isEmpty();
}

bool amazon_s3_upload_package::transfer_under_way() const
{
    // Restored in the uploading state, it sends nothing until this run processes it.
    return in_flight || (started && state == upload_package_state::uploading);
}

void amazon_s3_upload_package::pause()
{
    // Only a request: the put on its way runs to its outcome, and the state turns to paused in
    // pause_or_upload_next or pause_or_send_sns_message.
    pause_requested = true;
}

void amazon_s3_upload_package::resume()
{
    pause_requested = false;
    // A package the provider has not started yet is started by its tick; one whose put is
    // still on its way goes on from that put's outcome, so a file is never put twice at once.
    if (!started || in_flight)
        return;
    // Uploading again is shown as such: a package shown paused could be taken out of the
    // queue while its next put is on its way.
    if (state == upload_package_state::paused)
        change_state(upload_package_state::uploading);
    // Also right after a pause before the notification: the index is then past the last file, so
    // upload_one_file skips the puts and comes to the SNS step again.
    emit upload_next_file(QPrivateSignal());
}

void amazon_s3_upload_package::pause_or_upload_next()
{
    if (pause_requested)
        change_state(upload_package_state::paused);
    else
        emit upload_next_file(QPrivateSignal());
}

void amazon_s3_upload_package::pause_or_send_sns_message()
{
    if (pause_requested)
        change_state(upload_package_state::paused);
    else
        emit notify_sns(QPrivateSignal());
}

void amazon_s3_upload_package::move_to_next_file()
{
    ++current_file_index;
    // Each file gets its own five retries; a counter carried over would cut those of the next file
    // short.
    retry_counter = 0;
}

void amazon_s3_upload_package::upload_one_file()
{
    if (in_flight)
        return;
    // Stopped after the put that was on its way: the files left, and a retry of that one, are
    // sent by the package that took this one's place.
    if (current_file_index < local_files.size() && paused_as_stopped())
        return;
    const QString client_problem = s3 ? s3->problem() : missing_client_reason;
    if (!s3 || !client_problem.isEmpty()) {
        if (!s3)
            qCritical("%s called without a S3Client instance.",
                "void ov::amazon_s3_upload_package::upload_one_file()");
        // Without keys nothing can be sent; waiting would show "uploading" for ever.
        error_text = tr("Cannot upload to Amazon S3: %1")
                         .arg(client_problem.isEmpty()
                                 ? tr("the access key, the secret key or the region is missing.")
                                 : client_problem);
        qWarning("amazon_s3_upload_package::upload_one_file: %s", qUtf8Printable(error_text));
        change_state(upload_package_state::error);
        return;
    }

    if (current_file_index < local_files.size()) {
        const QString path = local_files.at(current_file_index);
        // Opened just to find out whether it can be read: the request carries the path, not the
        // data. A failure here is not retried; the file goes straight to failed_files and the
        // others still get their turn.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            failed_files.append(path);
            qWarning("amazon_s3_upload_package::upload_one_file: Failed to open %s for reading.",
                qUtf8Printable(path));
            move_to_next_file();
            // Unless a pause is requested, this calls the method again before it returns, with the
            // index already moved, so no further step may follow here.
            pause_or_upload_next();
            return;
        }
        file.close();

        s3_put_object_request request;
        request.bucket = upload_params.value(QStringLiteral("bucket")).toString();
        request.key = object_key(current_file_index);
        request.body_file = path;
        // Set before the request leaves and cleared in on_put_outcome; until then resume and this
        // method return without sending.
        in_flight = true;
        s3->put_object_async(request, this,
            [this, path](const aws_outcome& outcome) { on_put_outcome(path, outcome); });
        qInfo("%s: Startet async upload of '%s'",
            "void ov::amazon_s3_upload_package::upload_one_file()", qUtf8Printable(path));
        return;
    }

    // Every file has been tried. One failed file makes the whole package an error, and no
    // notification goes out.
    if (!failed_files.isEmpty()) {
        error_text = tr("%n files failed to upload.", nullptr, int(failed_files.size()));
        change_state(upload_package_state::error);
    } else if (done_files.size() != local_files.size()) {
        // Nothing to report: the lists do not add up to the package.
    } else if (!notification || !upload_params.value(QStringLiteral("sns_enabled")).toBool()) {
        change_state(upload_package_state::done);
    } else {
        pause_or_send_sns_message();
    }
    emit changed(this);
}

void amazon_s3_upload_package::on_put_outcome(const QString& path, const aws_outcome& outcome)
{
    in_flight = false;
    // Counts from 1 within a file: retryable failures 1 to 5 are sent again, while on a sixth 6 <=
    // 5 is false and the file counts as failed. A failure that is not retryable ends the file at
    // once.
    const int attempt = retry_counter + 1;
    retry_counter = attempt;

    if (outcome.success) {
        done_files.append(path);
    } else if (outcome.error.retryable && attempt <= retry_limit) {
        qWarning("amazon_s3_upload_package::upload_one_file: Failed to upload '%s': '%s'. "
                 "Retrying... (%d/%d)",
            qUtf8Printable(path), qUtf8Printable(outcome.error.message), attempt, retry_limit);
        // The index stays where it is, so the same file is put again; a pause between two attempts
        // keeps the counter as well.
        pause_or_upload_next();
        return;
    } else {
        error_text = outcome.error.message;
        qWarning("amazon_s3_upload_package::upload_one_file: Failed to upload '%s': '%s'",
            qUtf8Printable(path), qUtf8Printable(error_text));
        if (attempt > retry_limit)
            qWarning("amazon_s3_upload_package::upload_one_file: Failed to upload '%s': '%s'. "
                     "Retry limit exceeded.",
                qUtf8Printable(path), qUtf8Printable(error_text));
        failed_files.append(path);
    }

    emit progress(this, done_files.size(), local_files.size(), failed_files.size());
    emit changed(this);
    move_to_next_file();
    qInfo("amazon_s3_upload_package::upload_one_file: Done uploading '%s'", qUtf8Printable(path));
    pause_or_upload_next();
}

// Sends nothing: it sets the flag that upload_one_file looks at once the files are up, so it has
// to be called before then.
void amazon_s3_upload_package::send_sns_notification(bool enabled)
{
    notification = enabled;
}

void amazon_s3_upload_package::set_placeholder_values(const std::map<char, QString>& values)
{
    QVariantMap map;
    for (const auto& value : values)
        map.insert(QString(QLatin1Char(value.first)), value.second);
    userdata.insert(QStringLiteral("placeholders"), map);
}

// Checks what the message needs before it publishes. A missing ARN is an error, as there is
// nowhere to send to, while an empty template or disabled SNS ends the package as done without a
// message.
void amazon_s3_upload_package::send_sns_notification()
{
    if (in_flight)
        return;
    if (!sns) {
        qCritical("%s called without a SNSClient instance.",
            "void ov::amazon_s3_upload_package::send_sns_notification()");
        error_text = tr("Failed to send SNS notification: SNSClient instance missing.");
        change_state(upload_package_state::error);
        return;
    }
    if (!upload_params.value(QStringLiteral("sns_enabled")).toBool()) {
        qInfo(
            "Not sending SNS notification for package '%s': SNS is disabled.", qUtf8Printable(id));
        change_state(upload_package_state::done);
        return;
    }
    const QString arn = upload_params.value(QStringLiteral("sns_arn")).toString();
    if (arn.isEmpty()) {
        qInfo(
            "Not sending SNS notification for package '%s': SNS ARN is empty.", qUtf8Printable(id));
        error_text = tr("Failed to send SNS notification: SNS ARN is empty.");
        change_state(upload_package_state::error);
        return;
    }
    const QString message_template
        = upload_params.value(QStringLiteral("sns_message_template")).toString();
    if (message_template.isEmpty()) {
        qInfo("Not sending SNS notification for package '%s': SNS message template is empty.",
            qUtf8Printable(id));
        change_state(upload_package_state::done);
        return;
    }

    QString message = message_template;
    const QVariantMap values = userdata.value(QStringLiteral("placeholders")).toMap();
    for (const auto& row : amazon_s3_sns_placeholders) {
        if (row.first == '%')
            continue;
        const QString character(QLatin1Char(row.first));
        if (!values.contains(character))
            qWarning("Package userdata for '%s' contains no placeholder data for '%c'.",
                qUtf8Printable(id), row.first);
        message.replace(QLatin1Char('%') + character, values.value(character).toString());
    }
    // A doubled percent sign stands for a single one: "100%% sent" becomes "100% sent".
    message.replace(QStringLiteral("%%"), QStringLiteral("%"));

    // Puts and publishes share this counter; from zero, the message has five retries of its own.
    retry_counter = 0;
    publish_attempt(message);
}

void amazon_s3_upload_package::publish_attempt(const QString& message)
{
    in_flight = true;
    sns->publish_async(upload_params.value(QStringLiteral("sns_arn")).toString(), message, this,
        [this, message](const aws_outcome& outcome) { on_publish_outcome(message, outcome); });
}

void amazon_s3_upload_package::on_publish_outcome(
    const QString& message, const aws_outcome& outcome)
{
    in_flight = false;
    const int attempt = ++retry_counter;
    if (outcome.success) {
        qInfo("Sent SNS notification for package '%s'.", qUtf8Printable(id));
        change_state(upload_package_state::done);
        return;
    }
    error_text = outcome.error.message;
    // A retry goes out at once, without looking at pause_requested, and with the text already
    // filled in. The sixth failed attempt ends the package as an error, even though its files are
    // up.
    if (outcome.error.retryable && attempt <= retry_limit) {
        qWarning("Failed to send SNS notification for '%s': '%s'. Retrying... (%d/%d)",
            qUtf8Printable(id), qUtf8Printable(error_text), attempt, retry_limit);
        publish_attempt(message);
        return;
    }
    qWarning("Failed to send SNS notification for '%s': '%s'.", qUtf8Printable(id),
        qUtf8Printable(error_text));
    if (attempt > retry_limit)
        qWarning("Retry limit exceeded while trying to send SNS notification.");
    error_text = tr("Failed to send SNS notification: '%1'").arg(outcome.error.message);
    change_state(upload_package_state::error);
}

bool amazon_s3_upload_package::save(const QString& folder, std::size_t index) const
{
    // The retry counter, the pause request and the started flag are not written, so a loaded
    // package gives its current file five fresh retries and waits to be processed.
    QJsonObject object;
    write_common_state(object);
    // All of the prefix's bytes: QString::fromUtf8 of a QByteArray stops at a NUL.
    object.insert(QStringLiteral("prefix"), QString::fromUtf8(prefix.constData(), prefix.size()));
    // The reason of a failed package comes back with it after a restart.
    object.insert(QStringLiteral("error_text"), error_text);
    object.insert(QStringLiteral("id"), id);
    object.insert(QStringLiteral("done_files"), QJsonArray::fromStringList(done_files));
    object.insert(QStringLiteral("failed_files"), QJsonArray::fromStringList(failed_files));
    object.insert(QStringLiteral("current_file_index"), current_file_index);
    object.insert(QStringLiteral("upload_params"), QJsonObject::fromVariantMap(upload_params));
    // This is the package's own flag; the provider's setting of the same name is inside
    // upload_params.
    object.insert(QStringLiteral("sns_enabled"), notification);
    return write_state_file(folder, index, object);
}

std::shared_ptr<amazon_s3_upload_package> amazon_s3_upload_package::load(const QString& path)
{
    QJsonObject object;
    if (!read_state_file(path, object))
        return {};

    const QJsonValue prefix_value = object.value(QLatin1String("prefix"));
    const QJsonValue id_value = object.value(QLatin1String("id"));
    const QJsonValue index_value = object.value(QLatin1String("current_file_index"));
    const QJsonValue params_value = object.value(QLatin1String("upload_params"));
    const QJsonValue sns_value = object.value(QLatin1String("sns_enabled"));
    // A member may be absent, and then its default applies: index 0, empty parameters, no
    // notification. One that is present with the wrong type rejects the whole file.
    const bool types_ok = (prefix_value.isUndefined() || prefix_value.isString())
        && (id_value.isUndefined() || id_value.isString())
        && (index_value.isUndefined() || index_value.isDouble())
        && (params_value.isUndefined() || params_value.isObject())
        && (sns_value.isUndefined() || sns_value.isBool());

    auto package
        = std::make_shared<amazon_s3_upload_package>(prefix_value.toString(), id_value.toString());
    QStringList done;
    QStringList failed;
    if (!types_ok || !package->read_common_state(object) || !read_list(object, "done_files", done)
        || !read_list(object, "failed_files", failed)) {
        qWarning("Can't read saved state %s: a member has the wrong type", qUtf8Printable(path));
        return {};
    }
    // The index picks the next file to put: outside the list it would read past its end.
    const double index = index_value.toDouble(0);
    // For 3 files, 0 to 3 are valid; 3 means that all were tried and only the final step is left.
    // JSON numbers are doubles, so 1.5 has to be turned away too. The range test comes first,
    // which keeps the cast within int.
    if (index < 0 || index > package->local_files.size() || index != static_cast<int>(index)) {
        qWarning("Can't read saved state %s: the current file index %g is outside the package",
            qUtf8Printable(path), index);
        return {};
    }

    if (done.size() > package->local_files.size()) {
        qWarning("Can't read saved state %s: more files are done than the package has",
            qUtf8Printable(path));
        return {};
    }
    package->error_text = object.value(QLatin1String("error_text")).toString();
    package->done_files = done;
    package->failed_files = failed;
    package->current_file_index = static_cast<int>(index);
    package->upload_params = params_value.toObject().toVariantMap();
    package->notification = sns_value.toBool(false);
    package->restored = true;
    // The files already done are checked as well, up to the first one that is gone. The package
    // still comes back, as an error, and can_restart lets it be tried again because restored is
    // set.
    for (const QString& file : qAsConst(package->local_files)) {
        if (!QFileInfo::exists(file)) {
            package->state = upload_package_state::error;
            // The upload window shows why it stopped: a later finalisation of the product, or
            // someone in the workspace, took the file away since it was queued.
            if (package->error_text.isEmpty())
                package->error_text
                    = tr("The file %1 is no longer there.").arg(QDir::toNativeSeparators(file));
            qWarning("Saved upload %s cannot be sent: %s is no longer there",
                qUtf8Printable(package->id), qUtf8Printable(file));
            break;
        }
    }
    return package;
}

} // namespace ov
