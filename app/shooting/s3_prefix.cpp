/*
 * Turns a prefix setting into the finished key prefix by editing one copy of it step by step.
 */
#include "shooting/s3_prefix.h"

QString expand_s3_prefix(const QString& prefix_setting, const QString& delimiter,
    const QString& project, const QString& product_id, const QString& label)
{
    QString prefix = prefix_setting;
    // The first test skips an empty delimiter, which would leave nothing to remove.
    if (!delimiter.isEmpty() && prefix.startsWith(delimiter))
        prefix.remove(0, delimiter.size());
    if (!prefix.endsWith(delimiter))
        prefix += delimiter;
    prefix.replace(QLatin1String("%p"), project, Qt::CaseSensitive);
    prefix.replace(QLatin1String("%i"), product_id, Qt::CaseSensitive);
    prefix.replace(QLatin1String("%l"), label, Qt::CaseSensitive);
    return prefix;
}
