// Finalisation of a shot into the project folders, and the cleanup of the temporary folders.

#include "pipeline/workspace/file_copier.h"

#include "pipeline/workspace/file_operations.h"
#include "pipeline/workspace/finalisation_journal.h"
#include "pipeline/workspace/workspace_scanner.h"

#include "config/application_config.h"
#include "ov/core/exiftool_leftover.h"
#include "ov/core/numbered_name.h"
#include "config/settings_keys.h"
#include "ov/widgets/message_box.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QCollator>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>
#include <QtCore/QSettings>

#include <algorithm>
#include <iostream>
#include <tuple>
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

// The symbolic links in `folder`, dangling ones included (with `recursive` also those in its
// subfolders, never through a link); hidden names are left out, as in every listing of the
// workspace.
QStringList links_in(const QString& folder, bool recursive)
{
    QStringList found;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink())
            found << entry.absoluteFilePath();
        else if (recursive && entry.isDir())
            found += links_in(entry.absoluteFilePath(), true);
    }
    return found;
}

// What completing a journal may change of it: its stage, and of each move where it went, whether
// its picture still lacks the metadata and whether a package took it.
struct marks {
    finalisation_journal::stage at;
    std::vector<std::tuple<QString, bool, bool>> moves;
    bool operator!=(const marks& other) const { return at != other.at || moves != other.moves; }
};

marks marks_of(const finalisation_journal& plan)
{
    marks found { plan.at, {} };
    found.moves.reserve(plan.moves.size());
    for (const finalisation_journal::move& planned : plan.moves)
        found.moves.emplace_back(planned.to, planned.needs_metadata, planned.uploaded);
    return found;
}

// "link -> where it leads", as the operator and the log read it.
QString link_line(const QString& link)
{
    return QStringLiteral("%1 -> %2")
        .arg(QDir::toNativeSeparators(link),
            QDir::toNativeSeparators(QFileInfo(link).symLinkTarget()));
}

} // namespace

QString file_copier::vql_file_name(int index, bool paired, const QString& suffix) const
{
    const int digits = QString::number(std::max(get_camera_count_target(), 10)).size();
    const int number = paired ? index / 2 + 1 : index + 1;
    QString name = project_name + QLatin1Char('-') + product_id;
    if (!label_name.isEmpty())
        name += QLatin1Char('_') + label_name;
    name += QLatin1Char('_') + QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0'));
    if (paired)
        name += index % 2 == 0 ? QStringLiteral("_B") : QStringLiteral("_M");
    return name + QLatin1Char('.') + suffix;
}

path_type file_copier::target_of(path_type temporary)
{
    switch (temporary) {
    case path_type::temp_camera:
        return path_type::originals;
    case path_type::temp_details:
        return path_type::details;
    case path_type::temp_interior_360:
        return path_type::interior_360_original;
    case path_type::temp_extracted:
        return path_type::extracted;
    case path_type::temp_extracted_details:
        return path_type::extracted_details;
    case path_type::temp_html_360:
        return path_type::html_360;
    case path_type::temp_interior_360_tiles:
        return path_type::interior_360_tiles;
    case path_type::temp_videos:
        return path_type::videos;
    default:
        return temporary;
    }
}

bool file_copier::arrived(const finalisation_journal::move& planned)
{
    const file_identity now = file_operations::identify(planned.to, planned.folder);
    if (planned.folder)
        return now.valid() && now == planned.source;
    // The moved file itself, or it with the shot's metadata written in (a new file to the file
    // system); never the earlier file the move was to replace.
    return now.valid() && (!planned.replaced.valid() || now != planned.replaced);
}

std::vector<file_copier::file_folders> file_copier::finalised_file_folders() const
{
    // In the order the files move: videos first, then the regular shot, its details and the
    // interior.
    std::vector<file_folders> folders;
    const application_config& config = *application_config::instance();
    if (config.enable_video_support)
        folders.push_back({ path_type::temp_videos, false });
    if (!config.details_only) {
        folders.push_back({ path_type::temp_camera, true });
        QSettings settings;
        if (settings_keys::removes_background(
                settings_keys::postprocessing_method.value(settings).toInt()))
            folders.push_back({ path_type::temp_extracted, false });
    }
    if (config.enable_detail_shot) {
        folders.push_back({ path_type::temp_details, true });
        folders.push_back({ path_type::temp_extracted_details, false });
    }
    if (config.enable_interior_mode)
        folders.push_back({ path_type::temp_interior_360, false });
    return folders;
}

finalisation_journal file_copier::plan_finalisation(
    const std::vector<finalisation_journal::move>& carried, links_found& links,
    const filed_scope& scope) const
{
    finalisation_journal plan;
    plan.project = project_name;
    plan.product_id = product_id;
    plan.label = label_name;
    plan.shot_name = get_current_shot_name();
    plan.tags = exif_tags();
    plan.at = finalisation_journal::stage::moving;
    plan.moves = carried;

    if (scope.web_spin)
        plan_folder(plan, path_type::temp_html_360, path_type::html_360, links);
    else
        std::cout << "Filed without its web spin: the web-spin export is left in place"
                  << std::endl;
    plan_folder(plan, path_type::temp_interior_360_tiles, path_type::interior_360_tiles, links);
    for (const file_folders& folders : finalised_file_folders())
        plan_files(plan, folders.source, target_of(folders.source), folders.with_brush_files, links,
            scope);
    return plan;
}

void file_copier::plan_folder(finalisation_journal& plan, path_type source_type,
    path_type target_type, links_found& links) const
{
    const QString source = get_path(source_type);
    const QString target = get_path(target_type);
    if (source.isEmpty() || target.isEmpty())
        return;
    // What lies behind a folder that is a link is somewhere else, not the shot's export.
    if (QFileInfo(source).isSymLink()) {
        links.folders.insert(target, source);
        return;
    }
    // A folder of nothing but links (or ExifTool's leftovers) holds no export: it would replace
    // the product's earlier one.
    const QStringList inside = links_in(source, true);
    if (shot_files(source_type).isEmpty()) {
        links.left += inside;
        return;
    }
    finalisation_journal::move planned;
    planned.from = source;
    planned.to = target;
    planned.folder = true;
    planned.source = file_operations::identify(source, true);
    planned.replaced = file_operations::identify(target, true);
    if (!planned.source.valid())
        return;
    plan.moves.push_back(planned);
    // They go with their folder, which moves whole; the upload packages leave every link out.
    for (const QString& link : inside)
        links.carried[target] << target + QLatin1Char('/') + QDir(source).relativeFilePath(link);
}

void file_copier::plan_files(finalisation_journal& plan, path_type source_type,
    path_type target_type, bool with_brush_files, links_found& links,
    const filed_scope& scope) const
{
    const QString source = get_path(source_type);
    const QString target = get_path(target_type);
    if (source.isEmpty() || target.isEmpty())
        return;

    QSettings settings;
    const int method = settings_keys::postprocessing_method.value(settings).toInt();
    const bool paired
        = target_type == path_type::originals && settings_keys::pictures_per_position(method) == 2;

    // Only the shot's own files are finalised: a link leads to a file elsewhere (finalising
    // it would move or tag that file, outside the workspace), or to none at all, and stays as a
    // leftover for the operator; a temporary file ExifTool left behind is no picture.
    const QFileInfoList files = shot_files(source_type);
    links.left += links_in(source, false);
    QFileInfoList images = filter_by_brush_suffix(files, 0);
    QFileInfoList brushes = filter_by_brush_suffix(files, 1);
    sort_natural(images);
    for (const QFileInfo& image : images)
        std::cout << "Image file " << local(image.fileName()) << std::endl;
    sort_natural(brushes);
    for (const QFileInfo& brush : brushes)
        std::cout << "Brush file " << local(brush.fileName()) << std::endl;

    // The numbers go on after those an interrupted run of this shot already gave.
    const auto add = [&](const QFileInfo& file, int index, bool picture) {
        finalisation_journal::move planned;
        planned.from = file.absoluteFilePath();
        planned.to
            = target + QLatin1Char('/') + vql_file_name(index, paired, file.completeSuffix());
        planned.picture = picture;
        planned.source = file_operations::identify(planned.from);
        planned.replaced = file_operations::identify(planned.to);
        planned.needs_metadata = picture && !plan.tags.empty();
        // A file that went while the folder was listed is not this shot's to move.
        if (planned.source.valid())
            plan.moves.push_back(planned);
    };
    int index = plan.pictures_into(target);
    // The background-removal results go to the position of the picture each belongs to: one
    // missing in the middle leaves its position free instead of moving the later ones up, and a
    // file that is no whole result of a picture of the shot (one there before the shot, a copy
    // of a camera picture) is no position of it, whether the results are matched by name or by
    // order.
    // The detail pictures' results the same way, in their own folders.
    const int detail_method = settings_keys::postprocessing_method_detail.value(settings).toInt();
    const bool regular_results
        = source_type == path_type::temp_extracted && settings_keys::removes_background(method);
    const bool detail_results = source_type == path_type::temp_extracted_details
        && settings_keys::removes_background(detail_method);
    if (regular_results || detail_results) {
        const tool_result_account::snapshot results = regular_results
            ? background_removal_results(settings_keys::pictures_per_position(method))
            : background_removal_results(
                settings_keys::pictures_per_position(detail_method), folder_set::details);
        for (const QFileInfo& image : images) {
            const QString path = image.absoluteFilePath();
            int position = results.position_of(path);
            if (position < 0 && results.beyond.contains(path))
                position = int(results.groups.size() + results.beyond.indexOf(path));
            if (position < 0) {
                std::cout << "Not a result of the shot, left in place: " << local(image.fileName())
                          << std::endl;
                continue;
            }
            // Made of a picture that came after the press: no result of the shot.
            if (regular_results && position < int(results.groups.size())
                && std::any_of(results.groups.at(position).pictures.begin(),
                    results.groups.at(position).pictures.end(), [&](const QString& picture) {
                        return scope.came_after(QFileInfo(picture).fileName());
                    })) {
                std::cout << "Made of a picture that came after the shot was filed, left in "
                             "place: "
                          << local(image.fileName()) << std::endl;
                continue;
            }
            add(image, index + position, true);
        }
        images.clear();
    }
    for (const QFileInfo& image : images) {
        // A picture the shot is filed without keeps its position empty, as its missing result
        // does.
        if (source_type == path_type::temp_camera && scope.came_after(image.fileName())) {
            std::cout << "Came after the shot was filed, left in place: " << local(image.fileName())
                      << std::endl;
            continue;
        }
        if (source_type == path_type::temp_camera
            && scope.left_out.contains(image.absoluteFilePath())) {
            std::cout << "Left out of the shot, left in place: " << local(image.fileName())
                      << std::endl;
            ++index;
            continue;
        }
        add(image, index++, true);
    }
    if (with_brush_files) {
        int k = plan.others_into(target);
        for (const QFileInfo& brush : brushes) {
            add(brush, method == 2 ? 2 * k + 1 : k, false);
            ++k;
        }
    }
}

bool file_copier::finalize(QWidget* parent, bool* planned_any, const filed_scope& scope)
{
    // What the folders held before is no look at them after: see drop_results_look.
    const auto look_anew = qScopeGuard([this] { drop_results_look(); });
    drop_results_look();
    if (planned_any)
        *planned_any = false;
    const QString problem = name_problem();
    if (!workspace_usable() || !problem.isEmpty()) {
        qWarning("file_copier: the shot cannot be finalised: %s",
            problem.isEmpty() ? "no usable workspace folder is set" : qUtf8Printable(problem));
        return false;
    }
    ensure_temp_folders_exist();
    strays_set_aside_.clear();

    // An end of a shot that was cut short (a crash, a full disk, a folder it could not write) is
    // completed first, to the names it planned. Nothing new is planned beside a plan that cannot
    // be completed: its pictures would go to another product or be numbered over.
    std::vector<finalisation_journal::move> carried;
    finalisation_journal::damage damage;
    std::optional<finalisation_journal> earlier = load_journal(&damage);
    if (!damage.problem.isEmpty()) {
        bool clean = true;
        const int pictures = set_aside_leftovers(&clean);
        ov::message_box::warning(parent, tr("Finalisation journal damaged"),
            describe_damaged_journal(damage, pictures, clean), QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    QString carried_uploads;
    QStringList carried_kinds;
    if (earlier) {
        // Interrupted: the moves did not all happen, or the run ended before it said so. A
        // journal whose moves were all done belongs to a shot that is over as far as its files
        // go; this is a new shot, and a new shot of the same product replaces the last one's
        // pictures as before. (What such a shot still lacks, metadata or uploads, the window's
        // completion of it has just tried.)
        const bool interrupted
            = earlier->at == finalisation_journal::stage::moving || pending_moves(*earlier) > 0;
        if (interrupted) {
            const journal_completion completion = complete_journal(*earlier, parent);
            tell_missing_metadata(completion.without_metadata, completion.causes, parent);
            if (completion.pending > 0) {
                ov::message_box::warning(parent, tr("Can't finalize shot"),
                    describe_blocked_journal(*earlier, completion), QMessageBox::Ok,
                    QMessageBox::Ok);
                return false;
            }
        }
        const bool same_shot = interrupted && earlier->project == project_name
            && earlier->product_id == product_id && earlier->label == label_name;
        // Only its journal knows which of the earlier shot's pictures still lack their metadata,
        // and a new plan replaces it: the operator decides.
        const int untagged = earlier->pictures_without_metadata();
        if (untagged > 0 && !same_shot) {
            if (ov::message_box::question(parent, tr("Metadata still missing"),
                    tr("%n picture(s) of the finalised shot %1 / %2 still lack the shot's metadata "
                       "(user comment and copyright): it could not be written into them yet. If "
                       "you finalize now, it is not tried again.\n\nFinalize anyway?",
                        nullptr, untagged)
                        .arg(earlier->project, earlier->product_id),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                != QMessageBox::Yes)
                return false;
            qWarning("file_copier: %d pictures of the shot %s/%s keep no metadata: a new "
                     "finalisation was started",
                untagged, qUtf8Printable(earlier->project), qUtf8Printable(earlier->product_id));
        }
        // The same shot goes on after the names its interrupted run gave, with the uploads it
        // queued; another shot's plan is complete as far as its files go.
        if (same_shot) {
            carried = earlier->moves;
            carried_uploads = earlier->uploads;
            carried_kinds = earlier->queued;
        } else if (earlier->at < finalisation_journal::stage::recorded) {
            qWarning("file_copier: the end of the shot %s/%s was left before its uploads and its "
                     "record; its files are all in place",
                qUtf8Printable(earlier->project), qUtf8Printable(earlier->product_id));
        }
    }

    // Pictures that went to another place than the workspace's own folders would leave the
    // shot: a project or result folder that is a link is not finalised into.
    for (const path_type type : finalised_target_types()) {
        const QString link = file_operations::link_on_the_way(get_path(type), workspace_dir);
        if (link.isEmpty())
            continue;
        qWarning("file_copier: '%s' is a link to '%s'; nothing is finalised into it",
            qUtf8Printable(link), qUtf8Printable(QFileInfo(link).symLinkTarget()));
        ov::message_box::warning(parent, tr("Finalisation not started"),
            tr("The folder\n%1\nis a link to\n%2\n\nThe shot's pictures are not moved to "
               "another place than the workspace. Please make it a folder of its own, then "
               "finalize again.")
                .arg(QDir::toNativeSeparators(link),
                    QDir::toNativeSeparators(QFileInfo(link).symLinkTarget())),
            QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }

    keep_exiftool_leftovers();
    links_found links;
    finalisation_journal plan = plan_finalisation(carried, links, scope);
    plan.uploads = carried_uploads;
    plan.queued = carried_kinds;
    const std::size_t first = carried.size();
    if (plan.moves.size() == first) {
        // The interrupted run of this shot, completed above, is still followed by its journal.
        if (planned_any)
            *planned_any = first > 0;
        if (first == 0)
            qInfo("file_copier: nothing of the shot %s/%s is left to finalise",
                qUtf8Printable(project_name), qUtf8Printable(product_id));
        tell_links_left(links, parent);
        return true;
    }
    if (planned_any)
        *planned_any = true;
    // No move without the plan on the disk: a finalisation that a kill cut short could not be
    // completed, and a second one would number its pictures over the first one's.
    QString error;
    if (!save_journal(plan, &error, parent)) {
        ov::message_box::warning(parent, tr("Finalisation not started"),
            tr("The plan of the finalisation could not be written to\n%1\n(%2).\n\nNo picture "
               "was moved. Please make room on the workspace's disk or make the workspace "
               "writable, then finalize again.")
                .arg(QDir::toNativeSeparators(finalisation_journal::path_in(workspace_dir)), error),
            QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    // Written whole, with what the completion of an earlier run did: nothing of it lags behind.
    take_journal_not_saved(nullptr);
    finalisation_journal::step(QStringLiteral("planned"));
    moves_done = 0;
    const auto abandon = [this] {
        // Given up before its pictures: the shot stays open and is planned again.
        remove_journal();
        return false;
    };

    int folders_done = 0;
    std::size_t files_first = plan.moves.size();
    for (std::size_t m = first; m < plan.moves.size(); ++m) {
        const finalisation_journal::move& planned = plan.moves[m];
        if (!planned.folder) {
            files_first = std::min(files_first, m);
            continue;
        }
        const char* display = folder_display_name(planned.to);
        for (;;) {
            bool placed = false;
            wait_for_worker(tr("Moving the shot's pictures into the project folders..."), 1, parent,
                [&](std::atomic<int>& done) {
                    placed = place_folder(planned.from, planned.to, display);
                    ++done;
                });
            if (placed)
                break;
            const QString shown_name = tr(display);
            const QMessageBox::StandardButton answer
                = ov::message_box::question(parent, tr("Moving %1 data failed").arg(shown_name),
                    tr("The %1 data could not be moved from\n%2\nto\n%3\n\nCheck if the folder is "
                       "currently opened in a file manager window or is in use by another "
                       "application.")
                        .arg(shown_name, planned.from, planned.to),
                    QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry);
            if (answer != QMessageBox::Retry)
                return abandon();
        }
        finalisation_journal::step(QStringLiteral("moved folder %1").arg(++folders_done));
    }

    // The project folders of the kinds this profile finalises are there afterwards, also those
    // that get no file this time.
    for (const file_folders& folders : finalised_file_folders())
        ensure_folder_for_type_exists(target_of(folders.source));

    // Videos first: one that cannot be moved stops the finalisation before any picture moves.
    const QString videos = get_path(path_type::videos);
    std::size_t videos_end = files_first;
    while (videos_end < plan.moves.size() && !plan.moves[videos_end].folder
        && folder_of_file(plan.moves[videos_end].to) == videos)
        ++videos_end;
    const std::vector<QString> placed_videos = run_moves(plan, files_first, videos_end, parent);
    if (std::any_of(placed_videos.begin(), placed_videos.end(),
            [](const QString& where) { return where.isEmpty(); }))
        return abandon();
    const std::vector<QString> placed_files
        = run_moves(plan, videos_end, plan.moves.size(), parent);

    const application_config& config = *application_config::instance();
    const bool photo_only = config.details_only;
    QList<path_type> failed_into;
    QStringList pictures;
    for (std::size_t m = files_first; m < plan.moves.size(); ++m) {
        finalisation_journal::move& planned = plan.moves[m];
        const QString& where
            = m < videos_end ? placed_videos[m - files_first] : placed_files[m - videos_end];
        if (where.isEmpty()) {
            for (const file_folders& folders : finalised_file_folders()) {
                const path_type type = target_of(folders.source);
                if (folder_of_file(planned.to) == get_path(type) && !failed_into.contains(type))
                    failed_into << type;
            }
            continue;
        }
        planned.to = where;
        // Only a picture that arrived gets the shot's metadata; the file of that name from an
        // earlier finalisation is not this shot's.
        if (planned.picture)
            pictures << planned.to;
    }

    // The metadata goes in once every picture has its place, on a worker thread, so that the
    // window keeps answering through a batch of a whole spin.
    QStringList causes;
    const QStringList without_metadata = write_exif_info_all(pictures, parent, &plan.tags, &causes);
    const QSet<QString> still_without(without_metadata.begin(), without_metadata.end());
    for (std::size_t m = files_first; m < plan.moves.size(); ++m) {
        finalisation_journal::move& planned = plan.moves[m];
        if (planned.needs_metadata && pictures.contains(planned.to))
            planned.needs_metadata = still_without.contains(planned.to);
    }
    finalisation_journal::step(QStringLiteral("metadata"));
    plan.at = finalisation_journal::stage::moved;
    // Should this fail, the plan on the disk still says "moving" and that the pictures lack
    // their metadata: a completion finds it in them and does not write it again. The window
    // tells the operator with the rest of the end of the shot.
    save_journal_on_the_way(plan, parent);
    finalisation_journal::step(QStringLiteral("moved"));

    QStringList failed;
    if (failed_into.contains(path_type::originals))
        failed << tr("Originals");
    if (failed_into.contains(path_type::details))
        failed << (photo_only ? tr("Photos") : tr("Details"));
    if (failed_into.contains(path_type::extracted))
        failed << tr("Extracted from Background");
    if (failed_into.contains(path_type::extracted_details))
        failed << (photo_only ? tr("Extracted from Background") : tr("Extracted Details"));
    if (failed_into.contains(path_type::interior_360_original))
        failed << tr("Interior Originals");
    if (!failed.isEmpty()) {
        ov::message_box::warning(parent, tr("Moving some files failed"),
            tr("Some files (%1) could not be moved.\n\nPlease make sure they are not currently in "
               "use by another application.")
                .arg(failed.join(QStringLiteral(", "))),
            QMessageBox::Yes, QMessageBox::NoButton);
    }
    tell_missing_metadata(without_metadata, causes, parent);
    tell_links_left(links, parent);
    return true;
}

std::vector<path_type> file_copier::finalised_target_types() const
{
    std::vector<path_type> types { path_type::project_root };
    for (const file_folders& folders : finalised_file_folders())
        types.push_back(target_of(folders.source));
    return types;
}

void file_copier::tell_links_left(const links_found& links, QWidget* parent) const
{
    if (links.empty())
        return;
    QStringList parts;
    if (!links.left.isEmpty()) {
        QStringList names;
        for (const QString& path : links.left)
            names << link_line(path);
        qWarning("file_copier: links in the temporary folders were not finalised: %s",
            qUtf8Printable(names.join(QStringLiteral(", "))));
        parts << tr("%n file(s) in the temporary folders are links to files elsewhere, not "
                    "pictures of the shot. They were not finalised and stay where they are:\n%1",
            nullptr, int(links.left.size()))
                     .arg(names.join(QLatin1Char('\n')));
    }
    for (auto it = links.folders.begin(); it != links.folders.end(); ++it) {
        const char* display = folder_display_name(it.key());
        qWarning("file_copier: the folder '%s' is a link to '%s'; the %s data behind it was "
                 "neither finalised nor uploaded",
            qUtf8Printable(it.value()), qUtf8Printable(QFileInfo(it.value()).symLinkTarget()),
            display);
        parts << tr("The folder\n%1\nis a link to\n%2\nThe %3 data behind it was neither "
                    "finalised nor uploaded; the link stays where it is.")
                     .arg(QDir::toNativeSeparators(it.value()),
                         QDir::toNativeSeparators(QFileInfo(it.value()).symLinkTarget()),
                         tr(display));
    }
    for (auto it = links.carried.begin(); it != links.carried.end(); ++it) {
        const char* display = folder_display_name(it.key());
        QStringList names;
        for (const QString& path : it.value())
            names << link_line(path);
        qWarning("file_copier: links in the %s data moved with it into '%s' and are not "
                 "uploaded: %s",
            display, qUtf8Printable(it.key()), qUtf8Printable(names.join(QStringLiteral(", "))));
        parts << tr("%n link(s) in the %1 data lead to files elsewhere: they were moved with the "
                    "data into\n%2\nbut are not uploaded:\n%3",
            nullptr, int(it.value().size()))
                     .arg(tr(display), QDir::toNativeSeparators(it.key()),
                         names.join(QLatin1Char('\n')));
    }
    ov::message_box::warning(parent, tr("Links not finalised"), parts.join(QStringLiteral("\n\n")),
        QMessageBox::Ok, QMessageBox::Ok);
}

void file_copier::keep_exiftool_leftovers()
{
    const QString keep = get_path(path_type::cleanup);
    for (const file_folders& folders : finalised_file_folders()) {
        const QString folder = get_path(folders.source);
        if (folder.isEmpty())
            continue;
        for (const QFileInfo& file : list_files(folder, false)) {
            if (!ov::is_exiftool_leftover(file.fileName()))
                continue;
            // Never deleted: a write cut short in place may have left it the only whole copy.
            const QString kept = keep.isEmpty() || !QDir().mkpath(keep)
                ? QString()
                : move_to_free_name(
                    file.absoluteFilePath(), keep + QLatin1Char('/') + file.fileName());
            if (kept.isEmpty())
                qWarning("file_copier: ExifTool's leftover '%s' could not be moved into '%s'",
                    qUtf8Printable(file.absoluteFilePath()), qUtf8Printable(keep));
            else
                qWarning("file_copier: '%s' was left by a metadata write cut short; it is kept "
                         "as '%s'",
                    qUtf8Printable(file.absoluteFilePath()), qUtf8Printable(kept));
        }
    }
}

QString file_copier::folder_of_file(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

const char* file_copier::folder_display_name(const QString& target) const
{
    if (target == get_path(path_type::interior_360_tiles)
        || QFileInfo(target).fileName() == get_path_name(path_type::interior_360_tiles))
        return QT_TR_NOOP("360° Interior tiles");
    return "360Korvelle";
}

std::vector<QString> file_copier::run_moves(
    const finalisation_journal& plan, std::size_t first, std::size_t last, QWidget* parent)
{
    std::vector<QString> placed(last > first ? last - first : 0);
    if (placed.empty())
        return placed;
    wait_for_worker(tr("Moving the shot's pictures into the project folders..."),
        int(placed.size()), parent, [&](std::atomic<int>& done) {
            for (std::size_t m = first; m < last; ++m) {
                const finalisation_journal::move& planned = plan.moves[m];
                std::cout << "Trying to move " << local(planned.from) << " to " << local(planned.to)
                          << " " << std::flush;
                file_operations::note_error(0);
                placed[m - first] = place_file(planned);
                std::cout << (placed[m - first].isEmpty() ? "failed!" : "ok!") << std::endl;
                if (placed[m - first].isEmpty())
                    qWarning("file_copier: '%s' could not be moved to '%s': %s",
                        qUtf8Printable(planned.from), qUtf8Printable(planned.to),
                        qUtf8Printable(file_operations::last_error()));
                finalisation_journal::step(QStringLiteral("moved %1").arg(++moves_done));
                ++done;
            }
        });
    return placed;
}

QString file_copier::place_file(const finalisation_journal::move& planned)
{
    QDir().mkpath(folder_of_file(planned.to));
    const file_identity there = file_operations::identify(planned.to);
    if (!there.valid())
        return file_ops->move_file(planned.from, planned.to) ? planned.to : QString();
    // The earlier shot's file of the name, as planned, or this move's own copy that a kill left
    // before the source went: replaced in one step, never deleted first.
    if ((planned.replaced.valid() && there == planned.replaced)
        || same_bytes(planned.from, planned.to))
        return file_ops->replace_file(planned.from, planned.to) ? planned.to : QString();
    // Something the plan does not know of (a picture this or another shot finalised since) keeps
    // its place; the picture takes the next free name beside it.
    const QString free = move_to_free_name(planned.from, planned.to);
    if (!free.isEmpty())
        qWarning("file_copier: '%s' holds a file this finalisation did not plan to replace; '%s' "
                 "was finalised as '%s' instead",
            qUtf8Printable(planned.to), qUtf8Printable(planned.from), qUtf8Printable(free));
    return free;
}

bool file_copier::same_bytes(const QString& first, const QString& second)
{
    QFile a(first);
    QFile b(second);
    if (a.size() != b.size() || !a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 block = 1 << 16;
    while (!a.atEnd()) {
        if (a.read(block) != b.read(block))
            return false;
    }
    return b.atEnd();
}

int file_copier::pending_moves(const finalisation_journal& plan) const
{
    int pending = 0;
    for (const finalisation_journal::move& planned : plan.moves)
        pending += still_to_move(planned) ? 1 : 0;
    return pending;
}

bool file_copier::still_to_move(const finalisation_journal::move& planned) const
{
    if (file_operations::identify(planned.from, planned.folder) != planned.source)
        return false;
    return !planned.folder || file_ops->count_files(planned.from, true) > 0;
}

file_copier::journal_completion file_copier::complete_journal(
    finalisation_journal& plan, QWidget* parent)
{
    journal_completion result;
    marks on_disk = marks_of(plan);
    std::vector<std::size_t> pending;
    for (std::size_t m = 0; m < plan.moves.size(); ++m) {
        const finalisation_journal::move& planned = plan.moves[m];
        if (still_to_move(planned))
            pending.push_back(m);
        else if (planned.folder)
            settle_asides(planned.to, folder_display_name(planned.to));
    }

    // A folder that has turned into a link since the plan leads elsewhere: nothing of the shot
    // goes there; its moves wait like those into a folder that cannot be written.
    QMap<QString, QString> reasons;
    for (auto it = pending.begin(); it != pending.end();) {
        const QString folder = folder_of_file(plan.moves[*it].to);
        const QString link = file_operations::link_on_the_way(folder, workspace_dir);
        if (link.isEmpty()) {
            ++it;
            continue;
        }
        reasons[folder] = tr("%1 is a link to %2")
                              .arg(QDir::toNativeSeparators(link),
                                  QDir::toNativeSeparators(QFileInfo(link).symLinkTarget()));
        ++result.pending;
        it = pending.erase(it);
    }

    // The moves cut short are made again, in their planned order, to their planned names.
    std::vector<QString> placed(pending.size());
    if (!pending.empty()) {
        wait_for_worker(tr("Completing the interrupted finalisation..."), int(pending.size()),
            parent, [&](std::atomic<int>& done) {
                for (std::size_t i = 0; i < pending.size(); ++i) {
                    const finalisation_journal::move& planned = plan.moves[pending[i]];
                    std::cout << "Trying to move " << local(planned.from) << " to "
                              << local(planned.to) << " " << std::flush;
                    file_operations::note_error(0);
                    if (planned.folder)
                        placed[i] = place_folder(
                                        planned.from, planned.to, folder_display_name(planned.to))
                            ? planned.to
                            : QString();
                    else
                        placed[i] = place_file(planned);
                    std::cout << (placed[i].isEmpty() ? "failed!" : "ok!") << std::endl;
                    if (placed[i].isEmpty() && !reasons.contains(folder_of_file(planned.to)))
                        reasons[folder_of_file(planned.to)] = file_operations::last_error();
                    ++done;
                }
            });
    }
    for (std::size_t i = 0; i < pending.size(); ++i) {
        finalisation_journal::move& planned = plan.moves[pending[i]];
        if (placed[i].isEmpty()) {
            ++result.pending;
            continue;
        }
        ++result.moved;
        planned.to = placed[i];
        if (planned.picture && !planned.folder) {
            result.moved_pictures << planned.to;
            planned.needs_metadata = !plan.tags.empty();
        }
    }
    for (auto it = reasons.begin(); it != reasons.end(); ++it)
        result.blocked << (it.value().isEmpty()
                ? QDir::toNativeSeparators(it.key())
                : QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(it.key()), it.value()));

    // The metadata that a fault kept from a picture (a kill before it was written, a full disk)
    // goes in now, with the interrupted shot's tags, not those of the names now in the panel.
    const QSet<QString> moved_now(result.moved_pictures.begin(), result.moved_pictures.end());
    QStringList needing;
    QStringList recheck;
    for (finalisation_journal::move& planned : plan.moves) {
        if (planned.folder || !planned.picture || still_to_move(planned))
            continue;
        if (!arrived(planned)) {
            // Gone without arriving: nothing of it to tag.
            ++result.gone;
            planned.needs_metadata = false;
        } else if (planned.needs_metadata) {
            needing << planned.to;
            // One that was in place before may have got it already, and only the journal's
            // save that said so failed (or a kill came first).
            if (!moved_now.contains(planned.to))
                recheck << planned.to;
        }
    }
    // Such a picture is read, not written again: written, it would count as changed, and the
    // kind's package that the queue took with it would be followed by a second one. Tagged in
    // place before any package took it (see below), it was sent with its metadata, if at all.
    const QStringList found = carrying_tags(recheck, plan.tags, parent);
    const QSet<QString> carrying(found.begin(), found.end());
    bool to_queue = false;
    for (finalisation_journal::move& planned : plan.moves) {
        if (!planned.needs_metadata || !carrying.contains(planned.to))
            continue;
        planned.needs_metadata = false;
        needing.removeAll(planned.to);
        to_queue = to_queue || !planned.uploaded;
    }

    // A picture a package took without its metadata is sent again once it has it. The journal
    // says so before the metadata goes in, so that a kill or a failed save after the write never
    // leaves a tagged picture that the journal holds for sent: it would be taken for one sent
    // with its metadata. While the journal cannot say so, the picture waits untagged.
    QStringList sent_untagged;
    for (finalisation_journal::move& planned : plan.moves) {
        if (planned.needs_metadata && planned.uploaded && needing.contains(planned.to)) {
            sent_untagged << planned.to;
            planned.uploaded = false;
        }
    }
    QStringList held_back;
    QString held_back_why;
    if (!sent_untagged.isEmpty()) {
        if (save_journal(plan, &held_back_why, parent)) {
            on_disk = marks_of(plan);
        } else {
            for (finalisation_journal::move& planned : plan.moves) {
                if (sent_untagged.contains(planned.to))
                    planned.uploaded = true;
            }
            for (const QString& path : sent_untagged)
                needing.removeAll(path);
            held_back = sent_untagged;
            sent_untagged.clear();
        }
    }

    result.without_metadata = write_exif_info_all(needing, parent, &plan.tags, &result.causes);
    const QSet<QString> still_without(
        result.without_metadata.begin(), result.without_metadata.end());
    for (finalisation_journal::move& planned : plan.moves) {
        if (!planned.needs_metadata || !needing.contains(planned.to))
            continue;
        planned.needs_metadata = still_without.contains(planned.to);
        if (!planned.needs_metadata) {
            result.tagged << planned.to;
            // Changed since a package took it: the tagged picture is sent again, alone.
            planned.uploaded = false;
        } else if (sent_untagged.contains(planned.to)) {
            // Unchanged: what the package took is what it is.
            planned.uploaded = true;
        }
    }
    if (!held_back.isEmpty()) {
        result.without_metadata += held_back;
        if (!held_back_why.isEmpty() && !result.causes.contains(held_back_why))
            result.causes << held_back_why;
    }

    if (result.moved > 0 || !result.tagged.isEmpty() || to_queue
        || plan.at == finalisation_journal::stage::moving) {
        // Files that arrived or changed only now, and pictures found with their metadata that no
        // package took yet, are not in the uploads queued before: the end of the shot goes on
        // from the queueing again, for the kinds they belong to.
        plan.at = finalisation_journal::stage::moved;
    }
    // A journal that says what the disk holds already is not saved again: no failure of the
    // disk is told for a save that would have changed nothing.
    if (marks_of(plan) != on_disk)
        save_journal_on_the_way(plan, parent);
    qInfo("file_copier: the interrupted finalisation of %s/%s: %d files moved now, %d still in "
          "the temporary folders, %d pictures gone from them without arriving",
        qUtf8Printable(plan.project), qUtf8Printable(plan.product_id), result.moved, result.pending,
        result.gone);
    return result;
}

finalisation_journal::reason file_copier::journal_problem(const finalisation_journal& plan) const
{
    if (!workspace_usable())
        return finalisation_journal::reason_of(
            QT_TRANSLATE_NOOP("finalisation_journal", "no usable workspace folder is set"));
    for (const QString& name : { plan.project, plan.product_id, plan.label }) {
        if (!folder_name_problem(QString(), name).isEmpty()) {
            const char* text = QT_TRANSLATE_NOOP(
                "finalisation_journal", "it names a shot \"%1\" that is no folder name");
            return finalisation_journal::reason_of(text, { name });
        }
    }
    // Every move goes from a temporary folder of this workspace into the project folder of the
    // journal's own shot that belongs to it, a file by its plain name: a journal edited to name
    // other places is not followed.
    const auto plain = [](const QString& path) {
        const QString name = QFileInfo(path).fileName();
        return QDir::cleanPath(path) == path && !name.isEmpty()
            && !name.startsWith(QLatin1Char('.'));
    };
    for (const finalisation_journal::move& planned : plan.moves) {
        bool sound = false;
        for (const path_type type : tmp_types) {
            const bool folder_kind
                = type == path_type::temp_html_360 || type == path_type::temp_interior_360_tiles;
            if (folder_kind != planned.folder)
                continue;
            const QString from_folder = get_path(type);
            const QString to_folder = path_for(target_of(type), plan.project, plan.product_id);
            if (from_folder.isEmpty() || to_folder.isEmpty())
                continue;
            if (planned.folder)
                sound = planned.from == from_folder && planned.to == to_folder;
            else
                sound = plain(planned.from) && plain(planned.to)
                    && folder_of_file(planned.from) == from_folder
                    && folder_of_file(planned.to) == to_folder;
            if (sound)
                break;
        }
        if (!sound) {
            const char* text = QT_TRANSLATE_NOOP(
                "finalisation_journal", "it moves '%1' to '%2', outside the folders of a shot");
            return finalisation_journal::reason_of(text, { planned.from, planned.to });
        }
    }
    return {};
}

std::optional<finalisation_journal> file_copier::load_journal(
    finalisation_journal::damage* found) const
{
    std::optional<finalisation_journal> plan = finalisation_journal::load(workspace_dir, found);
    if (!plan)
        return std::nullopt;
    const finalisation_journal::reason problem = journal_problem(*plan);
    if (problem.empty())
        return plan;
    finalisation_journal::set_aside(workspace_dir, problem, found);
    if (found) {
        found->project = plan->project;
        found->product_id = plan->product_id;
    }
    return std::nullopt;
}

void file_copier::save_journal_on_the_way(const finalisation_journal& plan, QWidget* parent)
{
    QString why;
    if (save_journal(plan, &why, parent) || journal_not_saved)
        return;
    journal_not_saved = true;
    journal_not_saved_cause = why;
}

bool file_copier::take_journal_not_saved(QString* cause)
{
    const bool failed = journal_not_saved;
    if (cause)
        *cause = journal_not_saved_cause;
    journal_not_saved = false;
    journal_not_saved_cause.clear();
    return failed;
}

bool file_copier::save_journal(const finalisation_journal& plan, QString* error, QWidget* parent)
{
    bool saved = false;
    QString why;
    const QString workspace = workspace_dir;
    wait_for_worker(
        tr("Saving the plan of the finalisation..."), 1, parent, [&](std::atomic<int>& done) {
            saved = plan.save(workspace, &why);
            ++done;
        });
    if (error)
        *error = why;
    return saved;
}

void file_copier::remove_journal()
{
    finalisation_journal::remove(workspace_dir);
}

int file_copier::set_aside_leftovers(bool* clean)
{
    const auto look_anew = qScopeGuard([this] { drop_results_look(); });
    drop_results_look();
    int before = 0;
    for (const path_type type : tmp_types)
        before += int(filter_by_brush_suffix(list_files(get_path(type), false), 0).size());
    const bool all = cleanup_folders(false);
    int after = 0;
    for (const path_type type : tmp_types)
        after += int(filter_by_brush_suffix(list_files(get_path(type), false), 0).size());
    if (clean)
        *clean = all;
    return std::max(0, before - after);
}

QStringList file_copier::set_aside_strays(int pictures_per_position)
{
    const auto look_anew = qScopeGuard([this] { drop_results_look(); });
    drop_results_look();
    const QStringList strays = background_removal_results(pictures_per_position).strays;
    QStringList stay;
    for (const QString& from : strays) {
        const QString to = keep_in_cleanup(from);
        if (to.isEmpty()) {
            qWarning("file_copier: '%s' is no result of the shot and could not be moved into the "
                     "folder '%s'; it stays where it is",
                qUtf8Printable(from), qUtf8Printable(get_path(path_type::cleanup)));
            stay << from;
        } else {
            strays_set_aside_ << to;
        }
    }
    return stay;
}

bool file_copier::web_spin_export_whole() const
{
    const QString folder = get_path(path_type::temp_html_360);
    if (folder.isEmpty())
        return false;
    QDirIterator it(
        folder, { QStringLiteral("index.html") }, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext();
}

QString file_copier::set_aside_web_spin_export()
{
    return set_aside_whole(path_type::temp_html_360);
}

QString file_copier::set_aside_whole(path_type type)
{
    const QString folder = get_path(type);
    ensure_folder_for_type_exists(path_type::cleanup);
    const QString keep = get_path(path_type::cleanup);
    if (folder.isEmpty() || keep.isEmpty())
        return QString();
    // Kept as one folder under its own name, as the clean-up keeps a file: the next free name.
    const QString to = keep + QLatin1Char('/') + QFileInfo(folder).fileName();
    constexpr int max_attempts = 100000;
    for (int attempt = 0; attempt <= max_attempts; ++attempt) {
        const QString candidate = attempt == 0 ? to : ov::numbered_name(to, attempt);
        const QFileInfo info(candidate);
        if (info.exists() || info.isSymLink())
            continue;
        if (!file_ops->move_folder(folder, candidate)) {
            qWarning("file_copier: '%s' could not be moved to '%s'", qUtf8Printable(folder),
                qUtf8Printable(candidate));
            return QString();
        }
        ensure_folder_for_type_exists(type);
        return candidate;
    }
    return QString();
}

QString file_copier::describe_damaged_journal(
    const finalisation_journal::damage& damage, int pictures, bool clean)
{
    // The log holds the reason in English; the box says it in the operator's language.
    QString text = tr("The plan of an interrupted finalisation cannot be followed (%1).")
                       .arg(damage.shown.isEmpty() ? damage.problem : damage.shown);
    if (!damage.aside.isEmpty())
        text += QLatin1Char(' ')
            + tr("It was kept as\n%1").arg(QDir::toNativeSeparators(damage.aside));
    text += QStringLiteral("\n\n");
    // What the interrupted run had done is not known: its shot is named and what may be
    // missing, nothing is guessed or done for it.
    if (!damage.project.isEmpty())
        text += tr("It was finalising %1 / %2. The pictures it had already moved into that "
                   "product's folders may lack the shot's metadata, are not queued for upload, "
                   "and the shot is not recorded in the project database.")
                    .arg(damage.project, damage.product_id);
    else
        text += tr("Which product it was finalising cannot be read from it. The pictures it had "
                   "already moved into a product's folders may lack the shot's metadata, are not "
                   "queued for upload, and the shot is not recorded in the project database.");
    if (pictures > 0)
        text += QLatin1Char(' ')
            + tr("The %n picture(s) it had not moved yet were moved into the workspace's "
                 "\"Cleanup\" folder, where nothing is replaced.",
                nullptr, pictures);
    text += QLatin1Char(' ')
        + tr("No finalised picture was touched.\n\nTo finish the shot, check its product's "
             "folders, put all of its pictures back into the temporary folders (those in "
             "\"Cleanup\" and those already in the product's folders) and finalize the product "
             "again.");
    if (!clean)
        text += QLatin1Char('\n')
            + tr("Some files could not be moved to the Cleanup directory. Please check the Temp* "
                 "folders in your workspace and remove the files manually.");
    return text;
}

QString file_copier::describe_blocked_journal(
    const finalisation_journal& plan, const journal_completion& completion)
{
    return tr("The finalisation of %1 / %2 was interrupted and cannot be completed yet: %n "
              "file(s) could not be moved into\n%3\n\nNothing else is finalized or started "
              "until they can, so that no picture goes to another product or over a finalised "
              "one. Please make sure the folder can be written and its disk has room, then try "
              "again.",
        nullptr, completion.pending)
        .arg(plan.project, plan.product_id, completion.blocked.join(QLatin1Char('\n')));
}

QString file_copier::describe_missing_metadata(
    const QStringList& pictures, const QStringList& causes)
{
    constexpr int listed = 20;
    QStringList names;
    for (const QString& path : pictures.mid(0, listed))
        names << QFileInfo(path).fileName();
    if (pictures.size() > listed)
        names << tr("... and %n more", nullptr, int(pictures.size() - listed));
    QString text = tr("The shot's metadata (user comment and copyright) could not be written into "
                      "%n picture(s); they were finalised without it.",
        nullptr, int(pictures.size()));
    if (!causes.isEmpty())
        text += QLatin1Char('\n') + tr("Reason: %1").arg(causes.join(QStringLiteral("; ")));
    text += QStringLiteral("\n\n") + names.join(QLatin1Char('\n')) + QStringLiteral("\n\n")
        + tr("It is written into them at the next start or Finalize.");
    return text;
}

void file_copier::tell_missing_metadata(
    const QStringList& pictures, const QStringList& causes, QWidget* parent)
{
    if (pictures.isEmpty())
        return;
    ov::message_box::warning(parent, tr("Metadata missing"),
        describe_missing_metadata(pictures, causes), QMessageBox::Ok, QMessageBox::Ok);
}

bool file_copier::place_folder(
    const QString& source, const QString& target, const char* display_name)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    QString aside;
    bool out_of_the_way = true;
    if (exists_or_dangles(target)) {
        // The earlier folder goes aside rather than away, so that it can come back when the new
        // one cannot move in.
        aside = aside_name(target);
        if (!file_ops->move_folder(target, aside)) {
            qCritical("file_copier: Failed to put the directory '%s' aside before moving the %s "
                      "data",
                qUtf8Printable(target), display_name);
            aside.clear();
            out_of_the_way = false;
        }
    }
    if (!out_of_the_way)
        qWarning("Target path still/already exists before trying to move %s data", display_name);
    if (out_of_the_way && file_ops->move_folder(source, target)) {
        // Earlier data put aside, also by an attempt that could not put it back, is replaced.
        settle_asides(target, display_name);
        return true;
    }
    if (!aside.isEmpty() && !file_ops->move_folder(aside, target))
        qCritical("file_copier: the earlier %s data could not be put back into '%s'; it is kept in "
                  "'%s'",
            display_name, qUtf8Printable(target), qUtf8Printable(aside));
    qWarning("Failed to move %s data from '%s' to '%s'", display_name, qUtf8Printable(source),
        qUtf8Printable(target));
    return false;
}

void file_copier::settle_asides(const QString& target, const char* display_name)
{
    const QFileInfo info(target);
    const QDir parent(info.absolutePath());
    QStringList asides = parent.entryList(
        { QStringLiteral(".") + info.fileName() + QStringLiteral(".replaced-*") },
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Time);
    if (asides.isEmpty())
        return;
    if (!exists_or_dangles(target)) {
        // A kill between putting the earlier folder aside and moving the new one in: the newest
        // earlier folder comes back.
        if (file_ops->move_folder(parent.filePath(asides.first()), target))
            asides.removeFirst();
        else
            return;
    }
    for (const QString& name : asides) {
        const QString old = parent.filePath(name);
        if (!file_ops->remove_folder(old, workspace_dir))
            qWarning("file_copier: the replaced %s data could not be removed from '%s'",
                display_name, qUtf8Printable(old));
    }
}

bool file_copier::cleanup()
{
    QSettings settings;
    return cleanup_folders(settings_keys::do_unsafe_cleanup.value(settings).toBool());
}

bool file_copier::cleanup_folders(bool unsafe)
{
    const auto look_anew = qScopeGuard([this] { drop_results_look(); });
    drop_results_look();
    strays_set_aside_.clear();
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
    const auto look_anew = qScopeGuard([this] { drop_results_look(); });
    drop_results_look();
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
    const auto look_anew = qScopeGuard([this] { drop_results_look(); });
    drop_results_look();
    if (folder.isEmpty())
        return true;
    ensure_folder_for_type_exists(path_type::cleanup);
    const QString keep = get_path(path_type::cleanup);

    QStringList names;
    for (const folder_entry& file : file_ops->list_folder(folder, false))
        names << file.name;
    sort_by_name(names);
    QStringList paths;
    for (const QString& name : qAsConst(names))
        paths << folder + QLatin1Char('/') + name;
    // The box before a shot promises to take every link out, also one in a subfolder, whose
    // pictures stay, and one that leads nowhere, which no listing of files sees; those that lead
    // to a file directly in the folder are among the files already.
    QStringList links;
    for (const QString& link : file_ops->list_links(folder, true)) {
        if (!paths.contains(link))
            links << link;
    }
    sort_by_name(links);
    for (const QString& from : qAsConst(paths) + links) {
        // A file that cannot be kept is not deleted either: it stays, and the cleanup says so.
        if (keep.isEmpty()
            || move_to_free_name(
                from, keep + QLatin1Char('/') + prefix + QFileInfo(from).fileName())
                   .isEmpty())
            qWarning("file_copier: '%s' could not be moved into the folder '%s'; it stays where "
                     "it is",
                qUtf8Printable(from), qUtf8Printable(keep));
    }
    return file_ops->list_folder(folder, false).empty()
        && file_ops->list_links(folder, true).isEmpty();
}

QString file_copier::move_to_free_name(const QString& from, const QString& to)
{
    const auto look_anew = qScopeGuard([this] { drop_results_look(); });
    drop_results_look();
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

QString file_copier::keep_in_cleanup(const QString& path)
{
    ensure_folder_for_type_exists(path_type::cleanup);
    const QString keep = get_path(path_type::cleanup);
    if (keep.isEmpty())
        return QString();
    return move_to_free_name(path, keep + QLatin1Char('/') + QFileInfo(path).fileName());
}

QString file_copier::few_names(const QStringList& paths)
{
    constexpr int shown = 5;
    QStringList names;
    for (const QString& path : paths.mid(0, shown))
        names << QFileInfo(path).fileName();
    const QString list = names.join(QStringLiteral(", "));
    if (paths.size() <= shown)
        return list;
    return tr("%1 and %n more", nullptr, int(paths.size()) - shown).arg(list);
}

bool file_copier::cleanup_unsafe(const QString& folder)
{
    const auto look_anew = qScopeGuard([this] { drop_results_look(); });
    drop_results_look();
    if (!workspace_usable() || !file_ops->remove_folder(folder, workspace_dir))
        return false;
    if (!QDir().mkpath(folder)) {
        qWarning("file_copier: could not create the folder '%s'", qUtf8Printable(folder));
        return false;
    }
    return file_ops->count_files(folder, true) == 0;
}
