/*
 * Builds the name of the hidden file and recognises it again; the two functions must agree on its
 * form.
 */
#include "ov/core/durable_file.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>

namespace ov {

QString durable_file::temporary_path(const QString& path)
{
    const QFileInfo info(path);
    // arg() applies to the last literal alone, so a "%1" in the file name stays as it is.
    return info.absolutePath() + QStringLiteral("/.") + info.fileName()
        + QStringLiteral(".new-%1").arg(
            QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

QString durable_file::target_of_temporary(const QString& file_name)
{
    // ".job.json.new-0a1b2c3d" gives "job.json".
    static const QRegularExpression temporary(QStringLiteral("^\\.(.+)\\.new-[0-9a-f]{8}$"));
    const QRegularExpressionMatch match = temporary.match(file_name);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace ov
