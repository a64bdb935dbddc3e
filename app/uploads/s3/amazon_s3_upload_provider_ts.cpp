/*
 * Adapts the base S3 provider to the application's packet types, settings record and editor.
 * packet_type_ids is the fixed list from which the settings keys are built, whatever the profile;
 * get_packet_types describes just the kinds the current profile produces, in an order of its own.
 * Both use the same ids, which tie a packet type to its process and prefix keys.
 */
#include "uploads/s3/amazon_s3_upload_provider_ts.h"

#include "config/application_config.h"
#include "config/settings_keys.h"
#include "uploads/s3/amazon_s3_upload_provider_settings_editor_ts.h"
#include "uploads/s3/amazon_s3_upload_provider_settings_ts.h"

// The settings editor uses positions in this list as indexes into its two arrays of seven, so a
// longer list needs larger arrays there.
const QStringList amazon_s3_upload_provider_ts::packet_type_ids = { QStringLiteral("originals"),
    QStringLiteral("extracted_originals"), QStringLiteral("details"),
    QStringLiteral("extracted_details"), QStringLiteral("interior"),
    QStringLiteral("interior_tiles"), QStringLiteral("korvelle") };

amazon_s3_upload_provider_ts::amazon_s3_upload_provider_ts(
    ov::amazon_s3_configuration configuration)
    : ov::amazon_s3_upload_provider(std::move(configuration))
{
}

ov::amazon_s3_configuration amazon_s3_upload_provider_ts::configuration_from_settings_keys()
{
    ov::amazon_s3_configuration c;
    c.access_key = settings_keys::amazon_s3_access_key;
    c.secret_key = settings_keys::amazon_s3_secret_key;
    c.region = settings_keys::amazon_s3_region;
    c.bucket = settings_keys::amazon_s3_bucket;
    c.delimiter = settings_keys::amazon_s3_delimiter;
    c.sns_enabled = settings_keys::amazon_s3_sns_enabled;
    c.sns_arn = settings_keys::amazon_s3_sns_arn;
    c.sns_message_template = settings_keys::amazon_s3_sns_message_template;
    c.endpoint = settings_keys::amazon_s3_endpoint;
    c.sns_endpoint = settings_keys::amazon_s3_sns_endpoint;
    return c;
}

ov::upload_provider_settings* amazon_s3_upload_provider_ts::load_settings(
    const QVariantMap& map) const
{
    // The record starts from the provider's configuration. A map whose "__type__" is missing or
    // names another provider is not read, and the record is returned as constructed. Null is
    // returned only when a matching map fails to read.
    auto* record = new amazon_s3_upload_provider_settings_ts(get_configuration());
    if (map.value(QStringLiteral("__type__")).toString() == get_settings_identifier()
        && !record->read_from_map(map)) {
        // No one else holds the record yet, so it has to be freed here.
        delete record;
        return nullptr;
    }
    return record;
}

std::vector<ov::settings_key::entry> amazon_s3_upload_provider_ts::get_settings_keys() const
{
    std::vector<ov::settings_key::entry> keys = ov::amazon_s3_upload_provider::get_settings_keys();
    // Runs over the whole list and not over get_packet_types, so the keys of kinds the current
    // profile leaves out are listed too.
    for (const QString& id : packet_type_ids)
        keys.push_back(settings_keys::amazon_s3_process.with_suffix(id));
    for (const QString& id : packet_type_ids)
        keys.push_back(settings_keys::amazon_s3_prefix.with_suffix(id));
    return keys;
}

ov::upload_provider_settings_editor* amazon_s3_upload_provider_ts::create_settings_editor(
    QWidget* parent) const
{
    return new amazon_s3_upload_provider_settings_editor_ts(parent);
}

std::vector<packet_type> amazon_s3_upload_provider_ts::get_packet_types() const
{
    // The profile is consulted on each call. The operator's process switches play no part here;
    // they have to be checked separately.
    const auto config = application_config::instance();
    const bool photo_only = config->details_only;
    std::vector<packet_type> types;
    if (!photo_only) {
        types.push_back(
            { tr("Originals"), QStringLiteral("originals"), path_type::originals, false });
        types.push_back({ tr("Extracted Originals"), QStringLiteral("extracted_originals"),
            path_type::extracted, false });
        // The web-spin export and the interior tiles are the two kinds marked recursive, so their
        // subfolders go along.
        types.push_back(
            { tr("360 Korvelle"), QStringLiteral("korvelle"), path_type::html_360, true });
    }
    if (config->enable_detail_shot) {
        types.push_back({ photo_only ? tr("Photos") : tr("Details"), QStringLiteral("details"),
            path_type::details, false });
        types.push_back({ photo_only ? tr("Extracted Photos") : tr("Extracted Details"),
            QStringLiteral("extracted_details"), path_type::extracted_details, false });
    }
    // Independent of photo_only: a details-only profile with the interior mode on still produces
    // both interior kinds.
    if (config->enable_interior_mode) {
        types.push_back({ tr("360 Interior"), QStringLiteral("interior"),
            path_type::interior_360_original, false });
        types.push_back({ tr("360 Interior Tiles"), QStringLiteral("interior_tiles"),
            path_type::interior_360_tiles, true });
    }
    return types;
}
