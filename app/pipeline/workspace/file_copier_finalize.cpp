// Finalisation of a shot into the project folders, and the cleanup of the temporary folders.

#include "pipeline/workspace/file_copier.h"

#include "pipeline/workspace/file_operations.h"
#include "pipeline/workspace/workspace_scanner.h"

#include "config/application_config.h"
#include "config/settings_keys.h"
#include "ov/widgets/message_box.h"

#include <QtCore/QCollator>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSettings>

#include <algorithm>
#include <iostream>
#include <vector>

namespace {

std::string local(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

// Locale-aware name order, with English rules standing in for the C locale as in the listings.
void sort_by_name(QStringList& names)
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    const QCollator collator(locale);
    std::sort(names.begin(), names.end(),
        [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
}

// A hidden name beside `path` for the folder it replaces while the new one moves in.
QString aside_name(const QString& path)
{
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName()
        + QStringLiteral(".replaced-%1")
              .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

bool exists_or_dangles(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString file_copier::vql_file_name(int index, bool paired, const QString& suffix) const
{
    const int digits = QString::number(std::max(camera_count_target, 10)).size();
    const int number = paired ? index / 2 + 1 : index + 1;
    QString name = project_name + QLatin1Char('-') + product_id;
    if (!label_name.isEmpty())
        name += QLatin1Char('_') + label_name;
    name += QLatin1Char('_') + QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0'));
    if (paired)
        name += index % 2 == 0 ? QStringLiteral("_B") : QStringLiteral("_M");
    return name + QLatin1Char('.') + suffix;
}

bool file_copier::finalize(QWidget* parent)
{
    const QString problem = name_problem();
    if (!workspace_usable() || !problem.isEmpty()) {
        qWarning("file_copier: the shot cannot be finalised: %s",
            problem.isEmpty() ? "no usable workspace folder is set" : qUtf8Printable(problem));
        return false;
    }

    if (!move_folder(
            path_type::temp_html_360, path_type::html_360, QStringLiteral("360Korvelle"), parent))
        return false;
    if (!move_folder(path_type::temp_interior_360_tiles, path_type::interior_360_tiles,
            QStringLiteral("360° Interior tiles"), parent))
        return false;

    const application_config& config = *application_config::instance();
    if (config.enable_video_support && move_files(path_type::temp_videos, path_type::videos, false))
        return false;

    moved_pictures.clear();
    const bool photo_only = config.details_only;
    bool failed_originals = false;
    bool failed_extracted = false;
    bool failed_details = false;
    bool failed_extracted_details = false;
    bool failed_interior = false;
    if (!photo_only) {
        failed_originals = move_files(path_type::temp_camera, path_type::originals, true);
        QSettings settings;
        if (settings_keys::postprocessing_method.value(settings).toUInt() != 1)
            failed_extracted = move_files(path_type::temp_extracted, path_type::extracted, false);
    }
    if (config.enable_detail_shot) {
        failed_details = move_files(path_type::temp_details, path_type::details, true);
        failed_extracted_details
            = move_files(path_type::temp_extracted_details, path_type::extracted_details, false);
    }
    if (config.enable_interior_mode)
        failed_interior
            = move_files(path_type::temp_interior_360, path_type::interior_360_original, false);

    // The metadata goes in once every picture has its place, on a worker thread, so that the
    // window keeps answering through a batch of a whole spin.
    const QStringList pictures = moved_pictures;
    moved_pictures.clear();
    write_exif_info_all(pictures, parent);

    QStringList failed;
    if (failed_originals)
        failed << tr("Originals");
    if (failed_details)
        failed << (photo_only ? tr("Photos") : tr("Details"));
    if (failed_extracted)
        failed << tr("Extracted from Background");
    if (failed_extracted_details)
        failed << (photo_only ? tr("Extracted from Background") : tr("Extracted Details"));
    if (failed_interior)
        failed << tr("Interior Originals");
    if (!failed.isEmpty()) {
        ov::message_box::warning(parent, tr("Moving some files failed"),
            tr("Some files (%1) could not be moved.\n\nPlease make sure they are not currently in "
               "use by another application.")
                .arg(failed.join(QStringLiteral(", "))),
            QMessageBox::Yes, QMessageBox::NoButton);
    }
    return true;
}

bool file_copier::move_folder(
    path_type source_type, path_type target_type, const QString& display_name, QWidget* parent)
{
    ensure_folder_for_type_exists(source_type);
    const QString source = get_path(source_type);
    const QString target = get_path(target_type);
    if (source.isEmpty() || target.isEmpty())
        return false;
    if (count_files_in_dir(source, true) == 0)
        return true;
    QDir().mkpath(QFileInfo(target).absolutePath());

    // Earlier data of the target that could not be put back after a failed attempt; it is
    // replaced all the same once the move succeeds.
    QStringList stranded;
    for (;;) {
        QString aside;
        bool out_of_the_way = true;
        if (exists_or_dangles(target)) {
            // The earlier folder goes aside rather than away, so that it can come back when the
            // new one cannot move in.
            aside = aside_name(target);
            if (!file_ops->move_folder(target, aside)) {
                qCritical("file_copier: Failed to put the directory '%s' aside before moving the "
                          "%s data",
                    qUtf8Printable(target), qUtf8Printable(display_name));
                aside.clear();
                out_of_the_way = false;
            }
        }
        if (!out_of_the_way)
            qWarning("Target path still/already exists before trying to move %s data",
                qUtf8Printable(display_name));
        if (out_of_the_way && file_ops->move_folder(source, target)) {
            for (const QString& old : stranded + QStringList { aside }) {
                if (!old.isEmpty() && !file_ops->remove_folder(old, workspace_dir))
                    qWarning("file_copier: the replaced %s data could not be removed from '%s'",
                        qUtf8Printable(display_name), qUtf8Printable(old));
            }
            return true;
        }
        if (!aside.isEmpty() && !file_ops->move_folder(aside, target)) {
            qCritical("file_copier: the earlier %s data could not be put back into '%s'; it is "
                      "kept in '%s'",
                qUtf8Printable(display_name), qUtf8Printable(target), qUtf8Printable(aside));
            stranded << aside;
        }
        qWarning("Failed to move %s data from '%s' to '%s'", qUtf8Printable(display_name),
            qUtf8Printable(source), qUtf8Printable(target));
        const QMessageBox::StandardButton answer
            = ov::message_box::question(parent, tr("Moving %1 data failed").arg(display_name),
                tr("The %1 data could not be moved from\n%2\nto\n%3\n\nCheck if the folder is "
                   "currently opened in a file manager window or is in use by another application.")
                    .arg(display_name, source, target),
                QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry);
        if (answer != QMessageBox::Retry)
            return false;
    }
}

bool file_copier::move_files(path_type source_type, path_type target_type, bool with_brush_files)
{
    ensure_folder_for_type_exists(source_type);
    ensure_folder_for_type_exists(target_type);
    const QString source = get_path(source_type);
    const QString target = get_path(target_type);
    if (source.isEmpty())
        return false;

    QSettings settings;
    const int method = settings_keys::postprocessing_method.value(settings).toInt();
    const bool paired = target_type == path_type::originals && method != 1 && method != 3;

    const QFileInfoList files = list_files(source, false);
    QFileInfoList images = filter_by_brush_suffix(files, 0);
    QFileInfoList brushes = filter_by_brush_suffix(files, 1);
    sort_natural(images);
    for (const QFileInfo& image : images)
        std::cout << "Image file " << local(image.fileName()) << std::endl;
    sort_natural(brushes);
    for (const QFileInfo& brush : brushes)
        std::cout << "Brush file " << local(brush.fileName()) << std::endl;
    if (target.isEmpty())
        return !images.isEmpty() || (with_brush_files && !brushes.isEmpty());

    bool failed = false;
    const auto move_one = [&](const QFileInfo& file, int index) {
        const QString to
            = target + QLatin1Char('/') + vql_file_name(index, paired, file.completeSuffix());
        std::cout << "Trying to move " << local(file.absoluteFilePath()) << " to " << local(to)
                  << " " << std::flush;
        // An earlier file of the name is replaced in one step, never deleted first: a move that
        // fails keeps both.
        const bool moved = file_ops->replace_file(file.absoluteFilePath(), to);
        std::cout << (moved ? "ok!" : "failed!") << std::endl;
        failed = failed || !moved;
        return moved;
    };
    for (int i = 0; i < images.size(); ++i) {
        // Only a picture that arrived gets the shot's metadata; the file of that name from an
        // earlier finalisation is not this shot's.
        if (move_one(images[i], i))
            moved_pictures << target + QLatin1Char('/')
                    + vql_file_name(i, paired, images[i].completeSuffix());
    }
    if (with_brush_files) {
        for (int k = 0; k < brushes.size(); ++k)
            move_one(brushes[k], method == 2 ? 2 * k + 1 : k);
    }
    return failed;
}

bool file_copier::cleanup()
{
    QSettings settings;
    const bool unsafe = settings_keys::do_unsafe_cleanup.value(settings).toBool();
    const application_config& config = *application_config::instance();

    struct folder {
        path_type type;
        const char* prefix;
    };
    std::vector<folder> folders { { path_type::temp_camera, "360_" },
        { path_type::temp_extracted, "" } };
    if (config.enable_detail_shot) {
        folders.push_back({ path_type::temp_details, "detail_" });
        folders.push_back({ path_type::temp_extracted_details, "" });
    }
    if (config.enable_interior_mode)
        folders.push_back({ path_type::temp_interior_360, "interior_" });
    if (config.enable_video_support)
        folders.push_back({ path_type::temp_videos, "" });

    bool clean = true;
    for (const folder& entry : folders) {
        const QString path = get_path(entry.type);
        if (unsafe)
            clean = cleanup_unsafe(path) && clean;
        else
            clean = cleanup_safe(path, QString::fromLatin1(entry.prefix)) && clean;
    }
    // The tiles and the web-spin export are made again from the pictures; they are never kept.
    if (config.enable_interior_mode)
        clean = cleanup_unsafe(get_path(path_type::temp_interior_360_tiles)) && clean;
    clean = cleanup_unsafe(get_path(path_type::temp_html_360)) && clean;
    return clean;
}

bool file_copier::cleanup(const QList<path_type>& types)
{
    QSettings settings;
    const bool unsafe = settings_keys::do_unsafe_cleanup.value(settings).toBool();
    bool clean = true;
    for (const path_type type : types) {
        if (unsafe)
            clean = cleanup_unsafe(get_path(type)) && clean;
        else
            clean = cleanup_safe(get_path(type), QString()) && clean;
    }
    return clean;
}

bool file_copier::cleanup_safe(const QString& folder, const QString& prefix)
{
    if (folder.isEmpty())
        return true;
    ensure_folder_for_type_exists(path_type::cleanup);
    const QString keep = get_path(path_type::cleanup);

    QStringList names;
    for (const folder_entry& file : file_ops->list_folder(folder, false))
        names << file.name;
    sort_by_name(names);
    for (const QString& name : names) {
        const QString from = folder + QLatin1Char('/') + name;
        // A file that cannot be kept is not deleted either: it stays, and the cleanup says so.
        if (keep.isEmpty()
            || move_to_free_name(from, keep + QLatin1Char('/') + prefix + name).isEmpty())
            qWarning("file_copier: '%s' could not be moved into the folder '%s'; it stays where "
                     "it is",
                qUtf8Printable(from), qUtf8Printable(keep));
    }
    return file_ops->list_folder(folder, false).empty();
}

QString file_copier::move_to_free_name(const QString& from, const QString& to)
{
    // The cameras number their pictures from capt0000001 again at every shot, so "Cleanup"
    // sees the same names over and over: a file kept there is never replaced, the newcomer takes
    // the next free name as the tether download does ("name_1.jpg", "name_2.jpg", ...).
    constexpr int max_attempts = 100000;
    for (int attempt = 0; attempt <= max_attempts; ++attempt) {
        const QString candidate = attempt == 0 ? to : numbered_name(to, attempt);
        const QFileInfo info(candidate);
        if (info.exists() || info.isSymLink())
            continue;
        if (file_ops->move_file(from, candidate))
            return candidate;
        // Another writer took the name in between: the next one; any other failure ends it.
        const QFileInfo after(candidate);
        if (!after.exists() && !after.isSymLink())
            return QString();
    }
    return QString();
}

QString file_copier::numbered_name(const QString& path, int n)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString number = QLatin1Char('_') + QString::number(n);
    if (dot <= slash + 1)
        return path + number;
    return path.left(dot) + number + path.mid(dot);
}

bool file_copier::cleanup_unsafe(const QString& folder)
{
    if (!workspace_usable() || !file_ops->remove_folder(folder, workspace_dir))
        return false;
    if (!QDir().mkpath(folder)) {
        qWarning("file_copier: could not create the folder '%s'", qUtf8Printable(folder));
        return false;
    }
    return file_ops->count_files(folder, true) == 0;
}
