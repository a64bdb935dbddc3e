#pragma once

#include "ov/core/settings_key.h"
#include "ov/upload/upload_provider_settings.h"

#include <QtCore/QObject>
#include <QtCore/QVariantMap>

#include <vector>

namespace ov {

// The service that uploads finished shots. This is the part that settings and presets use:
// turning a provider's settings record into a tagged map and back, and the keys of the record.
class upload_provider : public QObject {
    Q_OBJECT

public:
    explicit upload_provider(QObject* parent = nullptr);
    ~upload_provider() override;

    virtual QString get_name() const = 0;
    // A new record of this provider's kind, owned by the caller. A map of another kind (or
    // without "__type__") gives a record with this provider's defaults.
    virtual upload_provider_settings* load_settings(const QVariantMap& map) const = 0;
    // The record's map with "__type__" set to the record's identifier.
    virtual QVariantMap save_settings(
        const upload_provider_settings* settings, bool for_preset) const;
    virtual QString get_settings_identifier() const = 0;
    // Every settings key of the provider's record, with its default.
    virtual std::vector<settings_key::entry> get_settings_keys() const = 0;
};

} // namespace ov
