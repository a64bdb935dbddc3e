/*
 * Simulates a spin exporter driven by text commands. handle() gathers paths, input files, a
 * panorama and a JSON packet into members, and the Export action passes through start_export(),
 * which checks that state and defers the work with a timer, to write_export(), which produces the
 * folder. The exporting flag spans that whole time and drives both busy() and the refusal of a
 * second export. A finished export is announced by a signal, so the reply to Export says only that
 * it began. The test switches cut this path short at different points.
 */
#include "sim/companion/web_spin_tool.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTimer>
#include <QtGui/QImage>

namespace sim {

QString web_spin_tool::status() const
{
    return QStringLiteral("web spin: export %1/%2, %3 inputs, panorama %4, %5")
        .arg(export_location, output_folder)
        .arg(files.size())
        .arg(interior_panorama.isEmpty() ? QStringLiteral("none") : interior_panorama,
            exporting ? QStringLiteral("exporting") : QStringLiteral("idle"));
}

// The return value tells whether the command is known at all, while reply carries whether it
// succeeded. An unknown Name under DoAction is therefore answered with true and a false reply.
bool web_spin_tool::handle(const QString& command, const QVariantMap& arguments, QVariant& reply)
{
    const QString name = arguments.value(QStringLiteral("Name")).toString();
    if (command == QLatin1String("SetPath")) {
        const QString value = arguments.value(QStringLiteral("Value")).toString();
        // An empty value is refused and leaves the earlier path in place, so only Reset can clear
        // one.
        bool ok = !value.isEmpty();
        if (ok && name == QLatin1String("ExportLocation"))
            export_location = value;
        else if (ok && name == QLatin1String("OutputFolder"))
            output_folder = value;
        else
            ok = false;
        reply = ok;
        return true;
    }
    if (command == QLatin1String("LoadFiles")) {
        bool ok = false;
        // Each key replaces only its own field, so files and panorama can be loaded in separate
        // calls without losing one another.
        if (arguments.contains(QStringLiteral("Files"))) {
            files = arguments.value(QStringLiteral("Files")).toStringList();
            ok = !files.isEmpty();
        }
        if (arguments.contains(QStringLiteral("InteriorPanorama"))) {
            interior_panorama = arguments.value(QStringLiteral("InteriorPanorama")).toString();
            ok = QFileInfo(interior_panorama).isFile();
        }
        reply = ok;
        return true;
    }
    if (command != QLatin1String("DoAction"))
        return false;

    // Reset clears what commands have set, but leaves the exporting flag and the test switches as
    // they are.
    if (name == QLatin1String("Reset")) {
        export_location.clear();
        output_folder.clear();
        files.clear();
        interior_panorama.clear();
        packet = QJsonObject();
        reply = true;
    } else if (name == QLatin1String("SetSPBData")) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(
            arguments.value(QStringLiteral("JSON")).toString().toUtf8(), &error);
        // The packet is replaced as a whole and only by a valid JSON object. Malformed text or a
        // top-level array leaves the earlier packet in force.
        const bool ok = error.error == QJsonParseError::NoError && document.isObject();
        if (ok)
            packet = document.object();
        reply = ok;
    } else if (name == QLatin1String("Export")) {
        // A missing VLayers counts as one layer. Text that is no number converts to 0, which
        // start_export() refuses.
        reply = start_export(arguments.value(QStringLiteral("VLayers"), 1).toInt());
    } else {
        reply = false;
    }
    return true;
}

// Expands folders into their images and takes single files as they are, in the order of the list,
// which later fixes the frame numbers. Entries that are neither an existing folder nor a file are
// skipped, so the result can be empty although files is not.
QStringList web_spin_tool::input_images() const
{
    QStringList images;
    for (const QString& entry : files) {
        const QFileInfo info(entry);
        if (info.isDir()) {
            for (const QFileInfo& image : images_in(entry))
                images << image.absoluteFilePath();
        } else if (info.isFile()) {
            images << info.absoluteFilePath();
        }
    }
    return images;
}

// Checks the preconditions, marks the tool busy and returns before anything is written. The image
// list is resolved here and captured by value, so a later LoadFiles does not alter it, whereas
// paths and packet are read when the timer fires.
bool web_spin_tool::start_export(int vertical_layers)
{
    const QStringList images = input_images();
    if (exporting || export_location.isEmpty() || images.isEmpty() || vertical_layers < 1) {
        emit message(QStringLiteral("export refused: %1").arg(status()));
        return false;
    }
    exporting = true;
    // Returning with exporting still set is what makes the export endless: busy() stays true and
    // each further Export is refused.
    if (endless) {
        emit noted(
            QStringLiteral("export_endless"), { { QStringLiteral("images"), images.size() } });
        return true;
    }
    // Passing this as the context object drops the callback if the tool is destroyed before the
    // delay ends.
    QTimer::singleShot(work_ms, this, [this, images, vertical_layers] {
        if (writes_nothing) {
            emit noted(QStringLiteral("export_wrote_nothing"),
                { { QStringLiteral("images"), images.size() } });
            // The flag is cleared before the signal, so a directly connected listener already
            // finds the tool idle and can start another export.
            exporting = false;
            emit notify(QStringLiteral("ActionDone"),
                { { QStringLiteral("Name"), QStringLiteral("Export") } });
            return;
        }
        const bool ok = write_export(images, vertical_layers);
        // With a limit of 2 and five images, two frames are written and exporting stays true. A
        // limit of 5 is not below the image count, so that export ends normally.
        if (stop_after_frames >= 0 && stop_after_frames < images.size()) {
            emit noted(QStringLiteral("export_stood_still"),
                { { QStringLiteral("frames"), stop_after_frames } });
            return;
        }
        exporting = false;
        // A failed write makes the tool idle again without any ActionDone.
        if (ok)
            emit notify(QStringLiteral("ActionDone"),
                { { QStringLiteral("Name"), QStringLiteral("Export") } });
    });
    return true;
}

// Writes frames, then config.json, then index.html, and returns false at the first of these steps
// that fails, leaving what is already on disk. The index comes last, so output_written is emitted
// only after the other parts are in place.
bool web_spin_tool::write_export(const QStringList& images, int vertical_layers)
{
    const QString root = output_folder.isEmpty()
        ? export_location
        : export_location + QLatin1Char('/') + output_folder;
    if (!QDir().mkpath(root + QStringLiteral("/images")))
        return false;

    // A missing or non-numeric key gives 0, which makes the size empty and so switches the scaling
    // off.
    auto size_of = [this](const char* width_key, const char* height_key) {
        return QSize(packet.value(QLatin1String(width_key)).toInt(0),
            packet.value(QLatin1String(height_key)).toInt(0));
    };
    const QSize output = size_of("output_width", "output_height");
    const QSize preview = size_of("output_preview_width", "output_preview_height");

    QJsonArray frames;
    for (int i = 0; i < images.size(); ++i) {
        // The default of -1 never equals an index, so it means no limit.
        if (i == stop_after_frames)
            return false;
        const QFileInfo source(images[i]);
        // Numbers start at 1 and are padded to three digits: the fifth image, shot.JPG, becomes
        // img_005.jpg.
        const QString name = QStringLiteral("img_%1.%2")
                                 .arg(i + 1, 3, 10, QLatin1Char('0'))
                                 .arg(source.suffix().toLower());
        const QString target = root + QStringLiteral("/images/") + name;
        // QFile::copy() does not overwrite, so a frame from an earlier export has to go first.
        QFile::remove(target);
        QImage picture(images[i]);
        bool written = false;
        // The size is a bounding box: a 4000x3000 picture with an output of 800x800 becomes
        // 800x600. A file that QImage cannot read is copied unchanged instead of failing the
        // export.
        if (!picture.isNull() && output.isValid() && !output.isEmpty())
            written = picture.scaled(output, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                          .save(target);
        else
            written = QFile::copy(images[i], target);
        if (!written)
            return false;
        if (!picture.isNull() && preview.isValid() && !preview.isEmpty()) {
            QDir().mkpath(root + QStringLiteral("/preview"));
            picture.scaled(preview, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                .save(root + QStringLiteral("/preview/") + name);
        }
        frames.append(QStringLiteral("images/") + name);
    }

    QJsonObject config;
    config.insert(QStringLiteral("frames"), frames);
    config.insert(QStringLiteral("vertical_layers"), vertical_layers);
    // Integer division: 72 images in 2 layers give 36 per layer, and a remainder is dropped.
    config.insert(QStringLiteral("frames_per_layer"), images.size() / vertical_layers);
    for (const char* key : { "hotspots", "hotspots_panorama", "images_hotspots", "panorama_pitch",
             "panorama_yaw", "panorama_auto_rotate", "invert_rotation" }) {
        // Only keys present in the packet are passed on, with their JSON type unchanged, so an
        // absent setting stays absent in the config.
        if (packet.contains(QLatin1String(key)))
            config.insert(QLatin1String(key), packet.value(QLatin1String(key)));
    }
    if (!interior_panorama.isEmpty()) {
        const QString name
            = QStringLiteral("panorama.") + QFileInfo(interior_panorama).suffix().toLower();
        QFile::remove(root + QLatin1Char('/') + name);
        // The config names the panorama only if the copy succeeded. A failed copy does not fail
        // the export.
        if (QFile::copy(interior_panorama, root + QLatin1Char('/') + name))
            config.insert(QStringLiteral("panorama"), name);
    }
    QFile config_file(root + QStringLiteral("/config.json"));
    if (!config_file.open(QIODevice::WriteOnly)
        || config_file.write(QJsonDocument(config).toJson()) < 0)
        return false;
    config_file.close();

    QFile index(root + QStringLiteral("/index.html"));
    if (!index.open(QIODevice::WriteOnly))
        return false;
    QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>360</title></head>\n"
        "<body><div id=\"spin\" data-layers=\"%1\">\n")
                       .arg(vertical_layers);
    // The frame paths are relative to root, so the folder can be moved as a whole.
    for (const QJsonValue& frame : frames)
        html += QStringLiteral("<img src=\"%1\" hidden>\n").arg(frame.toString());
    html += QStringLiteral("</div></body></html>\n");
    index.write(html.toUtf8());
    index.close();
    emit output_written(root + QStringLiteral("/index.html"));
    return true;
}

} // namespace sim
