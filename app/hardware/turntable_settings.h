#pragma once

#include <QtCore/QMetaType>
#include "ov/core/settings_key.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <vector>

using component_map = QMap<QString, QVariant>;
using key_list = std::vector<ov::settings_key::entry>;

// The settings record of one turntable driver. It travels as a component map whose keys are
// its own settings keys; the driver adds the "__type__" tag.
class turntable_settings {
public:
    virtual ~turntable_settings();

    virtual QString get_identifier() const = 0;
    virtual key_list get_settings_keys() const;
    virtual bool read_from_map(const component_map& map);
    virtual void write_to_map(component_map& map, bool for_preset) const;
};

Q_DECLARE_METATYPE(turntable_settings*)
