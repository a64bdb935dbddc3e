/*
 * Splices a counter into a path, using the last slash and the last dot.
 */
#include "ov/core/numbered_name.h"

namespace ov {

QString numbered_name(const QString& path, int n)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString number = QLatin1Char('_') + QString::number(n);
    // No dot, a dot in a folder name, or a leading dot: "a/.b", 2 gives "a/.b_2".
    if (dot <= slash + 1)
        return path + number;
    return path.left(dot) + number + path.mid(dot);
}

} // namespace ov
