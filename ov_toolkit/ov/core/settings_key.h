#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

class QSettings;

namespace ov::settings_key {

// One settings key with the value a reader gets when the store holds nothing under it; the
// default's variant type is the setting's type.
class entry {
public:
    QString key;
    QVariant default_value;

    entry() = default;
    entry(QString key, QVariant default_value);

    // key + "_" + n, same default (one per preset, light scene, ...).
    entry with_index(int n) const;
    // key + "/" + n, same default (one per front-panel button).
    entry with_sub_index(int n) const;
    // key + "_" + suffix, same default (one per upload part).
    entry with_suffix(const QString& suffix) const;

    // The stored value, or the default when the store holds none.
    QVariant value(const QSettings& store) const;
    void set_value(QSettings& store, const QVariant& value) const;

    bool operator==(const entry& other) const;
    bool operator!=(const entry& other) const { return !(*this == other); }
};

} // namespace ov::settings_key
