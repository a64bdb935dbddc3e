#include "demo_studio.h"

#include "cameras/gphoto/gphoto.h"
#include "config/settings_keys.h"
#include "hardware/vorbelin/turntable_settings_vorbelin.h"
#include "uploads/s3/amazon_s3_upload_provider_settings_ts.h"
#include "uploads/s3/amazon_s3_upload_provider_ts.h"

#include <QtCore/QDir>
#include <QtCore/QSettings>

namespace demo {

namespace {

namespace keys = settings_keys;

void set_once(QSettings& settings, const ov::settings_key::entry& entry, const QVariant& value)
{
    if (!settings.contains(entry.key))
        entry.set_value(settings, value);
}

// One package per kind of result, each under a prefix that names the dealer and the vehicle.
const std::pair<const char*, const char*> packets[] = {
    { "originals", "%p/%i/originals" },
    { "extracted_originals", "%p/%i/extracted" },
    { "korvelle", "%p/%i/spin" },
    { "details", "%p/%i/details" },
    { "interior", "%p/%i/interior" },
    { "interior_tiles", "%p/%i/interior_tiles" },
};

void prepare_upload(QSettings& settings, const peers& studio)
{
    keys::amazon_s3_endpoint.set_value(settings, studio.s3_endpoint);
    keys::amazon_s3_sns_endpoint.set_value(settings, studio.sns_endpoint);
    if (settings.contains(keys::upload_settings.key))
        return;
    // The record the settings dialog edits, and the flat keys the provider reads, alike; the
    // keys are s3rver's own.
    amazon_s3_upload_provider_settings_ts record(
        amazon_s3_upload_provider_ts::configuration_from_settings_keys());
    record.access_key = QStringLiteral("S3RVER");
    record.secret_key = QStringLiteral("S3RVER");
    record.region = QStringLiteral("us-east-1");
    record.bucket = studio.bucket;
    record.delimiter = QStringLiteral("/");
    record.sns_enabled = true;
    record.sns_arn = QStringLiteral("arn:aws:sns:us-east-1:000000000000:tessaline-demo");
    // The stand-in takes notifications, for packages that ask for one.
    record.sns_message_template
        = QStringLiteral("Tessaline demonstration: a package is in the bucket.");
    QVariantMap map;
    record.write_to_map(map, false);
    map.insert(QStringLiteral("__type__"), record.get_identifier());
    keys::upload_settings.set_value(settings, map);
    record.apply_to_settings(settings);
    for (const auto& [id, prefix] : packets) {
        keys::amazon_s3_process.with_suffix(QLatin1String(id)).set_value(settings, true);
        keys::amazon_s3_prefix.with_suffix(QLatin1String(id))
            .set_value(settings, QLatin1String(prefix));
    }
}

// The turntable's record as the settings dialog keeps it, made of the flat keys the shooting
// control reads, so that the dialog's turntable section shows the demonstration's values.
void prepare_turntable_record(QSettings& settings)
{
    if (settings.contains(keys::turntable_settings.key))
        return;
    turntable_settings_vorbelin record;
    component_map flat;
    for (const ov::settings_key::entry& entry : record.get_settings_keys())
        flat.insert(entry.key, entry.value(settings));
    record.read_from_map(flat);
    component_map map;
    record.write_to_map(map, false);
    map.insert(QStringLiteral("__type__"), record.get_identifier());
    keys::turntable_settings.set_value(settings, map);
}

} // namespace

peers peers::from_environment(const QProcessEnvironment& environment, QString* missing)
{
    peers found;
    const std::pair<const char*, QString*> variables[] = {
        { "TESSALINE_DEMO_FOLDER", &found.folder },
        { "TESSALINE_DEMO_S3_ENDPOINT", &found.s3_endpoint },
        { "TESSALINE_DEMO_SNS_ENDPOINT", &found.sns_endpoint },
        { "TESSALINE_DEMO_BUCKET", &found.bucket },
        { "TESSALINE_DEMO_THETA_ADDRESS", &found.theta_address },
        { "TESSALINE_DEMO_TOOL_BUNDLES", &found.tool_bundles },
    };
    for (const auto& [name, value] : variables) {
        *value = environment.value(QLatin1String(name));
        if (value->isEmpty() && missing && missing->isEmpty())
            *missing = QLatin1String(name);
    }
    return found;
}

QString profile_resource()
{
    return QStringLiteral(":/demo/demo_studio.json");
}

void prepare_settings(QSettings& settings, const peers& studio)
{
    // The peers, on this start's ports; discovery of the turntable controller stays on this
    // computer.
    keys::vorbelin_discovery_broadcast_address.set_value(
        settings, QStringLiteral("127.255.255.255"));
    keys::ricoh_theta_ip.set_value(settings, studio.theta_address);
    prepare_upload(settings, studio);

    set_once(
        settings, keys::workspace_dir, QDir(studio.folder).filePath(QStringLiteral("workspace")));
    // A short spin, each position photographed twice (lit and backlit) for the masking tool,
    // which frees the pictures by itself; the web spin follows on its own.
    set_once(settings, keys::positions_per_360_deg, 8);
    set_once(settings, keys::postprocessing_method, 2);
    set_once(settings, keys::postprocessing_method_detail, 1);
    set_once(settings, keys::start_in_automatic_mode, true);
    set_once(settings, keys::run_kv_automatically, true);
    set_once(settings, keys::exif_copyright, QStringLiteral("Tessaline demonstration"));
    const QDir bundles(studio.tool_bundles);
    set_once(settings, keys::path_dolmarin, bundles.filePath(QStringLiteral("Dolmarin.app")));
    set_once(settings, keys::path_fendrake, bundles.filePath(QStringLiteral("Fendrake.app")));
    set_once(
        settings, keys::path_360korvelle, bundles.filePath(QStringLiteral("360 Korvelle.app")));
    // The 360-degree camera simulator asks for its factory account.
    set_once(settings, keys::ricoh_theta_username, QStringLiteral("THETAYL00000000"));
    set_once(settings, keys::ricoh_theta_password, QStringLiteral("00000000"));
    // libgphoto2's virtual camera takes the detail photos.
    set_once(
        settings, keys::camera_details.manufacturer, QLatin1String(virtual_camera_manufacturer));
    set_once(settings, keys::camera_details.model, QLatin1String(virtual_camera_model));
    set_once(settings, keys::camera_details.serial, QLatin1String(virtual_camera_serial));
    prepare_turntable_record(settings);
    settings.sync();
}

void attach_virtual_camera(gphoto::gphoto& manager)
{
    manager.set_detector([] {
        return QList<gphoto::cam_id> { { QStringLiteral("USB PTP Class Camera"),
            QStringLiteral("usb:001,001") } };
    });
    manager.scan_for_cameras(gphoto::gphoto::notify);
}

} // namespace demo
