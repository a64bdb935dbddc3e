/*
 * Turns the workspace, project and product names into folder paths, lists and checks the files in
 * them, and watches two folders during a shot. Path requests go through path_for, which answers
 * with an empty string when a name or the workspace cannot be used, so callers test for that. The
 * watches run on timers: each tick posts a job to the scan thread, and its answer comes back
 * through deliver_scans, where members are updated and signals emitted. Each watch has an epoch
 * that is raised when it stops, so that answers to an earlier watch are dropped.
 */
#include "pipeline/workspace/file_copier.h"

#include "pipeline/workspace/file_operations.h"
#include "pipeline/workspace/workspace_scanner.h"

#include "config/application_config.h"
#include "config/settings_keys.h"
#include "ov/core/exiftool_leftover.h"
#include "ov/exiftool/exiftool.h"
#include "ov/widgets/message_box.h"

#include <QtCore/QCollator>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QSettings>
#include <QtCore/QStorageInfo>
#include <QtCore/QTime>

#include <algorithm>
#include <iostream>
#include <limits>

// The folders that must be empty before a shot; check_temp_folders_empty and leftover_links go
// through them in this order. The cleanup folder is not among them.
const std::array<path_type, 8> file_copier::tmp_types
    = { path_type::temp_camera, path_type::temp_details, path_type::temp_interior_360,
          path_type::temp_extracted, path_type::temp_extracted_details, path_type::temp_html_360,
          path_type::temp_interior_360_tiles, path_type::temp_videos };

namespace {

// The enumerator's value is the row in paths, so a new path_type needs room in that table and a
// row in the constructor.
int index_of(path_type type)
{
    return static_cast<int>(type);
}

// The watch's target: the images there at arming plus those still to come, as an int that
// cannot wrap round to a negative number for a huge request.
int target_count(qint64 images)
{
    // Callers add in 64 bits first: a request for 4294967295 pictures with 10 there is cut to
    // 2147483647.
    return int(std::min<qint64>(images, std::numeric_limits<int>::max()));
}

// The default locale's collator. Qt's collator for the C locale (a program started without a
// language, as from a service) compares code points and ignores the numeric mode, which would put
// img10 before img2; English rules stand in for it.
QCollator workspace_collator()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return QCollator(locale);
}

std::string local(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

std::string progress_prefix()
{
    return local(QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"))) + " [FileCopier] ";
}

} // namespace

// The order matters: the folder table has to be filled and the scan thread running before
// load_settings, which may already create folders in the workspace.
file_copier::file_copier(ov::application_log& log, QObject* parent)
    : QObject(parent)
    , log(log)
    , file_ops(std::make_shared<file_operations>())
{
    const auto row = [this](path_type type, bool inside_project, const char* name) {
        paths[index_of(type)] = { inside_project, QString::fromLatin1(name) };
    };
    // The empty name makes the project root the product's own folder, with nothing appended.
    row(path_type::project_root, true, "");
    row(path_type::originals, true, "Originals");
    row(path_type::details, true, "Details");
    row(path_type::extracted, true, "Extracted from Background");
    row(path_type::extracted_details, true, "Extracted Details");
    row(path_type::html_360, true, "HTML 360");
    row(path_type::interior_360_original, true, "Interior 360 Original");
    row(path_type::interior_360_tiles, true, "Interior 360 Tiles");
    row(path_type::videos, true, "Videos");
    // Rows marked false lie directly in the workspace and do not depend on the current project or
    // product.
    row(path_type::temp_camera, false, "TempCamera");
    row(path_type::temp_details, false, "TempDetails");
    row(path_type::temp_interior_360, false, "TempInterior360");
    row(path_type::temp_extracted, false, "TempExtracted");
    row(path_type::temp_extracted_details, false, "TempExtractedDetails");
    row(path_type::temp_html_360, false, "TempHtml360");
    row(path_type::temp_interior_360_tiles, false, "TempInterior360Tiles");
    row(path_type::temp_videos, false, "TempVideos");
    row(path_type::cleanup, false, "Cleanup");

    // Made without a parent, because Qt does not move an object that has one to another thread;
    // the destructor deletes it.
    scanner = new workspace_scanner;
    // Answers come back here through the GUI thread's event loop; the destructor ends the scan
    // thread before this object goes, and Qt drops answers still queued for it then.
    connect(scanner, &workspace_scanner::work_done, this, &file_copier::deliver_scans,
        Qt::QueuedConnection);
    scanner->moveToThread(&scan_thread);
    scan_thread.setObjectName(QStringLiteral("workspace scan"));
    scan_thread.start();
    start_tile_thread();

    // With an interval of 0 the timer fires as soon as control is back in the event loop, so
    // results_look_ lasts no longer than the work in hand.
    results_look_end.setSingleShot(true);
    results_look_end.setInterval(0);
    connect(&results_look_end, &QTimer::timeout, this, [this] { results_look_.reset(); });

    setup_tools();
    load_settings();
}

file_copier::~file_copier()
{
    // A program still running is ended with its wrapper, below: that end is the application's
    // own, nothing to tell.
    for (const ipc_wrapper* tool : { &dolmarin_tool, &fendrake_tool })
        QObject::disconnect(&tool->child(), nullptr, this, nullptr);
    camera_count_timer.stop();
    details_timer.stop();
    // A details pass may still be running on the scan thread; raising the epoch marks it as
    // outdated.
    ++details_epoch;
    scan_thread.quit();
    // The thread has to be finished before the scanner is deleted and before the members go, since
    // a details job reads details_epoch through a pointer.
    scan_thread.wait();
    delete scanner;
    stop_tile_thread();
}

void file_copier::load_settings()
{
    load_tool_settings();
    QSettings settings;
    // Set before the folders are created, as their paths are built from it. An empty setting
    // leaves the workspace unset and creates nothing.
    workspace_dir = clean_workspace(settings_keys::workspace_dir.value(settings).toString());
    if (!workspace_dir.isEmpty())
        ensure_temp_folders_exist();
}

// Folder table and paths ---------------------------------------------------------------------

bool file_copier::workspace_usable() const
{
    // A relative workspace would lie wherever the program happened to be started.
    return !workspace_dir.isEmpty() && QDir::isAbsolutePath(workspace_dir);
}

// Empty names pass, because an empty name has no problem as a folder name; can_start_process tests
// for emptiness on its own.
bool file_copier::names_usable() const
{
    return folder_name_problem(QString(), project_name).isEmpty()
        && folder_name_problem(QString(), product_id).isEmpty();
}

// Compares the text of the cleaned paths, so ".." is resolved but links are not followed. The
// separator is added to the root because "/ws2/P" begins with "/ws" without lying in it; a root of
// "/" has its separator already.
bool file_copier::stays_inside_workspace(const QString& path) const
{
    const QString root = QDir::cleanPath(workspace_dir);
    const QString clean = QDir::cleanPath(path);
    if (clean == root)
        return true;
    return clean.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

QString file_copier::get_path(path_type type) const
{
    return path_for(type, project_name, product_id);
}

// Builds the path from the table's row. With the workspace "/ws", project "P" and product "V", the
// originals are in "/ws/P/V/Originals" and the camera's temporary folder is "/ws/TempCamera". An
// empty product leaves its level out, giving "/ws/P/Originals".
QString file_copier::path_for(path_type type, const QString& project, const QString& product) const
{
    if (!workspace_usable())
        return QString();
    const path_entry& entry = paths[index_of(type)];
    // The file system's root as the workspace ends in its separator already.
    QString path = workspace_dir.endsWith(QLatin1Char('/')) ? workspace_dir
                                                            : workspace_dir + QLatin1Char('/');
    if (entry.inside_project) {
        // The names become part of the path, so they are tested here whoever passes them in. Rows
        // outside the project skip this and keep working with an unusable project name.
        if (!folder_name_problem(QString(), project).isEmpty()
            || !folder_name_problem(QString(), product).isEmpty())
            return QString();
        path += project + QLatin1Char('/');
        if (!product.isEmpty())
            path += product + QLatin1Char('/');
    }
    path += entry.name;
    // The row's own name can be replaced through set_path_name, which does not test it, so the
    // finished path is checked as a whole.
    if (!stays_inside_workspace(path)) {
        qWarning("file_copier: refusing the path '%s', which lies outside the workspace '%s'",
            qUtf8Printable(path), qUtf8Printable(workspace_dir));
        return QString();
    }
    return path;
}

QString file_copier::get_path_name(path_type type) const
{
    return paths[index_of(type)].name;
}

// An empty optional leaves that half of the row as it is; an optional holding an empty string does
// set an empty name.
void file_copier::set_path_name(
    path_type type, std::optional<bool> inside_project, std::optional<QString> name)
{
    path_entry& entry = paths[index_of(type)];
    if (inside_project)
        entry.inside_project = *inside_project;
    if (name)
        entry.name = *name;
}

// Creates missing parent folders too. A link to a folder counts as the folder. A failure is logged
// and not returned, so callers cannot tell from here whether the folder exists.
void file_copier::ensure_folder_for_type_exists(path_type type)
{
    const QString path = get_path(type);
    if (path.isEmpty() || QFileInfo(path).isDir())
        return;
    if (!QDir().mkpath(path))
        qWarning("file_copier: could not create the folder '%s'", qUtf8Printable(path));
}

// Creates just the folders that the configuration and the stored settings call for. It is run
// again when a watch starts, as the settings or the folders may have changed since the program
// started.
void file_copier::ensure_temp_folders_exist()
{
    const application_config& config = *application_config::instance();
    QSettings settings;
    // details_only is the photo-only mode: no turntable and no turntable shot kinds.
    if (!config.details_only) {
        ensure_folder_for_type_exists(path_type::temp_camera);
        ensure_folder_for_type_exists(path_type::temp_html_360);
    }
    if (settings_keys::removes_background(
            settings_keys::postprocessing_method.value(settings).toInt()))
        ensure_folder_for_type_exists(path_type::temp_extracted);
    if (config.enable_detail_shot) {
        ensure_folder_for_type_exists(path_type::temp_details);
        if (settings_keys::removes_background(
                settings_keys::postprocessing_method_detail.value(settings).toInt()))
            ensure_folder_for_type_exists(path_type::temp_extracted_details);
    }
    if (config.enable_interior_mode) {
        ensure_folder_for_type_exists(path_type::temp_interior_360);
        ensure_folder_for_type_exists(path_type::temp_interior_360_tiles);
    }
    // Videos need both options; either one alone creates no folder.
    if (config.enable_gphoto_support && config.enable_video_support)
        ensure_folder_for_type_exists(path_type::temp_videos);
}

// Counting and listing -----------------------------------------------------------------------

int file_copier::count_files_in_dir(const QString& folder, bool recursive) const
{
    return file_ops->count_files(folder, recursive);
}

int file_copier::count_files_in_dir(path_type type, bool recursive) const
{
    return count_files_in_dir(get_path(type), recursive);
}

// Brush files lie beside the pictures in these folders and are not counted.
int file_copier::count_pictures(path_type type) const
{
    return int(filter_by_brush_suffix(shot_files(type), 0).size());
}

// Lists the files that belong to a shot. Only the two folders named below are searched with their
// subfolders; the others are read at the top level. Leftovers of exiftool and anything that is not
// a regular file are left out.
QFileInfoList file_copier::shot_files(path_type type) const
{
    QFileInfoList files;
    const QString folder = get_path(type);
    if (folder.isEmpty())
        return files;
    const bool whole
        = type == path_type::temp_html_360 || type == path_type::temp_interior_360_tiles;
    // A link in place of the folder would lead the recursive search elsewhere, so it yields no
    // files.
    if (whole && QFileInfo(folder).isSymLink())
        return files;
    for (const QFileInfo& file : list_files_recursive(folder, whole)) {
        if (!ov::is_exiftool_leftover(file.fileName())
            && file_operations::is_regular_file(file.absoluteFilePath()))
            files << file;
    }
    return files;
}

// Without natural, the files come in the order the folder listing gives. The entries carry bare
// names, so the folder is put in front, with one separator even when the folder ends in one.
QFileInfoList file_copier::list_files(const QString& folder, bool natural) const
{
    QFileInfoList files;
    if (folder.isEmpty())
        return files;
    const std::vector<folder_entry> entries = file_ops->list_folder(folder, false);
    files.reserve(int(entries.size()));
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (const folder_entry& entry : entries)
        files.append(QFileInfo(prefix + entry.name));
    if (natural)
        sort_natural(files);
    return files;
}

// Sorts by file name alone, with runs of digits read as numbers, so img2 comes before img10. Names
// that compare as equal keep their order, because the sort is stable.
void file_copier::sort_natural(QFileInfoList& files)
{
    QCollator collator = workspace_collator();
    collator.setNumericMode(true);
    // One key per name instead of a collation per comparison.
    std::vector<std::pair<QCollatorSortKey, int>> keys;
    // Each key carries its file's old position, from which the sorted list is put together
    // afterwards.
    keys.reserve(size_t(files.size()));
    for (int i = 0; i < files.size(); ++i)
        keys.emplace_back(collator.sortKey(files[i].fileName()), i);
    std::stable_sort(keys.begin(), keys.end(),
        [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QFileInfoList sorted;
    sorted.reserve(files.size());
    for (const auto& key : keys)
        sorted.append(files[key.second]);
    files = std::move(sorted);
}

// Mode 0 keeps what is not a brush file and mode 1 keeps only brush files; other values give an
// empty list. The order stays the same, so a sorted list may be passed in.
QFileInfoList file_copier::filter_by_brush_suffix(const QFileInfoList& files, int mode)
{
    QFileInfoList kept;
    if (mode != 0 && mode != 1)
        return kept;
    for (const QFileInfo& file : files) {
        if (workspace_scanner::is_brush(file.fileName()) == (mode == 1))
            kept.append(file);
    }
    return kept;
}

// A folder's own files come before those of its subfolders, and each subfolder is finished before
// the next begins.
QFileInfoList file_copier::list_files_recursive(const QString& folder, bool recursive) const
{
    QFileInfoList files = list_files(folder, false);
    if (!recursive || folder.isEmpty())
        return files;
    QStringList subfolders = file_ops->list_subfolders(folder);
    // Numeric mode stays off here, so a subfolder "10" comes before "2", unlike the files sorted
    // by sort_natural.
    const QCollator collator = workspace_collator();
    std::sort(subfolders.begin(), subfolders.end(),
        [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    for (const QString& name : subfolders)
        files += list_files_recursive(folder + QLatin1Char('/') + name, true);
    return files;
}

// Current project ----------------------------------------------------------------------------

void file_copier::set_project_name(const QString& name)
{
    if (name != project_name)
        project_name = name;
}

void file_copier::set_project_id(const QString& id)
{
    if (id != product_id)
        product_id = id;
}

void file_copier::set_label_name(const QString& name)
{
    if (name != label_name)
        label_name = name;
}

void file_copier::set_workspace_dir(const QString& path)
{
    workspace_dir = clean_workspace(path);
}

QString file_copier::clean_workspace(const QString& path)
{
    // One form of the folder however it was typed or a preset carries it ("/ws/", "/ws/./",
    // "/ws//"): the journal, the upload groups and the links check compare and split the paths
    // made from it, and "/ws//P/V" is no path of product V to them.
    return path.isEmpty() ? QString() : QDir::cleanPath(QDir::fromNativeSeparators(path));
}

// Project "P", product "V" and label "L" give "P_V_L"; without a label it is "P_V". The underscore
// after the project stays even when the product is empty.
QString file_copier::get_current_shot_name() const
{
    QString name = project_name + QLatin1Char('_') + product_id;
    if (!label_name.isEmpty())
        name += QLatin1Char('_') + label_name;
    return name;
}

// The free space in whole mebibytes, rounded down: 5000000000 bytes give 4768. A result of -1
// means that it is not known, which callers must keep apart from 0, a full volume.
qint64 file_copier::get_disk_space_on_workspace_dir_volume() const
{
    if (!workspace_usable())
        return -1;
    const QStorageInfo volume(workspace_dir);
    if (!volume.isValid() || !volume.isReady() || volume.bytesAvailable() < 0)
        return -1;
    return volume.bytesAvailable() / 1048576;
}

// Returns the message for the first problem, or an empty string when the name can be used; an
// empty name has no problem. Callers that only need a yes or no pass an empty what and test
// whether the result is empty.
QString file_copier::folder_name_problem(const QString& what, const QString& name)
{
    // Comes first, because its message does not quote the name and so puts no control character
    // into the text.
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return tr("The %1 cannot be used as a folder name: it contains a control character.")
                .arg(what);
    }
    // The name must be a single folder level. The test for \"..\" looks anywhere in the name, so
    // "a..b" is refused too.
    for (const char* bad : { "/", "\\", ".." }) {
        if (name.contains(QLatin1String(bad)))
            return tr("The %1 \"%2\" cannot be used as a folder name: it contains \"%3\".")
                .arg(what, name, QLatin1String(bad));
    }
    if (name.startsWith(QLatin1Char('.')))
        return tr("The %1 \"%2\" cannot be used as a folder name: it begins with \".\".")
            .arg(what, name);
    return QString();
}

// Reports one problem at a time, in the order project, product, label.
QString file_copier::name_problem() const
{
    QString problem = folder_name_problem(tr("project"), project_name);
    if (problem.isEmpty())
        problem = folder_name_problem(tr("product id"), product_id);
    if (problem.isEmpty())
        problem = folder_name_problem(tr("label"), label_name);
    return problem;
}

// Checks before a shot -----------------------------------------------------------------------

bool file_copier::can_start_process(bool allow_empty_product_id) const
{
    // All conditions are worked out before the answer, so that the line printed below shows each
    // state instead of stopping at the first failure.
    const bool workspace_ok = workspace_usable();
    const bool workspace_exists = workspace_ok && QFileInfo(workspace_dir).isDir();
    const bool project_ok
        = !project_name.isEmpty() && folder_name_problem(QString(), project_name).isEmpty();
    // An empty product passes only when the caller allows it, but a product that is set has to be
    // usable in either case.
    const bool product_ok = (allow_empty_product_id || !product_id.isEmpty())
        && folder_name_problem(QString(), product_id).isEmpty();
    const bool label_ok = folder_name_problem(QString(), label_name).isEmpty();

    std::cout << "workspace_dir_ok: " << int(workspace_ok)
              << " workspace_dir_exists: " << int(workspace_exists)
              << " project_name_ok: " << int(project_ok) << " slot_name_ok: " << int(product_ok)
              << " " << std::endl;

    // An unset workspace is not worth a warning; a relative one is, since it looks set but is
    // refused.
    if (!workspace_dir.isEmpty() && !workspace_ok)
        qWarning("file_copier: the workspace folder '%s' is not an absolute path",
            qUtf8Printable(workspace_dir));
    const QString problem = name_problem();
    if (!problem.isEmpty())
        qWarning("file_copier: %s", qUtf8Printable(problem));
    return workspace_ok && workspace_exists && project_ok && product_ok && label_ok;
}

// Besides checking, this deletes brush files that have no pictures left beside them. Folders whose
// path cannot be built are skipped, and so do not count against the result.
bool file_copier::check_temp_folders_empty() const
{
    bool empty = true;
    for (const path_type type : tmp_types) {
        const QString folder = get_path(type);
        if (folder.isEmpty())
            continue;
        // The masking tools' placeholder brush.
        QFile::remove(folder + QStringLiteral("/no_mask.brush"));
        const std::vector<folder_entry> files = file_ops->list_folder(folder, false);
        // A single other file keeps all the brushes in place, as they may belong to it. For an
        // empty folder the condition holds too, and the loop has nothing to delete.
        const bool only_brushes = std::all_of(files.begin(), files.end(),
            [](const folder_entry& file) { return workspace_scanner::is_brush(file.name); });
        if (only_brushes) {
            for (const folder_entry& file : files)
                QFile::remove(folder + QLatin1Char('/') + file.name);
        }
        // A dangling link is no file, but a leftover all the same: it is named and cleaned up
        // with the other links.
        if (empty
            && (count_files_in_dir(folder, true) != 0
                || !file_ops->list_links(folder, true).isEmpty()))
            empty = false;
    }
    // The loop does not end at the first folder with content, so that the brushes in the later
    // folders are cleared as well.
    return empty;
}

// Gives the absolute paths of the links, grouped by folder in the order of tmp_types and sorted
// within each folder.
QStringList file_copier::leftover_links() const
{
    QStringList links;
    for (const path_type type : tmp_types) {
        const QString folder = get_path(type);
        if (folder.isEmpty())
            continue;
        // As the check of the temporary folders finds them: a link that leads to a file or to
        // nothing that is there (dangling), at any depth, never through a link to a folder.
        QFileInfoList found;
        for (const QString& link : file_ops->list_links(folder, true))
            found << QFileInfo(link);
        // In the order of their names, as the operator reads them, not in the order the file
        // system happens to keep them (a tmpfs gives the newest first).
        QCollator collator = workspace_collator();
        // Numeric mode puts link2 before link10, as in sort_natural, but here the whole path is
        // compared, because links may lie at different depths.
        collator.setNumericMode(true);
        std::stable_sort(
            found.begin(), found.end(), [&collator](const QFileInfo& a, const QFileInfo& b) {
                return collator.compare(a.absoluteFilePath(), b.absoluteFilePath()) < 0;
            });
        for (const QFileInfo& file : found)
            links << file.absoluteFilePath();
    }
    return links;
}

// Tells whether the folder of the current project and product is there already. The names are
// checked first, so that a name with ".." cannot make the question about another folder.
bool file_copier::project_has_folders() const
{
    if (!workspace_usable() || !names_usable())
        return false;
    return QFileInfo(workspace_dir + QLatin1Char('/') + project_name + QLatin1Char('/') + product_id
        + QLatin1Char('/'))
        .isDir();
}

// File-name overflow -------------------------------------------------------------------------

file_copier::overflow_info file_copier::check_file_names_for_possible_overflow(
    const QString& folder) const
{
    // A camera's counter that wraps puts IMG_0000 after IMG_9999 in time but before it in name
    // order. Only a folder with both kinds of name is reported; one alone is normal.
    overflow_info info;
    const QDir dir(folder);
    for (const folder_entry& file : file_ops->list_folder(folder, false)) {
        // Only the part before the first dot is searched. The digits may stand anywhere in it, so
        // IMG_10000 counts as a name with "0000".
        const QString base_name = file.name.section(QLatin1Char('.'), 0, 0);
        if (info.name_0000.isEmpty() && base_name.contains(QLatin1String("0000")))
            info.name_0000 = dir.absoluteFilePath(file.name);
        if (info.name_9999.isEmpty() && base_name.contains(QLatin1String("9999")))
            info.name_9999 = dir.absoluteFilePath(file.name);
    }
    info.found = !info.name_0000.isEmpty() && !info.name_9999.isEmpty();
    return info;
}

// True means go on, which includes the case where there is nothing to warn about. Any answer other
// than Yes stops.
bool file_copier::show_overflow_warning(const overflow_info& info, QWidget* parent) const
{
    if (!info.found)
        return true;
    const QMessageBox::StandardButton answer
        = ov::message_box::question(parent, tr("Possible filename overflow detected"),
            tr("A filename containing \"0000\" and a filename contining \"9999\" were detected.\n"
               "This could be an indication that some files might not be in the correct order.\n"
               "The detected filenames are:\n%1\n%2")
                .arg(info.name_0000, info.name_9999),
            tr("Continue"), tr("Abort"), QMessageBox::NoButton);
    return answer == QMessageBox::Yes;
}

QString file_copier::folder_of(folder_set set) const
{
    switch (set) {
    case folder_set::regular:
        return get_path(path_type::temp_camera);
    case folder_set::details:
        return get_path(path_type::temp_details);
    }
    return QString();
}

// All or nothing: the first n pictures in natural order, or an empty list when there are fewer,
// when n is not positive, or when the order is in doubt.
QStringList file_copier::get_first_n_images(int n, folder_set set, bool ask, QWidget* parent)
{
    const QString folder
        = get_path(set == folder_set::details ? path_type::temp_details : path_type::temp_camera);
    const overflow_info overflow = check_file_names_for_possible_overflow(folder);
    // Without ask, a possible overflow ends the call with no question, since taking the first n by
    // name could then pick the wrong pictures.
    if (overflow.found && !(ask && show_overflow_warning(overflow, parent)))
        return {};
    // Filtered before counting, so that brush files do not fill up the n places.
    const QFileInfoList images = filter_by_brush_suffix(list_files(folder, true), 0);
    if (n <= 0 || images.size() < n)
        return {};
    QStringList paths_found;
    for (int i = 0; i < n; ++i)
        paths_found << images[i].absoluteFilePath();
    return paths_found;
}

// Brush files and metadata -------------------------------------------------------------------

void file_copier::delete_brush_files(folder_set set)
{
    // Only the top level of the folder is cleared. A file that cannot be removed is logged and the
    // loop goes on.
    const QString folder = folder_of(set);
    if (folder.isEmpty())
        return;
    const QString folder_name = QFileInfo(folder).fileName();
    for (const folder_entry& file : file_ops->list_folder(folder, false)) {
        if (!workspace_scanner::is_brush(file.name))
            continue;
        const bool removed = QFile::remove(folder + QLatin1Char('/') + file.name);
        qDebug("Removing brush file %s/%s: %s", qUtf8Printable(folder_name),
            qUtf8Printable(file.name), removed ? "Ok" : "Failed");
    }
}

// Copies the configured brush beside the picture it applies to, under that picture's name. The
// result is false when the setting is empty, the brush file is missing or there are too few
// pictures.
bool file_copier::copy_brush_file(const ov::settings_key::entry& brush_key, folder_set set)
{
    QSettings settings;
    const int method = (set == folder_set::details ? settings_keys::postprocessing_method_detail
                                                   : settings_keys::postprocessing_method)
                           .value(settings)
                           .toInt();
    const QString brush = brush_key.value(settings).toString();
    if (brush.isEmpty()) {
        progress(
            QStringLiteral("Brush file name is empty... This should have been checked before"));
        return false;
    }
    if (!QFileInfo::exists(brush)) {
        progress(QStringLiteral("Set brush file does not exists."));
        return false;
    }
    const QString folder = folder_of(set);
    const QFileInfoList files = list_files(folder, true);
    const bool two_pictures = settings_keys::pictures_per_position(method) == 2;
    if (files.isEmpty() || (two_pictures && files.size() < 2)) {
        progress(QStringLiteral("Not enough files in camera path. Bug? entry_list.size(): %1 ")
                     .arg(files.size()));
        return false;
    }
    // With two pictures per position the brush goes with the second one: for IMG_1.jpg and
    // IMG_2.jpg the target is IMG_2.brush. With one picture it goes with the first.
    const QFileInfo image = files[two_pictures ? 1 : 0];
    const QString target
        = image.absolutePath() + QLatin1Char('/') + image.baseName() + QStringLiteral(".brush");
    std::cout << progress_prefix() << "Trying to copy brush file " << local(brush) << " to "
              << local(target) << " " << std::flush;
    const bool copied = QFile::copy(brush, target);
    std::cout << (copied ? "ok!" : "failed!") << std::endl;
    // QFile::copy does not replace an existing file, so a brush already there makes the copy fail.
    // The caller still gets true, since the picture has a brush.
    return QFileInfo::exists(target);
}

// An empty cause from tag_picture means success. A failure is logged here, so callers need the
// result only to decide how to go on.
bool file_copier::write_exif_info(const QString& image_path)
{
    const QString cause = tag_picture(
        image_path, exif_tags(), *ov::exiftool::instance(), get_path(path_type::cleanup));
    if (!cause.isEmpty())
        qWarning("file_copier: could not write the shot's metadata into '%s': %s",
            qUtf8Printable(image_path), qUtf8Printable(cause));
    return cause.isEmpty();
}

void file_copier::progress(const QString& text)
{
    std::cout << progress_prefix() << local(text) << std::endl;
}

// Watches ------------------------------------------------------------------------------------

void file_copier::set_file_operations(std::shared_ptr<file_operations> operations)
{
    // Jobs already posted hold their own shared pointer to the old object, so it lives until they
    // are done.
    file_ops = std::move(operations);
}

// Runs work on the scan thread and then done, with the result, on this object's thread. Because
// work runs beside the GUI thread, callers compute paths beforehand and capture copies instead of
// reading members in it; members are changed in done.
void file_copier::on_scan_thread(
    std::function<int(workspace_scanner&, file_operations&)> work, std::function<void(int)> done)
{
    auto job = std::make_shared<workspace_scanner::job>();
    job->work = std::move(work);
    job->done = std::move(done);
    job->files = file_ops;
    scanner->post(std::move(job));
}

void file_copier::deliver_scans()
{
    // Takes all the answers that are ready, so one signal may serve several jobs and a later one
    // may find nothing left.
    for (const auto& job : scanner->take_done())
        job->done(job->result);
}

// Arms the watch for n more pictures than are there now: with 10 in the folder and n at 24, the
// target is 34. A negative already_there leaves the counting to the scan thread; otherwise the
// caller's number is used. Calling it while the watch runs sets a new target without restarting
// the timer.
void file_copier::start_signal_on_camera_image_count(unsigned n, int already_there)
{
    pictures_all_taken = false;
    since_last_picture.invalidate();
    target_reported = false;
    const bool was_running = camera_count_timer.isActive();
    if (!was_running) {
        ensure_temp_folders_exist();
        // Connected once and kept when the timer stops; a second connection would run camera_tick
        // twice per timeout.
        if (!camera_count_connection)
            camera_count_connection
                = connect(&camera_count_timer, &QTimer::timeout, this, &file_copier::camera_tick);
        camera_count_timer.start(1000);
    }
    const QString folder = get_path(path_type::temp_camera);
    // Taken now and compared when the answer comes, so that an arming stopped in the meantime
    // changes nothing.
    const quint64 epoch = camera_epoch;
    // Counted by the caller: until the scan thread has taken up the folder's state, the target
    // is known here only.
    camera_count_pending = already_there >= 0 ? target_count(qint64(n) + already_there) : 0;
    // Filled by the job and read only in the answer, after the job has ended, so the two threads
    // do not use the list at the same time.
    auto in_order = std::make_shared<QStringList>();
    on_scan_thread(
        [folder, in_order](workspace_scanner& worker, file_operations& operations) {
            return worker.arm_camera_watch(folder, operations, in_order.get());
        },
        [this, n, epoch, was_running, already_there, in_order](int there) {
            if (epoch != camera_epoch)
                return;
            camera_pictures_counted = std::move(*in_order);
            const int images = already_there >= 0 ? already_there : there;
            camera_count_pending = 0;
            camera_count_target = target_count(qint64(n) + images);
            last_camera_count = camera_count;
            // On a running watch the counts are already being reported, so the starting count is
            // announced only for a fresh one.
            if (!was_running)
                emit camera_file_count_update(images);
        });
}

// Here n is the whole target, not a number of pictures to add to those there.
void file_copier::change_signal_on_camera_image_count(unsigned n)
{
    // Through the scan thread's queue, so that an arming still being counted there cannot
    // overwrite the new target afterwards.
    on_scan_thread([](workspace_scanner&, file_operations&) { return 0; },
        [this, n](int) { camera_count_target = target_count(n); });
}

// Raising the epoch matters as much as stopping the timer: a count under way on the scan thread
// would otherwise still be taken up when it arrives.
void file_copier::stop_signal_on_camera_image_count()
{
    camera_count_timer.stop();
    ++camera_epoch;
}

void file_copier::reset_camera_count()
{
    past_target = false;
    target_reported = false;
    camera_count = 0;
    camera_count_target = 0;
    camera_count_pending = 0;
    camera_pictures_counted.clear();
    // No count can be -1, so comparing with it shows a change even for an empty folder.
    last_camera_count = -1;
    pictures_all_taken = false;
    since_last_picture.invalidate();
    // The shot's pictures are no longer counted (finalised, or cancelled): none is handed over.
    release_held_auto_mode(false);
}

// One step of the camera watch. The job counts the folder on the scan thread, and the answer
// reports a changed count, hands over split groups and then decides whether the target has been
// reached.
void file_copier::camera_tick()
{
    // A folder so slow that the last count has not come back yet: this tick is left out.
    if (camera_tick_pending)
        return;
    camera_tick_pending = true;
    const QString folder = get_path(path_type::temp_camera);
    const quint64 epoch = camera_epoch;
    auto in_order = std::make_shared<QStringList>();
    on_scan_thread(
        [folder, in_order](workspace_scanner& worker, file_operations& operations) {
            return worker.camera_tick(folder, operations, in_order.get());
        },
        [this, epoch, in_order](int count) {
            // Cleared before the epoch is compared; an outdated answer would otherwise leave the
            // flag set and block every later tick.
            camera_tick_pending = false;
            if (epoch != camera_epoch)
                return;
            camera_pictures_counted = std::move(*in_order);
            camera_count = count;
            if (camera_count != last_camera_count) {
                last_camera_count = camera_count;
                // The wait for late pictures starts again with each one that arrives after the
                // sequence has ended.
                if (pictures_all_taken)
                    since_last_picture.restart();
                emit camera_file_count_update(camera_count);
                hand_over_split_groups();
            }
            // While watching past the target, further pictures are still reported above, but
            // reaching the target is not announced a second time.
            if (camera_count >= camera_count_target && target_reported)
                return;
            if (camera_count >= camera_count_target) {
                // Stopped before anyone hears of it, so that a handler may arm the watch anew.
                // Watching past the target, it goes on, and the target is reported once.
                if (!past_target) {
                    camera_count_timer.stop();
                    ++camera_epoch;
                }
                // Set before the signals, because a handler may arm the watch anew, which clears
                // the flag; setting it afterwards would silence the new target.
                target_reported = true;
                // Reports the target, not the count: when 26 pictures are there for a target of
                // 24, listeners get 26 from above and then 24.
                emit camera_file_count_update(camera_count_target);
                emit camera_file_count_reached();
                release_held_auto_mode(true);
                return;
            }
            // The shot's sequence has ended short of the target, and no picture has come for
            // longer than a late one takes: the camera missed a trigger, and a held automatic
            // mode goes out with the pictures that came.
            if (auto_mode_held && camera_missed_pictures() > 0)
                release_held_auto_mode(true);
        });
}

// Starts the watch that looks at the camera and details folders twice a second. Calling it while
// the watch runs does nothing, so the names noted at its start stay valid.
void file_copier::start_details_mode()
{
    if (details_timer.isActive())
        return;
    ensure_temp_folders_exist();
    const QString camera_folder = get_path(path_type::temp_camera);
    const QString details_folder = get_path(path_type::temp_details);
    const quint64 epoch = details_epoch.load();
    auto snapshot = std::make_shared<QSet<QString>>();
    on_scan_thread(
        [camera_folder, details_folder, snapshot](
            workspace_scanner& worker, file_operations& operations) {
            // The snapshot is copied on the scan thread, straight after it was taken, and reaches
            // the member only in the answer.
            const int files = worker.start_details(camera_folder, details_folder, operations);
            *snapshot = worker.camera_name_snapshot();
            return files;
        },
        [this, epoch, snapshot](int files) {
            if (epoch != details_epoch.load())
                return;
            camera_name_snapshot = *snapshot;
            last_detail_count = files;
        });
    if (!details_connection)
        details_connection
            = connect(&details_timer, &QTimer::timeout, this, &file_copier::details_tick);
    // The starting job is posted before the timer runs, so it is in the queue ahead of the first
    // tick.
    details_timer.start(500);
}

// The scan thread reads this epoch too, so raising it reaches a pass that is already running and
// not only its answer.
void file_copier::stop_details_mode()
{
    details_timer.stop();
    ++details_epoch;
}

void file_copier::details_tick()
{
    // One pass at a time: a pass slower than the interval makes the ticks in between drop out
    // instead of piling up.
    if (details_tick_pending)
        return;
    details_tick_pending = true;
    const QString camera_folder = get_path(path_type::temp_camera);
    const QString details_folder = get_path(path_type::temp_details);
    const quint64 epoch = details_epoch.load();
    // The job gets the counter itself beside the value it started with, so that the two can be
    // compared during the pass. The counter is atomic because this thread may raise it meanwhile.
    const std::atomic<quint64>* current = &details_epoch;
    on_scan_thread(
        [camera_folder, details_folder, current, epoch](
            workspace_scanner& worker, file_operations& operations) {
            return worker.details_tick(camera_folder, details_folder, operations, *current, epoch);
        },
        [this, epoch](int count) {
            // Cleared for outdated answers as well, so that a watch started again is not held up.
            // After that, only a count that differs from the last one is reported.
            details_tick_pending = false;
            if (epoch != details_epoch.load() || count == last_detail_count)
                return;
            last_detail_count = count;
            emit detail_file_count_update(count);
        });
}
