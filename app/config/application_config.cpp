/*
 * Turns the product profile's JSON into the process-wide configuration record and resolves the
 * application-data folder from it. Parsing hands the root object to read_application_config, which
 * overwrites a field when its key holds the expected JSON type, then derives the preset type tag
 * and details_only. The folder lookup reads the shared record, so the record has to be filled
 * first or the per-user default applies. An environment variable takes precedence over the
 * profile.
 */
#include "config/application_config.h"

#include "config/settings_keys.h"
#include "zbk/json/strict_json.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonValue>
#include <QtCore/QStandardPaths>
#include <QtCore/QtGlobal>

#include <cmath>
#include <limits>
#include <utility>

namespace {

// A character that no profile uses as its preset type: the profile left it undefined.
constexpr char undefined_preset_type_id = '!';

// Only a JSON boolean sets a flag; the text "true" or the number 1 do not.
void read_flag(const QJsonObject& object, const char* key, bool& flag)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isBool())
        flag = value.toBool();
}

// A missing key or a value that is not a string leaves the current text in place; an empty string
// does replace it.
void read_text(const QJsonObject& object, const char* key, QString& text)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isString())
        text = value.toString();
}

// A whole number within the int range, or nothing.
std::optional<int> whole_number(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number)
        return std::nullopt;
    // Both limits are exact as doubles, and the check keeps the cast below defined. So 6.0 gives
    // 6, while 6.5 and 3000000000 give nothing.
    if (number < double(std::numeric_limits<int>::min())
        || number > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(number);
}

void read_count(const QJsonObject& object, const char* key, int& count)
{
    if (const auto number = whole_number(object.value(QLatin1String(key))))
        count = *number;
}

// One function object shared by the setter and the lookup, created on first use and therefore
// independent of static initialisation order.
std::function<QStringList()>& candidates_source()
{
    static std::function<QStringList()> source;
    return source;
}

QStringList system_candidates()
{
    // An installed source is used even if it returns an empty list; Qt's locations are not added
    // to it.
    if (candidates_source())
        return candidates_source()();
    return QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
}

} // namespace

// These two texts hold when the profile does not name its own.
application_config::application_config()
    : appdata_location(settings_keys::profile::appdata_user)
    , product_specialization(settings_keys::profile::specialization_general)
{
}

int application_config::light_scene_count() const
{
    // Without detail shots the second detail camera does not count: the result is 3 whatever
    // enable_detail_cam2 says. One detail camera gives 3 + 2 = 5, two give 7.
    if (!enable_detail_shot)
        return 3;
    return enable_detail_cam2 ? 7 : 5;
}

std::shared_ptr<application_config> application_config::instance()
{
    // The pointer is const but the record is not, so what is filled in through one caller is seen
    // by the others.
    static const std::shared_ptr<application_config> record
        = std::make_shared<application_config>();
    return record;
}

std::optional<QString> parse_application_config(
    application_config& config, const QString& json_text)
{
    QString error;
    int offset = 0;
    const QJsonDocument document = zbk::json::parse(json_text.toUtf8(), &error, &offset);
    if (document.isNull()) {
        return QString::asprintf("Failed to load application configuration: '%s' at %d",
            error.toUtf8().constData(), offset);
    }
    // JSON that is not an object is read as an empty one; it then lacks the preset type id, which
    // is fatal.
    read_application_config(config, document.isObject() ? document.object() : QJsonObject());
    return std::nullopt;
}

void read_application_config(application_config& config, const QJsonObject& root)
{
    // A missing or mistyped "features" yields an empty object, so the flags keep their present
    // values; the same holds for "drivers" below.
    const QJsonObject features = root.value(QLatin1String("features")).toObject();
    read_flag(features, "enable_single_shot", config.enable_single_shot);
    read_flag(features, "enable_double_shot", config.enable_double_shot);
    read_flag(features, "enable_360deg_shot", config.enable_360deg_shot);
    read_flag(features, "enable_manual_shot", config.enable_manual_shot);
    read_flag(features, "enable_detail_shot", config.enable_detail_shot);
    read_flag(features, "enable_interior_mode", config.enable_interior_mode);
    read_flag(features, "enable_ricoh_theta_support", config.enable_ricoh_theta_support);
    read_flag(features, "enable_gphoto_support", config.enable_gphoto_support);
    read_flag(features, "enable_detail_cam2", config.enable_detail_cam2);
    read_flag(features, "enable_shot_dupe_check", config.enable_shot_dupe_check);
    read_flag(features, "enable_dm_fk_auto_mode", config.enable_dm_fk_auto_mode);
    read_flag(features, "enable_video_support", config.enable_video_support);
    read_flag(
        features, "disable_background_removal_support", config.disable_background_removal_support);
    read_flag(features, "enable_front_gui_presets", config.enable_front_gui_presets);
    read_text(features, "appdata_location", config.appdata_location);

    read_count(root, "number_of_regular_postprocessing_presets",
        config.number_of_regular_postprocessing_presets);
    read_count(root, "number_of_detail_postprocessing_presets",
        config.number_of_detail_postprocessing_presets);
    read_count(root, "number_of_front_gui_presets", config.number_of_front_gui_presets);

    const QJsonObject drivers = root.value(QLatin1String("drivers")).toObject();
    read_text(drivers, "turntable", config.turntable_driver);
    read_text(drivers, "light_controller", config.light_controller_driver);

    read_text(root, "upload_provider", config.upload_provider);
    read_text(root, "branding_id", config.branding_id);
    read_text(root, "product_specialization", config.product_specialization);

    const auto type_id = whole_number(root.value(QLatin1String("preset_type_id")));
    // Only the low byte is kept: 65 and 321 both give 'A'. The number 33 is '!' itself and so
    // counts as undefined. Unlike the other fields, a missing id replaces the present value.
    config.preset_type_id = type_id ? static_cast<char>(*type_id & 0xff) : undefined_preset_type_id;
    // branding_id has to be read before this point, as the message names the profile by it. qFatal
    // ends the process.
    if (config.preset_type_id == undefined_preset_type_id) {
        qFatal("preset_type_id is not defined! branding_id: '%s'",
            config.branding_id.toUtf8().constData());
    }

    // Derived last because it needs the driver and the flags above. It is true when there is
    // neither a turntable driver nor a single, double or 360-degree shot; enable_detail_shot is
    // not consulted.
    config.details_only = config.turntable_driver.isEmpty() && !config.enable_single_shot
        && !config.enable_double_shot && !config.enable_360deg_shot;
}

// Resolves a kind without creating the folder. The public kind passes on to the system kind, which
// takes the first qualifying candidate; the user kind leaves the switch for Qt's writable
// location.
QString get_appdata_location(appdata_location_t kind, bool log)
{
    switch (kind) {
    case appdata_location_t::public_user:
        if (log) {
            qDebug("public_user AppDataLocation is only avaliable on Window. Falling back to "
                   "system location");
        }
        return get_appdata_location(appdata_location_t::system, log);
    case appdata_location_t::system:
        for (const QString& candidate : system_candidates()) {
            if (log)
                qDebug(
                    "Checking system AppDataLocation candidate: '%s'", qUtf8Printable(candidate));
            // "ProgramData" may stand anywhere since a drive letter precedes it on Windows. The
            // others must start the path: "/usr/share/app" qualifies, "/home/me/.local/share/app"
            // and "/Users/me/Library" do not.
            if (candidate.contains(QLatin1String("ProgramData"))
                || candidate.startsWith(QLatin1String("/Library"))
                || candidate.startsWith(QLatin1String("/usr"))) {
                if (log)
                    qDebug("Found system AppDataLocation: '%s'", qUtf8Printable(candidate));
                return candidate;
            }
        }
        return QString();
    case appdata_location_t::user:
        break;
    }
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString get_appdata_location(bool log)
{
    QString result;
    if (qEnvironmentVariableIsSet("OV_DEV_FORCE_APPDATA_LOCATION")) {
        // When present, the variable alone decides; any value but these two means per-user.
        const QString forced = qEnvironmentVariable("OV_DEV_FORCE_APPDATA_LOCATION").toLower();
        if (forced == settings_keys::profile::appdata_system)
            result = get_appdata_location(appdata_location_t::system, log);
        else if (forced == settings_keys::profile::appdata_public_user)
            result = get_appdata_location(appdata_location_t::public_user, log);
    } else {
        // The variable's value is lowered before it is compared; the profile's text is compared as
        // it stands, so capitals matter here.
        const QString& kind = application_config::instance()->appdata_location;
        if (kind == settings_keys::profile::appdata_system)
            result = get_appdata_location(appdata_location_t::system, log);
        else if (kind == settings_keys::profile::appdata_public_user)
            result = get_appdata_location(appdata_location_t::public_user, log);
    }
    // Reached empty for the per-user choice and also when the system lookup found no qualifying
    // candidate, so both end in the user's own folder.
    if (result.isEmpty())
        result = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);

    if (log)
        qInfo("Using AppDataLocation: '%s'", qUtf8Printable(result));

    // A failure to create the folder is only logged. The path is returned all the same, so callers
    // cannot take its existence for granted.
    if (!QDir(result).exists() && !QDir().mkpath(result))
        qWarning(
            "Failed to create AppDataLocation '%s'. Permission error?", qUtf8Printable(result));
    return result;
}

// Nothing caches the resolved folder, so a new source counts from the next lookup on.
void set_appdata_candidates_source(std::function<QStringList()> source)
{
    candidates_source() = std::move(source);
}
