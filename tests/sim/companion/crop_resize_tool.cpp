/*
 * Works through a queue of picture folders, one folder at a time on the event loop. handle()
 * checks and queues a task and starts a timer if nothing is running; run_next() takes the oldest
 * task, passes it to process() and sets the timer again while tasks remain. The working flag spans
 * that whole chain, so there is one pending timer at most. process() runs without returning to the
 * event loop, so no request is handled while a folder is being done.
 */
#include "sim/companion/crop_resize_tool.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QImage>

#include <cstdlib>

namespace sim {

crop_resize_tool::crop_resize_tool(const QString& output_root, int max_size, QObject* parent)
    : tool_behaviour(parent)
    , output_root(output_root)
    , max_size(max_size)
{
}

QString crop_resize_tool::status() const
{
    return QStringLiteral("crop and resize: %1 tasks waiting, %2, output %3")
        .arg(tasks.size())
        .arg(working ? QStringLiteral("working") : QStringLiteral("idle"), output_root);
}

QString crop_resize_tool::kind_name(int image_source)
{
    // The position in this list is the image_source code, so the order matters: code 2 gives
    // "details". Code 5, "videos", is also tested by number in process(), and valid_task() lets 0
    // to 5 through.
    static const char* const names[] = { "originals", "extracted", "details", "extracted_details",
        "interior_360_original", "videos" };
    return image_source >= 0 && image_source < 6 ? QLatin1String(names[image_source])
                                                 : QStringLiteral("unknown");
}

bool crop_resize_tool::valid_task(const QVariantMap& task)
{
    auto is = [&task](const char* key, int type) {
        return task.contains(QLatin1String(key))
            && task.value(QLatin1String(key)).userType() == type;
    };
    if (!is("source_path", QMetaType::QString) || !is("project", QMetaType::QString)
        || !is("product_id", QMetaType::QString) || !is("label", QMetaType::QString)
        || !is("metadata", QMetaType::QVariantMap))
        return false;
    const QVariant source = task.value(QStringLiteral("image_source"));
    bool ok = false;
    const int code = source.toInt(&ok);
    // The type is compared as well as the value, because toInt() alone would also accept a string
    // such as "3".
    return ok && source.userType() == QMetaType::Int && code >= 0 && code <= 5
        && QFileInfo(task.value(QStringLiteral("source_path")).toString()).isDir();
}

// The return value says whether the command is known here, the reply whether it succeeded: a
// declined Enqueue returns true with a reply of false.
bool crop_resize_tool::handle(const QString& command, const QVariantMap& arguments, QVariant& reply)
{
    if (command == QLatin1String("Enqueue")) {
        const bool ok = valid_task(arguments);
        if (ok) {
            tasks.append(arguments);
            if (!working) {
                working = true;
                QTimer::singleShot(work_ms, this, &crop_resize_tool::run_next);
            }
        }
        reply = ok;
        return true;
    }
    if (command == QLatin1String("Query")
        && arguments.value(QStringLiteral("Value")).toString() == QLatin1String("QueueLength")) {
        reply = tasks.size() + (working ? 1 : 0);
        return true;
    }
    return false;
}

void crop_resize_tool::run_next()
{
    if (tasks.isEmpty()) {
        working = false;
        return;
    }
    const QVariantMap task = tasks.takeFirst();
    const bool ok = process(task);
    emit message(QStringLiteral("task %1: %2")
                     .arg(task.value(QStringLiteral("source_path")).toString(),
                         ok ? QStringLiteral("done") : QStringLiteral("failed")));
    if (tasks.isEmpty())
        working = false;
    else
        QTimer::singleShot(work_ms, this, &crop_resize_tool::run_next);
}

bool crop_resize_tool::process(const QVariantMap& task)
{
    const int code = task.value(QStringLiteral("image_source")).toInt();
    const QString target_folder = output_root + QLatin1Char('/')
        + task.value(QStringLiteral("project")).toString() + QLatin1Char('/')
        + task.value(QStringLiteral("product_id")).toString() + QLatin1Char('/') + kind_name(code);
    if (!QDir().mkpath(target_folder))
        return false;
    bool all = true;
    for (const QFileInfo& source :
        images_in(task.value(QStringLiteral("source_path")).toString())) {
        QImage picture(source.absoluteFilePath());
        // Videos and files QImage cannot read are copied unchanged. The old target is removed
        // first because QFile::copy() does not overwrite.
        if (code == 5 || picture.isNull()) {
            const QString target = target_folder + QLatin1Char('/') + source.fileName();
            QFile::remove(target);
            all = QFile::copy(source.absoluteFilePath(), target) && all;
            if (all)
                emit output_written(target);
            continue;
        }
        const bool transparent = picture.hasAlphaChannel();
        picture = picture.convertToFormat(QImage::Format_ARGB32);
        const QRgb corner = picture.pixel(0, 0);
        QRect box;
        for (int y = 0; y < picture.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb p = line[x];
                // Without an alpha channel, a pixel belongs to the object when its three channel
                // differences from the top left pixel add up to 48 or more. Against a corner of
                // 250, 250, 250, the pixel 230, 235, 240 gives 20 + 15 + 10 = 45 and stays
                // background, while 230, 230, 240 gives 50 and counts.
                const bool object = transparent
                    ? qAlpha(p) > 0
                    : std::abs(qRed(p) - qRed(corner)) + std::abs(qGreen(p) - qGreen(corner))
                            + std::abs(qBlue(p) - qBlue(corner))
                        >= 48;
                if (object)
                    box |= QRect(x, y, 1, 1);
            }
        }
        // No object pixel was found, as in a picture of one colour: keep the whole picture.
        if (box.isEmpty())
            box = picture.rect();
        QImage result = picture.copy(box);
        // Only shrinks: with max_size 1200, a crop of 2400 x 600 becomes 1200 x 300, and a smaller
        // one keeps its size.
        if (result.width() > max_size || result.height() > max_size)
            result
                = result.scaled(max_size, max_size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QString target = target_folder + QLatin1Char('/') + source.completeBaseName()
            + (transparent ? QStringLiteral(".png") : QStringLiteral(".jpg"));
        if (!(transparent ? result : result.convertToFormat(QImage::Format_RGB32)).save(target)) {
            all = false;
            continue;
        }
        emit output_written(target);
    }
    return all;
}

} // namespace sim
