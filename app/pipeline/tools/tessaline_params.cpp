/*
 * Turns the parameters of a task into a keyed map and back, and compares two sets of them. Writing
 * and reading go through the same key entries, so a key's text is changed in one place for both. A
 * new field must be added to the writing, the reading and the comparison alike.
 */
#include "pipeline/tools/tessaline_params.h"

const ov::settings_key::entry tessaline_params::source_path_key(
    QStringLiteral("source_path"), QString());
const ov::settings_key::entry tessaline_params::image_source_key(QStringLiteral("image_source"), 0);
const ov::settings_key::entry tessaline_params::project_key(QStringLiteral("project"), QString());
const ov::settings_key::entry tessaline_params::product_id_key(
    QStringLiteral("product_id"), QString());
const ov::settings_key::entry tessaline_params::label_key(QStringLiteral("label"), QString());
const ov::settings_key::entry tessaline_params::metadata_key(QStringLiteral("metadata"), QString());

QVariantMap tessaline_params::to_map() const
{
    return {
        { source_path_key.key, source_path },
        { image_source_key.key, int(image_source) },
        { project_key.key, project },
        { product_id_key.key, product_id },
        { label_key.key, label },
        { metadata_key.key, metadata },
    };
}

// Every field is overwritten, so a partial map resets the fields it lacks instead of keeping their
// earlier values.
void tessaline_params::from_map(const QVariantMap& map)
{
    const auto text = [&map](const ov::settings_key::entry& key) {
        return map.value(key.key, key.default_value).toString();
    };
    source_path = text(source_path_key);
    // A stored 261 becomes 5 (261 - 256), and text that is no number becomes 0.
    image_source = quint8(map.value(image_source_key.key, image_source_key.default_value).toInt());
    project = text(project_key);
    product_id = text(product_id_key);
    label = text(label_key);
    // The entry's default is not consulted here: a missing key gives an invalid variant, which
    // converts to an empty map.
    metadata = map.value(metadata_key.key).toMap();
}

bool tessaline_params::operator==(const tessaline_params& other) const
{
    // A field left out here would make differing tasks compare equal.
    return source_path == other.source_path && image_source == other.image_source
        && project == other.project && product_id == other.product_id && label == other.label
        && metadata == other.metadata;
}
