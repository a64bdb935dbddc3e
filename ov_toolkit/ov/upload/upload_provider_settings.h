#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

class QSettings;

namespace ov {

// A provider's settings record. It travels as a map of settings-store keys tagged "__type__"
// with the record's identifier: in the settings store under "upload/settings" and in presets.
class upload_provider_settings {
public:
    virtual ~upload_provider_settings();

    virtual QString get_identifier() const = 0;
    virtual bool read_from_map(const QVariantMap& map) = 0;
    // With for_preset the record leaves out what the operator chose not to keep in presets.
    virtual void write_to_map(QVariantMap& map, bool for_preset) const = 0;
    // Writes every value under its own key. Keys that begin with "_" are bookkeeping of the map
    // ("__type__" among them) and never reach the store.
    virtual void apply_to_settings(QSettings& settings) const;
};

} // namespace ov

// Travels in the editors' settings_changed signal.
Q_DECLARE_METATYPE(ov::upload_provider_settings*)
