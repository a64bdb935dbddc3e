/*
 * Turns the bodies of camera replies into checked values and builds the JSON bodies of requests.
 * Each reader passes the body through read_object, then checks the members it needs and stops at
 * the first that fails, leaving one sentence in `error`. options_needing_update joins the two
 * halves: it compares the object read_options delivered with the wanted values, and its result is
 * what set_options_body wraps. Nothing here keeps state between calls.
 */
#include "cameras/theta/osc_protocol.h"

#include "zbk/json/strict_json.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonValue>

namespace osc {

namespace {

// The phrases complete the sentence built in wrong_type. QJsonObject::value gives Undefined for an
// absent key, which leaves the switch and becomes "missing".
const char* type_name(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return "null";
    case QJsonValue::Bool:
        return "a truth value";
    case QJsonValue::Double:
        return "a number";
    case QJsonValue::String:
        return "a text";
    case QJsonValue::Array:
        return "an array";
    case QJsonValue::Object:
        return "an object";
    case QJsonValue::Undefined:
        break;
    }
    return "missing";
}

// Returns false in every case, so that a reader can set the message and fail in one return
// statement. A battery level sent as a text gives: "batteryLevel" is a text, not a number.
bool wrong_type(const QString& name, const QJsonValue& value, const char* wanted, QString& error)
{
    error = QStringLiteral("\"%1\" is %2, not %3")
                .arg(name, QLatin1String(type_name(value)), QLatin1String(wanted));
    return false;
}

// A member that may be missing; present, it must be a text.
bool optional_string(const QJsonObject& object, const QString& name, QString& out, QString& error)
{
    // Only an absent key passes without a value, and `out` then keeps what the caller put there. A
    // JSON null is present, so it is refused like any other wrong type.
    const QJsonValue value = object.value(name);
    if (value.isUndefined())
        return true;
    if (!value.isString())
        return wrong_type(name, value, "a text", error);
    out = value.toString();
    return true;
}

// An absent key is not an object either, so it fails here with "is missing, not an object". `out`
// is written only on success.
bool required_object(
    const QJsonObject& object, const QString& name, QJsonObject& out, QString& error)
{
    const QJsonValue value = object.value(name);
    if (!value.isObject())
        return wrong_type(name, value, "an object", error);
    out = value.toObject();
    return true;
}

// Numbers compare exactly as doubles, whether they were written with a fraction or not.
bool same_value(const QJsonValue& a, const QJsonValue& b)
{
    if (a.isDouble() && b.isDouble())
        return a.toDouble() == b.toDouble();
    // Values of different types are unequal here: a text "0" differs from the number 0 and so
    // leads to an update.
    return a == b;
}

} // namespace

// `object` is assigned only when the whole body has been accepted; on failure it keeps its old
// content, which loggable_object in the connector relies on.
bool read_object(const QByteArray& body, QJsonObject& object, QString& error)
{
    QString problem;
    int offset = 0;
    // The camera is outside the program's control: a reply that repeats a key is refused.
    const QJsonDocument document = zbk::json::parse(body, &problem, &offset);
    if (document.isNull()) {
        error = QStringLiteral("the reply is not JSON (%1 at byte %2)").arg(problem).arg(offset);
        return false;
    }
    if (!document.isObject()) {
        error = QStringLiteral("the reply is not a JSON object");
        return false;
    }
    object = document.object();
    return true;
}

bool read_state(const QByteArray& body, state_reply& out, QString& error)
{
    QJsonObject object;
    if (!read_object(body, object, error))
        return false;
    // Cleared only after the body has parsed, so that members the reply leaves out read as 0 or
    // empty rather than as values of an earlier reply.
    out = state_reply();
    const QJsonValue state_value = object.value(QLatin1String("state"));
    if (state_value.isUndefined())
        return true;
    if (!state_value.isObject())
        return wrong_type(QStringLiteral("state"), state_value, "an object", error);
    const QJsonObject state = state_value.toObject();
    const QJsonValue level = state.value(QLatin1String("batteryLevel"));
    if (!level.isUndefined()) {
        if (!level.isDouble())
            return wrong_type(QStringLiteral("batteryLevel"), level, "a number", error);
        // The camera's fraction becomes a percentage: 0.5 gives 50.
        out.battery_level = float(level.toDouble() * 100.0);
    }
    return optional_string(state, QStringLiteral("_batteryState"), out.battery_state, error);
}

bool read_info(const QByteArray& body, info_reply& out, QString& error)
{
    QJsonObject object;
    if (!read_object(body, object, error))
        return false;
    out = info_reply();
    // The && chain stops at the first member of a wrong type, so `error` names that one; fields
    // read before it stay filled although the result is false.
    return optional_string(object, QStringLiteral("model"), out.model, error)
        && optional_string(object, QStringLiteral("serialNumber"), out.serial_number, error)
        && optional_string(object, QStringLiteral("firmwareVersion"), out.firmware_version, error);
}

bool read_options(const QByteArray& body, QJsonObject& options, QString& error)
{
    QJsonObject object;
    QJsonObject results;
    // The order matters: each call fills the object in which the next one looks, and && keeps a
    // later call from running on an object that was not read.
    return read_object(body, object, error)
        && required_object(object, QStringLiteral("results"), results, error)
        && required_object(results, QStringLiteral("options"), options, error);
}

bool read_command_id(const QByteArray& body, QString& id, QString& error)
{
    QJsonObject object;
    if (!read_object(body, object, error))
        return false;
    const QJsonValue value = object.value(QLatin1String("id"));
    if (!value.isString())
        return wrong_type(QStringLiteral("id"), value, "a text", error);
    // An empty id is refused because the id is all that status_body sends to ask about the job.
    if (value.toString().isEmpty()) {
        error = QStringLiteral("\"id\" is empty");
        return false;
    }
    id = value.toString();
    return true;
}

bool read_command_status(const QByteArray& body, command_status& out, QString& error)
{
    QJsonObject object;
    if (!read_object(body, object, error))
        return false;
    out = command_status();
    const QJsonValue state = object.value(QLatin1String("state"));
    if (!state.isString())
        return wrong_type(QStringLiteral("state"), state, "a text", error);
    out.state = state.toString();
    // A job that failed on the camera is still a readable reply, so this returns true. The caller
    // has to ask is_error() and cannot go by the return value alone.
    if (out.is_error()) {
        // toObject() and toString() give empty values for absent or wrongly typed members, so a
        // failed job is reported even when the camera explains nothing.
        const QJsonObject camera_error = object.value(QLatin1String("error")).toObject();
        out.camera_error
            = QStringLiteral("%1 %2").arg(camera_error.value(QLatin1String("code")).toString(),
                camera_error.value(QLatin1String("message")).toString());
        // Removes the space left over when one half is absent: a code "x" without a message would
        // read "x ". With both absent the text is empty.
        out.camera_error = out.camera_error.trimmed();
        return true;
    }
    // Every state other than "done" and "error" ends here with an empty file_url, including states
    // this code does not know; the caller treats them as still running.
    if (!out.is_done())
        return true;
    QJsonObject results;
    if (!required_object(object, QStringLiteral("results"), results, error))
        return false;
    const QJsonValue file_url = results.value(QLatin1String("fileUrl"));
    if (!file_url.isString())
        return wrong_type(QStringLiteral("fileUrl"), file_url, "a text", error);
    if (file_url.toString().isEmpty()) {
        error = QStringLiteral("\"fileUrl\" is empty");
        return false;
    }
    out.file_url = file_url.toString();
    return true;
}

// With captureMode "video" in `current` and "image" in `wanted`, the result holds captureMode
// "image". An empty result means the camera already agrees and no set request is needed.
QJsonObject options_needing_update(const QJsonObject& current, const QJsonObject& wanted)
{
    // Each wanted option is looked up by its name. Going through the reply's members instead
    // would take a member named with a leading byte order mark for the option without it: Qt
    // keeps the mark in the stored name, but gives the name back without it.
    //
    // An option the camera reports unasked is none of ours: setting it to null would only make
    // the camera refuse the whole request.
    QJsonObject update;
    for (auto want = wanted.begin(); want != wanted.end(); ++want) {
        if (want.key().endsWith(QLatin1String("Support")))
            continue;
        const auto found = current.find(want.key());
        if (found == current.end())
            continue;
        if (!same_value(found.value(), want.value()))
            update.insert(want.key(), want.value());
    }
    return update;
}

QByteArray body(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

QByteArray get_options_body(const QStringList& names)
{
    return body(QJsonObject {
        { QStringLiteral("name"), QStringLiteral("camera.getOptions") },
        { QStringLiteral("parameters"),
            QJsonObject { { QStringLiteral("optionNames"), QJsonArray::fromStringList(names) } } },
    });
}

QByteArray set_options_body(const QJsonObject& options)
{
    return body(QJsonObject {
        { QStringLiteral("name"), QStringLiteral("camera.setOptions") },
        { QStringLiteral("parameters"), QJsonObject { { QStringLiteral("options"), options } } },
    });
}

QByteArray take_picture_body()
{
    return body(QJsonObject { { QStringLiteral("name"), QStringLiteral("camera.takePicture") } });
}

QByteArray status_body(const QString& id)
{
    // A status request names no command; the id alone says which job is meant.
    return body(QJsonObject { { QStringLiteral("id"), id } });
}

QByteArray delete_body(const QString& file_url)
{
    return body(QJsonObject {
        { QStringLiteral("name"), QStringLiteral("camera.delete") },
        { QStringLiteral("parameters"),
            QJsonObject { { QStringLiteral("fileUrls"), QJsonArray { file_url } } } },
    });
}

} // namespace osc
