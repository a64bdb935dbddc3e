// Finalisation of a shot into the project folders, and the cleanup of the temporary folders.

#include "pipeline/workspace/file_copier.h"

#include "pipeline/workspace/file_operations.h"
#include "pipeline/workspace/finalisation_journal.h"
#include "pipeline/workspace/workspace_scanner.h"

#include "config/application_config.h"
#include "ov/core/numbered_name.h"
#include "config/settings_keys.h"
#include "ov/widgets/message_box.h"

#include <QtCore/QCollator>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>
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

    // An end of a shot that was cut short (a crash, a full disk, a folder it could not write)
    // is completed first, to the names it planned; a later run for the same product goes on
    // numbering after them instead of starting at 1 again over this shot's pictures.
    journal = std::make_shared<finalisation_journal>();
    std::optional<finalisation_journal> earlier = finalisation_journal::load(workspace_dir);
    moved_pictures.clear();
    if (earlier) {
        // Interrupted: the moves did not all happen, or the run ended before it said so. A
        // journal whose moves were all done belongs to a shot that is over as far as its files
        // go; this is a new shot, and a new shot of the same product replaces the last one's
        // pictures as before.
        const bool interrupted
            = earlier->at == finalisation_journal::stage::moving || pending_moves(*earlier) > 0;
        if (interrupted)
            complete_journal(*earlier, parent);
        if (interrupted && earlier->project == project_name && earlier->product_id == product_id
            && earlier->label == label_name)
            journal->moves = earlier->moves;
    }
    journal->project = project_name;
    journal->product_id = product_id;
    journal->label = label_name;
    journal->shot_name = get_current_shot_name();
    journal->tags = exif_tags();
    journal->at = finalisation_journal::stage::moving;
    moves_done = 0;

    const auto done = [this](bool result) {
        journal.reset();
        moved_pictures.clear();
        return result;
    };
    if (!move_folder(path_type::temp_html_360, path_type::html_360, "360Korvelle", parent))
        return done(false);
    if (!move_folder(path_type::temp_interior_360_tiles, path_type::interior_360_tiles,
            QT_TR_NOOP("360° Interior tiles"), parent))
        return done(false);

    const application_config& config = *application_config::instance();
    if (config.enable_video_support && move_files(path_type::temp_videos, path_type::videos, false))
        return done(false);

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
    const QStringList without_metadata = write_exif_info_all(pictures, parent);
    finalisation_journal::step(QStringLiteral("metadata"));
    if (!journal->moves.empty()) {
        journal->at = finalisation_journal::stage::moved;
        journal->save(workspace_dir);
    }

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
    tell_missing_metadata(without_metadata, parent);
    return done(true);
}

int file_copier::pending_moves(const finalisation_journal& plan)
{
    int pending = 0;
    for (const finalisation_journal::move& planned : plan.moves)
        pending += exists_or_dangles(planned.from) ? 1 : 0;
    return pending;
}

QStringList file_copier::complete_journal(finalisation_journal& plan, QWidget* parent)
{
    // Moves cut short are made again to the name planned for them. A picture at that name is
    // then either this move's own earlier copy or a picture of an earlier shot, never one this
    // shot already finalised: each name is planned once per shot.
    QStringList completed;
    QStringList still_pending;
    for (const finalisation_journal::move& planned : plan.moves) {
        if (!exists_or_dangles(planned.from))
            continue;
        std::cout << "Trying to move " << local(planned.from) << " to " << local(planned.to) << " "
                  << std::flush;
        QDir().mkpath(QFileInfo(planned.to).absolutePath());
        const bool moved = file_ops->replace_file(planned.from, planned.to);
        std::cout << (moved ? "ok!" : "failed!") << std::endl;
        if (moved && planned.picture)
            completed << planned.to;
        if (!moved)
            still_pending << planned.from;
    }
    // The metadata of a run that ended before it was written goes into every picture that
    // arrived; written twice it is the same.
    QStringList needing_metadata = completed;
    if (plan.at == finalisation_journal::stage::moving) {
        needing_metadata.clear();
        for (const finalisation_journal::move& planned : plan.moves) {
            if (planned.picture && !exists_or_dangles(planned.from)
                && QFileInfo::exists(planned.to))
                needing_metadata << planned.to;
        }
    }
    QStringList without_metadata;
    if (!needing_metadata.isEmpty()) {
        // The tags are the interrupted shot's, not those of the names now in the panel.
        resumed_tags = plan.tags;
        without_metadata = write_exif_info_all(needing_metadata, parent);
        resumed_tags.reset();
    }
    if (!completed.isEmpty() || plan.at == finalisation_journal::stage::moving) {
        // Pictures that arrived only now were not in the uploads queued before: the end of the
        // shot goes on from the queueing again.
        plan.at = finalisation_journal::stage::moved;
        plan.save(workspace_dir);
    }
    qInfo("file_copier: the interrupted finalisation of %s/%s was completed: %d files moved now, "
          "%d still in the temporary folders",
        qUtf8Printable(plan.project), qUtf8Printable(plan.product_id), int(completed.size()),
        int(still_pending.size()));
    tell_missing_metadata(without_metadata, parent);
    return completed;
}

void file_copier::tell_missing_metadata(const QStringList& pictures, QWidget* parent)
{
    if (pictures.isEmpty())
        return;
    constexpr int listed = 20;
    QStringList names;
    for (const QString& path : pictures.mid(0, listed))
        names << QFileInfo(path).fileName();
    if (pictures.size() > listed)
        names << tr("... and %n more", nullptr, int(pictures.size() - listed));
    ov::message_box::warning(parent, tr("Metadata missing"),
        tr("The shot's metadata (user comment and copyright) could not be written into %n "
           "picture(s); they were finalised without it. Is the disk full?\n\n%1",
            nullptr, int(pictures.size()))
            .arg(names.join(QLatin1Char('\n'))),
        QMessageBox::Ok, QMessageBox::Ok);
}

bool file_copier::move_folder(
    path_type source_type, path_type target_type, const char* display_name, QWidget* parent)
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
                    qUtf8Printable(target), display_name);
                aside.clear();
                out_of_the_way = false;
            }
        }
        if (!out_of_the_way)
            qWarning(
                "Target path still/already exists before trying to move %s data", display_name);
        if (out_of_the_way && file_ops->move_folder(source, target)) {
            for (const QString& old : stranded + QStringList { aside }) {
                if (!old.isEmpty() && !file_ops->remove_folder(old, workspace_dir))
                    qWarning("file_copier: the replaced %s data could not be removed from '%s'",
                        display_name, qUtf8Printable(old));
            }
            return true;
        }
        if (!aside.isEmpty() && !file_ops->move_folder(aside, target)) {
            qCritical("file_copier: the earlier %s data could not be put back into '%s'; it is "
                      "kept in '%s'",
                display_name, qUtf8Printable(target), qUtf8Printable(aside));
            stranded << aside;
        }
        qWarning("Failed to move %s data from '%s' to '%s'", display_name, qUtf8Printable(source),
            qUtf8Printable(target));
        const QString shown_name = tr(display_name);
        const QMessageBox::StandardButton answer
            = ov::message_box::question(parent, tr("Moving %1 data failed").arg(shown_name),
                tr("The %1 data could not be moved from\n%2\nto\n%3\n\nCheck if the folder is "
                   "currently opened in a file manager window or is in use by another application.")
                    .arg(shown_name, source, target),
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

    // Pictures an earlier, interrupted run of this shot already planned are not planned again;
    // the numbers go on after that run's.
    QSet<QString> planned_sources;
    for (const finalisation_journal::move& planned : journal->moves)
        planned_sources.insert(planned.from);
    const int picture_offset = journal->pictures_into(target);
    const int other_offset = journal->others_into(target);
    const std::size_t first = journal->moves.size();
    int index = picture_offset;
    for (const QFileInfo& image : images) {
        if (planned_sources.contains(image.absoluteFilePath()))
            continue;
        journal->moves.push_back({ image.absoluteFilePath(),
            target + QLatin1Char('/') + vql_file_name(index++, paired, image.completeSuffix()),
            true });
    }
    if (with_brush_files) {
        int k = other_offset;
        for (const QFileInfo& brush : brushes) {
            if (planned_sources.contains(brush.absoluteFilePath()))
                continue;
            const int brush_index = method == 2 ? 2 * k + 1 : k;
            ++k;
            journal->moves.push_back({ brush.absoluteFilePath(),
                target + QLatin1Char('/')
                    + vql_file_name(brush_index, paired, brush.completeSuffix()),
                false });
        }
    }
    if (journal->moves.size() == first)
        return false;
    // The plan is on the disk before the first picture moves. Without it (a workspace that
    // cannot take even this small file) the pictures still move; only the resumption is lost.
    if (!journal->save(workspace_dir))
        qWarning("file_copier: the finalisation goes on without its journal");
    finalisation_journal::step(QStringLiteral("planned"));

    bool failed = false;
    for (std::size_t m = first; m < journal->moves.size(); ++m) {
        const finalisation_journal::move& planned = journal->moves[m];
        std::cout << "Trying to move " << local(planned.from) << " to " << local(planned.to) << " "
                  << std::flush;
        // An earlier file of the name is replaced in one step, never deleted first: a move that
        // fails keeps both.
        const bool moved = file_ops->replace_file(planned.from, planned.to);
        std::cout << (moved ? "ok!" : "failed!") << std::endl;
        failed = failed || !moved;
        // Only a picture that arrived gets the shot's metadata; the file of that name from an
        // earlier finalisation is not this shot's.
        if (moved && planned.picture)
            moved_pictures << planned.to;
        finalisation_journal::step(QStringLiteral("moved %1").arg(++moves_done));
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
        const QString candidate = attempt == 0 ? to : ov::numbered_name(to, attempt);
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
