#pragma once

#include <QtCore/QJsonArray>

// The two hotspot lists of a settings packet: the interior panorama's ("hotspots_panorama") and
// the exterior spin's ("hotspots").
enum class hotspot_type {
    interior = 0,
    exterior = 1,
};

// What the web-spin export reads of the panel on which the operator assigns detail pictures to
// hotspots: each list's hotspot JSON as assigned, in the panel's order. The guided tour provides
// it; the export holds only this view of it.
class hotspot_source {
public:
    virtual ~hotspot_source() = default;
    virtual QJsonArray get_hotspot_data(hotspot_type type) const = 0;
};
