/*
 * Lists a folder's files in natural order, leaving out brushes and names that hold "temp" or
 * "tmp"; the filter looks at the file name and suffix, not at the folder's path or the file's
 * content.
 */
#include "sim/companion/tool_behaviour.h"

#include <QtCore/QCollator>
#include <QtCore/QDir>

#include <algorithm>

namespace sim {

QFileInfoList tool_behaviour::images_in(const QString& folder)
{
    QFileInfoList result;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString lower = entry.fileName().toLower();
        if (entry.suffix().toLower() == QLatin1String("brush")
            || lower.contains(QLatin1String("temp")) || lower.contains(QLatin1String("tmp")))
            continue;
        result.append(entry);
    }
    QCollator collator;
    // Numbers compare by value: img_2 comes before img_10, which plain text order would reverse.
    collator.setNumericMode(true);
    std::sort(result.begin(), result.end(), [&collator](const QFileInfo& a, const QFileInfo& b) {
        return collator.compare(a.fileName(), b.fileName()) < 0;
    });
    return result;
}

} // namespace sim
