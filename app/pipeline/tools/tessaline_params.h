#pragma once

#include "ov/core/settings_key.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

// The parameters of one crop-and-resize task: which folder, what kind of pictures it holds, and
// the shot they belong to. Travels to the crop-and-resize tool as the argument map of "Enqueue".
struct tessaline_params {
    QString source_path;
    // 0 originals, 1 extracted originals, 2 details, 3 extracted details, 4 interior
    // equirectangular, 5 videos.
    quint8 image_source = 0;
    QString project;
    QString product_id;
    QString label;
    QVariantMap metadata;

    // The map's keys, each with the value a missing key reads as.
    static const ov::settings_key::entry source_path_key;
    static const ov::settings_key::entry image_source_key;
    static const ov::settings_key::entry project_key;
    static const ov::settings_key::entry product_id_key;
    static const ov::settings_key::entry label_key;
    static const ov::settings_key::entry metadata_key;

    // All six keys, "image_source" as an int and "metadata" as a nested map.
    QVariantMap to_map() const;
    // Missing keys give an empty text, 0 or an empty map; "image_source" keeps its low 8 bits.
    void from_map(const QVariantMap& map);

    bool operator==(const tessaline_params& other) const;
    bool operator!=(const tessaline_params& other) const { return !(*this == other); }
};
