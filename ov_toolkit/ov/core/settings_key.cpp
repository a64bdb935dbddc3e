/*
 * Derives related settings keys from a base entry and reads or writes their values. Derived
 * entries are new objects and leave the base unchanged; the store is passed in on each call and
 * not kept.
 */
#include "ov/core/settings_key.h"

#include <QtCore/QSettings>

#include <utility>

namespace ov::settings_key {

entry::entry(QString key, QVariant default_value)
    : key(std::move(key))
    , default_value(std::move(default_value))
{
}

entry entry::with_index(int n) const
{
    return entry(key + QLatin1Char('_') + QString::number(n), default_value);
}

entry entry::with_sub_index(int n) const
{
    return entry(key + QLatin1Char('/') + QString::number(n), default_value);
}

entry entry::with_suffix(const QString& suffix) const
{
    return entry(key + QLatin1Char('_') + suffix, default_value);
}

QVariant entry::value(const QSettings& store) const
{
    return store.value(key, default_value);
}

void entry::set_value(QSettings& store, const QVariant& value) const
{
    store.setValue(key, value);
}

bool entry::operator==(const entry& other) const
{
    // QVariant's own comparison may convert between numeric types, so an int 1 could equal a long
    // long 1; the types are compared first.
    return key == other.key && default_value.userType() == other.default_value.userType()
        && default_value == other.default_value;
}

} // namespace ov::settings_key
