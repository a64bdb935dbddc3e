#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The Open Spherical Camera messages the 360-degree camera connector sends and the replies it
// reads, kept apart from the network so that every reply can be checked on its own.
//
// Every reader takes the whole reply body. It returns false, with a sentence in `error`, when
// the body is not a JSON object or a member it reads has the wrong JSON type or a needed member
// is missing; it never throws. Members the connector can do without read as 0 or empty when
// they are missing, as a camera of another make may leave them out.
namespace osc {

bool read_object(const QByteArray& body, QJsonObject& object, QString& error);

// POST "osc/state": "state"/"batteryLevel" (0 to 1) times 100, "state"/"_batteryState".
struct state_reply {
    float battery_level = 0.0f;
    QString battery_state;
};
bool read_state(const QByteArray& body, state_reply& out, QString& error);

// GET "osc/info".
struct info_reply {
    QString model;
    QString serial_number;
    QString firmware_version;
};
bool read_info(const QByteArray& body, info_reply& out, QString& error);

// The "results"/"options" object of a camera.getOptions reply.
bool read_options(const QByteArray& body, QJsonObject& options, QString& error);

// The job id of a camera.takePicture reply.
bool read_command_id(const QByteArray& body, QString& id, QString& error);

// A POST "osc/commands/status" reply. A job in "error" carries the camera's own words in
// `camera_error`; a "done" job must name its file.
struct command_status {
    QString state;
    QString file_url;
    QString camera_error;
    bool is_done() const { return state == QLatin1String("done"); }
    bool is_error() const { return state == QLatin1String("error"); }
};
bool read_command_status(const QByteArray& body, command_status& out, QString& error);

// The options a camera reply holds that differ from the wanted ones: names ending in
// "Support" (the lists of allowed values) and names that were not wanted are skipped, and
// options the camera does not report are not sent.
QJsonObject options_needing_update(const QJsonObject& current, const QJsonObject& wanted);

// Request bodies: JSON objects in Qt's indented form, members in ascending name order.
QByteArray body(const QJsonObject& object);
QByteArray get_options_body(const QStringList& names);
QByteArray set_options_body(const QJsonObject& options);
QByteArray take_picture_body();
QByteArray status_body(const QString& id);
QByteArray delete_body(const QString& file_url);

} // namespace osc
