#pragma once

#include "ov/core/settings_key.h"
#include "ov/exiftool/exiftool.h"
#include "ov/ipc/ipc_v2_client.h"
#include "pipeline/tools/ipc_wrapper.h"
#include "pipeline/tools/tool_result_account.h"
#include "pipeline/tools/web_spin_exports.h"
#include "pipeline/workspace/finalisation_journal.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfoList>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QTemporaryFile>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;
class file_operations;
class hotspot_source;
class workspace_scanner;

namespace ov {
class application_log;
class pannellum_multires_generator;
} // namespace ov

// The folders of the workspace. 0 to 8 lie in the folder of the current project and product id,
// the others directly in the workspace root. The numbers are stable.
enum class path_type {
    project_root = 0,
    originals = 1,
    details = 2,
    extracted = 3,
    extracted_details = 4,
    html_360 = 5,
    interior_360_original = 6,
    interior_360_tiles = 7,
    videos = 8,
    temp_camera = 9,
    temp_details = 10,
    temp_interior_360 = 11,
    temp_extracted = 12,
    temp_extracted_details = 13,
    temp_html_360 = 14,
    temp_interior_360_tiles = 15,
    temp_videos = 16,
    cleanup = 17,
};

// Which family of temporary folders an operation means: regular shots (camera files in
// "TempCamera", background-removal results in "TempExtracted") or detail shots ("TempDetails",
// "TempExtractedDetails").
enum class folder_set {
    regular = 0,
    details = 1,
};

// What of the temporary folders a finalisation files (file_copier::finalize).
struct filed_scope {
    // The camera pictures (paths) the shot is filed without, as the operator chose at
    // Finalize: their positions stay empty in the project folders, and they stay in the
    // camera folder.
    QSet<QString> left_out;
    // When given, the camera pictures (names) as the press that files the shot began: those
    // that came after are no pictures of it. They take no position and stay where they
    // are, and neither is a result filed whose group holds one of them.
    std::optional<QSet<QString>> of_shot;
    bool came_after(const QString& name) const { return of_shot && !of_shot->contains(name); }
    // False: the shot is filed without its web spin; the web-spin export folder stays as it
    // is and no web spin of the product is filed.
    bool web_spin = true;
};

// The workspace folder tree of the current project and product, and the movement of a shot's
// pictures through it: the temporary folders the cameras and companion programs write into, the
// camera-file watch that ends a shot when enough pictures have arrived, the details mode that
// sorts detail pictures into their own folder, and the checks made before a shot.
//
// Everything here is called on the GUI thread and reads its settings afresh at every use. The
// two watches list their folders on a scan thread of their own and report through the signals
// below, emitted on the GUI thread; the other folder operations run on the calling thread.
//
// The project name, product id and label become folder and file names. A name that could reach
// outside its folder ("/", "\", "..", a leading ".", control characters) is refused: no path is
// made from it (get_path gives the empty string) and can_start_process is false; name_problem()
// tells the operator why. No path is ever made from an empty or relative workspace setting.
class file_copier : public QObject {
    Q_OBJECT

public:
    struct path_entry {
        bool inside_project = false;
        QString name;
    };

    // The file-name overflow check's result: whether a file with "0000" and one with "9999" in
    // its base name were both seen, and the first of each.
    struct overflow_info {
        bool found = false;
        QString name_0000;
        QString name_9999;
    };

    static constexpr int path_type_count = 18;
    static const std::array<path_type, 8> tmp_types;

    file_copier(ov::application_log& log, QObject* parent = nullptr);
    ~file_copier() override;

    // Settings: the workspace folder (and the temporary folders in it).
    void load_settings();

    // Folder table and paths.
    QString get_path(path_type type) const;
    QString get_path_name(path_type type) const;
    void set_path_name(
        path_type type, std::optional<bool> inside_project, std::optional<QString> name);
    void ensure_folder_for_type_exists(path_type type);
    void ensure_temp_folders_exist();

    // Counting and listing: regular, non-hidden files directly in the folder; a folder that does
    // not exist is empty.
    int count_files_in_dir(const QString& folder, bool recursive) const;
    int count_files_in_dir(path_type type, bool recursive) const;
    // The pictures directly in the folder of the type, as shot_files finds them: brush files,
    // which the tools keep beside them, do not count.
    int count_pictures(path_type type) const;
    // The files a finalisation takes from the temporary folder of the type as the shot's: those
    // of a folder moved whole (the web spin's export, the tiles) at any depth, those of the other
    // folders directly in them. Never a link, whose file lies elsewhere, nor what lies behind a
    // folder moved whole that is itself a link, nor a temporary ExifTool left behind: none of
    // them is a picture of the shot, and none is finalised.
    QFileInfoList shot_files(path_type type) const;
    // With `natural`, in the order of the camera's numbering (img2 before img10).
    QFileInfoList list_files(const QString& folder, bool natural) const;
    // Mode 1 keeps the brush files, mode 0 the images; any other mode keeps nothing.
    static QFileInfoList filter_by_brush_suffix(const QFileInfoList& files, int mode);
    // The folder's files followed, with `recursive`, by those of each subfolder in name order,
    // each subfolder's own files before those of its subfolders.
    QFileInfoList list_files_recursive(const QString& folder, bool recursive) const;
    static void sort_natural(QFileInfoList& files);

    // Current project.
    void set_project_name(const QString& name);
    void set_project_id(const QString& id);
    void set_label_name(const QString& name);
    QString get_project_name() const { return project_name; }
    QString get_product_id() const { return product_id; }
    QString get_label_name() const { return label_name; }
    // Stored as clean_workspace gives it, as load_settings stores the setting.
    void set_workspace_dir(const QString& path);
    // The workspace folder in its one form: separators as "/", without "." and ".." parts,
    // doubled separators or a separator at the end; empty stays empty.
    static QString clean_workspace(const QString& path);
    QString get_current_shot_name() const;
    // MiB available to the user on the workspace's volume; -1 when it cannot be told.
    qint64 get_disk_space_on_workspace_dir_volume() const;

    // Why `name` cannot be a folder name, for the operator; empty when it can. `what` names the
    // field ("project", "product id", "label").
    static QString folder_name_problem(const QString& what, const QString& name);
    // The first problem of the current project name, product id and label; empty when none.
    QString name_problem() const;

    // Checks before a shot.
    bool can_start_process(bool allow_empty_product_id) const;
    bool check_temp_folders_empty() const;
    // The links that check_temp_folders_empty finds, at any depth: each leads to a file
    // elsewhere or to nothing that is there (dangling), never to a folder; none of them is ever
    // finalised, and a cleanup takes them out of the temporary folders.
    QStringList leftover_links() const;
    bool project_has_folders() const;

    // File-name overflow: a camera counter that wrapped from 9999 to 0000 puts pictures out of
    // order.
    overflow_info check_file_names_for_possible_overflow(const QString& folder) const;
    // True means go on: nothing was found, or the operator chose to continue.
    bool show_overflow_warning(const overflow_info& info, QWidget* parent) const;
    QStringList get_first_n_images(int n, folder_set set, bool ask, QWidget* parent);

    // Brush files and metadata.
    void delete_brush_files(folder_set set);
    bool copy_brush_file(const ov::settings_key::entry& brush_key, folder_set set);
    // Writes the shot's user comment and copyright into the image in place.
    bool write_exif_info(const QString& image_path);
    // The same for every picture of `paths`, on a worker thread, while this (the GUI) thread
    // waits in a local event loop that leaves the operator's input for later, with a progress
    // window over `parent` and metadata_progress for each picture. Returns the pictures that
    // lack their metadata after it (one whose write failed but that ExifTool reads with every
    // tag is none), and in `causes` (when given) why, each reason once. `tags` (when
    // given) instead of the current shot's. A picture is never written through a link, and is
    // whole, untagged or tagged, whatever moment the program is killed in.
    QStringList write_exif_info_all(const QStringList& paths, QWidget* parent,
        const ov::exiftool::tag_map* tags = nullptr, QStringList* causes = nullptr);

    // Interior panoramas: the first picture in "TempInterior360" is cut into viewer tiles in
    // "TempInterior360Tiles" on the tile thread; pannellum_multires_done tells how it ended.
    // False when there is no picture or no nona, and then nothing follows.
    bool generate_pannellum_multires();
    // Before an interior shot: clears what an earlier one left, asking the operator first, and
    // checks that a panorama is there when none is to be taken (`camera` false). False when the
    // shot must not go on; the operator has been told why.
    bool check_360_interior_folders(QWidget* parent, bool camera);

    // Camera-file watch: ends when `n` more images than are there now have arrived. The files
    // there now are counted on the scan thread when it takes up the folder, or, with
    // `already_there` (counted by the caller as the watch counts: every file but brush files),
    // at the call: the target is then known at once, and pictures that come before the scan
    // thread gets to the folder are not taken for files that were there.
    void start_signal_on_camera_image_count(unsigned n, int already_there = -1);
    // With `on`, the watch goes on counting once its target is reached (reported once), until it
    // is stopped or reset: a picture an ended shot owes may still come after the shot's own.
    void watch_past_target(bool on) { past_target = on; }
    void change_signal_on_camera_image_count(unsigned n);
    void stop_signal_on_camera_image_count();
    // Details mode: moves every new camera picture into the details folder.
    void start_details_mode();
    void stop_details_mode();

    int get_camera_count() const { return camera_count; }
    // The pictures of the last count (at the arming, every one; then those that are complete),
    // in the order they came; listed on the scan thread with the count.
    const QStringList& camera_pictures_in_order() const { return camera_pictures_counted; }
    // Known from the arming of the count on (the scan thread takes it up a moment later).
    int get_camera_count_target() const
    {
        return camera_count_pending > 0 ? camera_count_pending : camera_count_target;
    }
    // After a cancelled shot: count and target back to 0, so nothing reads the old shot's.
    void reset_camera_count();
    QSet<QString> get_camera_name_snapshot() const { return camera_name_snapshot; }

    // Finalisation and cleanup of a shot (file_copier_finalize.cpp) -------------------------
    //
    // Moves the shot's temporary folders into the folders of the current project and product id,
    // the pictures one by one under their final names (vql_file_name) with the shot's metadata.
    // A project folder that is replaced as a whole is first put aside and comes back when the
    // move fails or the operator gives it up; a finalised file replaces an earlier one of its
    // name in one step. Every move of the shot is planned and its plan (the journal) is on the
    // disk before the first one; the moves and the journal's writes run on a worker thread while
    // the window keeps answering. True when the finalisation ran to its end (single pictures
    // that could not be moved are named in a warning and stay planned in the journal); false
    // when the operator gave up a folder move, a video could not be moved, no project folder can
    // be made from the current names, the journal could not be written, or an interrupted
    // finalisation could not be completed first (the operator is told why).
    // `planned_any` (when given) is false when there was no move of the shot to plan or follow:
    // links and ExifTool's leftovers alone are no shot, and there is nothing new to queue or
    // record. `scope` says what of the temporary folders is the shot's.
    bool finalize(
        QWidget* parent, bool* planned_any = nullptr, const filed_scope& scope = filed_scope());
    // Empties the temporary folders the profile uses: into "Cleanup" (safe) or by deleting them
    // ("do_unsafe_cleanup"). False when a file is left behind.
    bool cleanup();
    bool cleanup(const QList<path_type>& types);
    // Moves the files directly in `folder` into "Cleanup" as `prefix` + name, or, when a file of
    // that name is kept there already, under the next free name (`ov::numbered_name`); nothing kept
    // in "Cleanup" is ever replaced. A file that cannot be moved stays where it is. The links
    // (see leftover_links) go there too from any depth, as links: what they lead to is not
    // touched. True when no file is left directly in the folder, nor a link anywhere in it.
    bool cleanup_safe(const QString& folder, const QString& prefix);
    // Moves `from` to `to`, or to the first free `ov::numbered_name` of it; never replaces a file.
    // The path the file now has, or empty when it could not be moved.
    QString move_to_free_name(const QString& from, const QString& to);
    // Moves the file into "Cleanup" (made when missing) under its name or a free one; never
    // replaces a file kept there. The path it now has, or empty when it could not be moved.
    QString keep_in_cleanup(const QString& path);
    // The names of the files for a box: the first few and how many more, as a box with hundreds
    // of names would not fit the screen.
    static QString few_names(const QStringList& paths);
    // Removes the folder with everything in it and makes it again, empty; only ever inside the
    // workspace. True when it exists empty afterwards.
    bool cleanup_unsafe(const QString& folder);
    // What completing an interrupted end of a shot (complete_journal) did and left.
    struct journal_completion {
        // Pictures that arrived in the project folders now.
        QStringList moved_pictures;
        // Files and folders moved now, pictures included.
        int moved = 0;
        // Moves still waiting in the temporary folders, and where they could not go, each folder
        // with the system's reason.
        int pending = 0;
        QStringList blocked;
        // Pictures of the plan that left the temporary folders without arriving (moved into
        // "Cleanup" or deleted by hand): they were not finalised.
        int gone = 0;
        // Pictures that still lack the shot's metadata, and why (each reason once).
        QStringList without_metadata;
        QStringList causes;
        // Pictures that got the shot's metadata now.
        QStringList tagged;
    };
    // The end of a shot that was cut short, as its journal planned it (finalisation_journal):
    // the planned files that are still in their temporary folders (the very files, not later
    // ones of the same names) are moved to their planned names, the pictures that lack the
    // shot's metadata get it (one that carries it already, as a journal whose save failed leaves
    // it, is read and not written again), and the journal is saved with what is left when that
    // changed it (marked moved when anything arrived, so that the uploads are queued again); a
    // save that fails is kept for take_journal_not_saved. A move never replaces a file at
    // its target other than the earlier shot's one it was planned to replace; a file found there
    // instead keeps its place and the picture takes the next free name. The operator is not told
    // here: the caller tells the whole story once.
    journal_completion complete_journal(finalisation_journal& plan, QWidget* parent);
    // Planned moves whose very file is still in its temporary folder.
    int pending_moves(const finalisation_journal& plan) const;
    // The planned file (or folder with something in it) is still where the plan found it.
    bool still_to_move(const finalisation_journal::move& planned) const;
    // Why the journal's paths cannot be followed (a move from outside the temporary folders, to
    // outside its shot's project folders, or between folders that do not belong together);
    // empty when they can.
    finalisation_journal::reason journal_problem(const finalisation_journal& plan) const;
    // Reads the workspace's journal for a completion: nothing when there is none; a journal that
    // cannot be read or followed is set aside and `found` says why.
    std::optional<finalisation_journal> load_journal(finalisation_journal::damage* found) const;
    // After a journal that could not be followed: the pictures in the temporary folders belong
    // to a shot that is not known any more. They are moved into "Cleanup" (never replacing a file
    // kept there) whatever "do_unsafe_cleanup" says; the web-spin export and the tiles go as at
    // every clean-up. Returns how many pictures went, and false in `clean` when one stayed.
    int set_aside_leftovers(bool* clean);
    // Whether the web-spin export in "TempHtml360" is whole: the tool writes its index last, so
    // an export cut short (the program ended in it) holds frames or its config without one.
    bool web_spin_export_whole() const;
    // Moves "TempHtml360" with everything in it into "Cleanup" (never replacing anything kept
    // there) and makes it again, empty. The path it was moved to; empty when it could not be.
    QString set_aside_web_spin_export();
    // Moves the temporary folder of `type` with everything in it into "Cleanup" as one folder
    // (never replacing anything kept there) and makes it again, empty. The path it was moved to;
    // empty when it could not be.
    QString set_aside_whole(path_type type);
    // Saves or removes the journal on a worker thread while this (the GUI) thread waits in a
    // local event loop that leaves the operator's input for later: a flush to a slow disk never
    // holds the window. False with the reason in `error` and the log.
    bool save_journal(
        const finalisation_journal& plan, QString* error = nullptr, QWidget* parent = nullptr);
    void remove_journal();
    // Whether a save of the journal that finalize or complete_journal made on the way failed
    // since the last call, with the first one's reason in `cause` (may be empty). Such a save
    // does not stop the end of the shot: the journal on the disk lags behind it, and the next
    // completion goes over its steps again. The window that runs the end of the shot tells the
    // operator, with its own saves. Forgets it.
    bool take_journal_not_saved(QString* cause);
    // What the operator is told of a journal that could not be followed (`pictures` of it were
    // set aside, `clean` false when some stayed), and of one that could not be completed.
    static QString describe_damaged_journal(
        const finalisation_journal::damage& damage, int pictures, bool clean);
    static QString describe_blocked_journal(
        const finalisation_journal& plan, const journal_completion& completion);
    // One warning naming the pictures that did not get the shot's metadata and why, and its
    // text.
    void tell_missing_metadata(
        const QStringList& pictures, const QStringList& causes, QWidget* parent);
    static QString describe_missing_metadata(
        const QStringList& pictures, const QStringList& causes);
    QString get_workspace_dir() const { return workspace_dir; }
    // The finalised name of the picture with the index `index` (from 0, in natural order):
    // project-product[_label]_number[_B|_M].suffix.
    QString vql_file_name(int index, bool paired, const QString& suffix) const;

    // The file-system access of the workspace. Tests hand in one whose steps fail on purpose;
    // call it only while neither watch runs.
    void set_file_operations(std::shared_ptr<file_operations> operations);
    file_operations& files() const { return *file_ops; }

    // Companion programs ------------------------------------------------------------------------
    // The tools are reached only through paths this object made (get_path) and names that
    // passed folder_name_problem. A synchronous command to a tool that is not connected is not
    // sent: it returns at once with no value instead of holding the GUI for its whole time-out;
    // neither is it waited for while the tool does not answer (it is sent, so that a tool that
    // comes back still gets it).

    // How long a command of a background-removal tool may go without its reply: the time-out of
    // the commands that wait, and the bound of those that do not.
    static constexpr int tool_answer_limit_ms = 10000;

    // While one lives, the tools' commands are sent without waiting for their replies, in the
    // order they are given; a reply that does not come in time still makes the tool count as
    // not answering. For a Cancel, which uses no reply and acts at once, whether the tool
    // answers or has only just begun to hang.
    class unawaited_tool_commands {
    public:
        explicit unawaited_tool_commands(file_copier& copier);
        ~unawaited_tool_commands();
        unawaited_tool_commands(const unawaited_tool_commands&) = delete;
        unawaited_tool_commands& operator=(const unawaited_tool_commands&) = delete;

    private:
        file_copier& copier;
    };

    // Background removal: the masking tool (methods 2 and 4, and any other value) or the
    // chroma-keying tool (method 3), by "post_processing/method", in photo-only mode by
    // "post_processing/method_detail".
    ipc_wrapper* background_removal_tool_get_ipc();
    bool background_removal_tool_enabled() const;
    // False only when the tool's program is missing.
    //
    // Whatever starts the tool (these calls, the automatic mode's switch, a brush, the operator
    // by hand), each connection to it begins with its folders: the export location, the cleared
    // images and the window brought up, for the folder set it was last pointed at (the regular
    // one at first, the detail one in photo-only profiles); then the commands queued for it,
    // then its automatic mode when the operator wants it, then the hand-over. Until the program
    // is connected, the three calls below only choose that folder set and start it.
    bool start_background_removal_tool(folder_set set);
    void background_removal_tool_set_export_location(folder_set set);
    void background_removal_tool_clear_images(folder_set set);
    bool background_removal_tool_running() const;
    // False while a command of the tool had no reply in time (waited for or not) and nothing
    // has been answered since (a tool that hangs, its endpoint still taking the connection).
    bool background_removal_tool_answering() const;
    // What the tool says to "IsBusy" within the tools' answer limit (an answer that is no bool:
    // `busy`); `no_answer` for no answer in time, which also makes it count as not answering,
    // and, without a wait, for a tool that counts as not answering already (asked all the same).
    // A tool that is not connected is `idle`. The one way to tell a busy tool from one that does
    // not answer.
    enum class tool_state { idle, busy, no_answer };
    // `announce`: whether the tool's falling silent here is signalled (the caller that tells the
    // operator itself passes false).
    tool_state background_removal_tool_state(bool announce = true);
    // A connected tool that gives no usable answer in time counts as busy. What the operator is
    // told tells the two apart (background_removal_tool_state).
    bool background_removal_tool_busy();
    // Asks a connected tool that is taken to answer whether it is busy, without waiting: when it
    // gives no answer in time it counts as not answering. For a shot whose pictures the tool
    // has not taken up for a while.
    void background_removal_tool_probe();
    // Whether the tool answers a question now: "IsBusy", waited for as long as any command's
    // reply (a slow or loaded tool is no hung one), after its connection's folders. Without a
    // reply in that time it counts as not answering (not signalled: the caller tells of it).
    // True when the profile disables background removal or the tool is not connected, and when
    // it ended while asked (background_removal_tool_running then tells).
    bool background_removal_tool_responds();
    QString get_background_removal_tool_name() const;
    bool auto_mode_active();
    bool auto_mode_start();
    void auto_mode_stop();
    // The operator's choice of the automatic mode: on from an auto_mode_start that succeeded
    // until auto_mode_stop, whatever becomes of the program meanwhile. A program that ended and
    // is started again, or connects anew, is put back into the automatic mode while it is wanted
    // (after the commands and functions queued for it), so that the pictures of the next shot
    // are freed. The window's switch shows this.
    bool auto_mode_wanted() const { return auto_mode_wanted_; }
    // The selected tool is connected, or its program is running or starting: false once it has
    // ended and nothing started it again.
    bool background_removal_tool_launched() const;
    // What the camera and export folders hold for the tool's account (tool_result_account): the
    // camera pictures in groups of `pictures_per_position`, each with the result that carries
    // its name (or, where none carries a picture's name, by order). With folder_set::details,
    // the detail pictures and their results.
    tool_result_account::snapshot background_removal_results(
        int pictures_per_position, folder_set set = folder_set::regular) const;
    // The shot is armed: what the camera and export folders hold now was there before it, and
    // the account judges the results by what comes after.
    void arm_background_removal_results();
    // The regular folders' account is taken once per turn of the event loop and kept while
    // neither folder nor the account changed (a press asks it many times over, a report twice):
    // this drops it, and the next call looks at the folders anew.
    void drop_results_look() const { results_look_.reset(); }
    // The whole results of the detail pictures once every detail picture has one (0 while one
    // is missing or broken), counted as the account counts them: a file that is no result of a
    // detail picture counts for nothing.
    int detail_results_freed() const;
    // Moves the files of the export folder that are no result of the shot (the account's strays,
    // in groups of `pictures_per_position`) into "Cleanup", never replacing a file kept there:
    // the web spin is made of the folder as a whole. Their paths there are kept until the
    // temporary folders are cleaned up or the shot is filed, for Finalize to name. Returns those
    // that could not be moved and stay in the export folder.
    QStringList set_aside_strays(int pictures_per_position);
    const QStringList& strays_set_aside() const { return strays_set_aside_; }
    // The results the tool still owes: one for each group of `pictures_per_position` pictures
    // of the camera target or of the camera folder, whichever is more (pictures kept from an
    // earlier run count, whatever their shot), less the groups that have a whole result.
    // Finalize waits for them, and the tool's end tells them. The groups whose first picture is
    // in `left_out` (the shot is filed without them, as the operator chose at Finalize) count as
    // freed.
    int pictures_not_freed(int pictures_per_position, const QSet<QString>& left_out = {}) const;
    // The groups of camera pictures the tool is never handed (see tool_result_account::owed)
    // and that have no whole result: only the operator's choice completes their shot.
    QList<QStringList> background_removal_tool_beyond_freeing(int pictures_per_position) const
    {
        return result_account->beyond_freeing(
            background_removal_results(std::max(1, pictures_per_position)));
    }
    // The camera pictures of the shot that the tool has not freed are handed to it when it is
    // connected next and in its automatic mode: a program started anew takes as new only what
    // comes after, and the shot would wait for the others for good. Freed count as the account
    // counts them: the groups whose picture a whole result is named after. Forgotten once handed
    // over, and by background_removal_tool_forget_unfreed (the shot's pictures go). A program
    // connected in its automatic mode is handed them at once. A program new to its connection is
    // handed them without being asked when its automatic mode goes out while a shot's pictures
    // are counted (a program that ended in the shot, or was started in it). Nothing is handed
    // twice to one program, unless its connection closed before it replied, or the result came
    // back broken.
    void background_removal_tool_hand_over_unfreed(int pictures_per_position);
    // The same for every group without a whole result, also those handed over before: their
    // results could not be written, or came back broken.
    void background_removal_tool_hand_over_again(int pictures_per_position);
    // The results in the export folder cannot be told apart by their order: the folder is set
    // aside whole into "Cleanup", and every group of the shot is handed to a program in its
    // automatic mode again, in order, so that the results it numbers now go as the groups go.
    // The path the results went to; empty when the folder could not be set aside (nothing is
    // handed then).
    QString background_removal_tool_hand_over_all_again(int pictures_per_position);
    void background_removal_tool_forget_unfreed();
    // The program in its automatic mode paired `groups` (camera pictures in groups of
    // `pictures_per_position`) otherwise: what it made of them is no result of theirs
    // (tool_result_account::redo), and they are handed to it once it is idle, its work on the
    // other pairing done, so that nothing it made of that pairing is taken for theirs.
    void background_removal_tool_redo(const QList<QStringList>& groups, int pictures_per_position);
    // The results owed for pictures that the connected program has not been handed (one for
    // each group of `pictures_per_position`): in its automatic mode it took them as old, and
    // frees them only when handed them.
    int background_removal_tool_unfreed_not_handed_over(int pictures_per_position) const;
    // Of those, the groups (as their first pictures' paths) that came into the camera folder
    // after the program's automatic mode went out: it took them up as new, yet no whole result
    // of them is there.
    QStringList background_removal_tool_owed_newcomers(int pictures_per_position) const;
    // The pictures not freed, as groups of a picture and its mask (or a picture alone), in
    // natural order (see background_removal_results).
    QList<QStringList> unfreed_camera_pictures(int pictures_per_position) const;
    // Pictures handed over for the shot since the last forget_unfreed and taken by the program:
    // a tool that took them and is idle, yet has not freed them, will not free them by itself.
    int background_removal_tool_pictures_handed_over() const
    {
        return result_account->pictures_taken();
    }
    // Of the groups handed over, those whose save the program answered it could not do (it
    // does not know the save): handed again, it would answer so again.
    int background_removal_tool_saves_refused() const { return result_account->saves_refused(); }
    // Counts every hand-over sent to the program: an answer it gave to a question sent before
    // the count moved says nothing of what it was handed since.
    quint64 background_removal_hand_overs() const { return hand_overs_sent; }
    // Why the tool's export folder for regular shots cannot take a result now, in the system's
    // words ("Read-only file system", "No space left on device"); empty when it can.
    QString background_removal_export_problem() const;
    // The shot's sequence has ended: a held automatic mode goes out with the pictures that came,
    // without waiting for the camera's target any longer; at the camera watch's next look, or,
    // `now` (a Finalize pressed after the sequence), at once.
    void background_removal_tool_shot_taken(bool now = false);
    // The pictures the camera did not deliver: the shot's sequence has ended short of the
    // camera's target and no picture has come for the bound since the last trigger or the last
    // picture (a camera that delivers late delivers within it). 0 while a late picture may still
    // come.
    int camera_missed_pictures() const;
    // The automatic mode is due in the program and waits for the shot's pictures: until they are
    // in (or the camera is known to have missed) the program frees none of them.
    bool auto_mode_waits_for_pictures() const { return auto_mode_held; }
    // Long enough for a camera that writes its last picture late on a loaded machine.
    static constexpr int default_missed_picture_bound_ms = 10000;
    void set_missed_picture_bound(int milliseconds) { missed_picture_bound_ms = milliseconds; }
    // After a finalised or cancelled shot: the brush saved, the images cleared and the newcomer
    // detection reset (`set` the folders to clear), as the window's end of a shot does. What a
    // connection lost meanwhile did not deliver is sent once it is made again, followed by the
    // hand-over of what a shot under way by then has not had freed.
    void background_removal_tool_reset_after_shot(folder_set set);
    // An empty or missing brush file loads the default brush.
    void background_removal_tool_set_brush(QString file);
    void background_removal_tool_save_brush();
    void background_removal_tool_reset_detect_newcomer();
    void background_removal_tool_shutdown();
    // The native copy of the default brush; empty when it could not be made.
    QString default_brush_path() const;

    // Web spin. `tour` (may be null) must outlive the export it is given to: its hotspots are
    // read when the tool has connected.
    bool start_korvelle(bool with_interior, bool with_spb_data, const hotspot_source* tour);
    void shutdown_korvelle();
    // At the application's close: asks the running background-removal and web-spin tools to
    // quit.
    void shutdown();
    // The record of the web-spin exports is the shot's (its end decides on them): kept in
    // `ledger` from now on, which outlives the copier or is handed back (nullptr: the copier's
    // own). Only while no export is under way.
    void keep_web_spin_exports_in(web_spin_exports* ledger);
    // Likewise the account of what the background-removal program was handed and took: the
    // pairs it owes are the shot's, and end with it.
    void keep_tool_account_in(tool_result_account* account);
    // Exports handed to the web-spin tool and not yet reported done.
    int korvelle_exports_under_way() const { return exports->size(); }
    // Those of the shot under way: an export begun for a shot that has been finalised or
    // cancelled since holds no later shot.
    int korvelle_exports_of_shot() const { return exports->of_shot(); }
    // Those of the shot under way that did not report within the report limit (told by
    // korvelle_not_answering).
    int korvelle_exports_of_shot_overdue() const { return exports->overdue_of_shot(); }
    // The shot under way has been finalised or cancelled: the exports under way belong to it,
    // not to the next. What the program makes of them is set aside when they end; one not yet
    // handed to the program is dropped.
    void korvelle_shot_over();
    // The shot's export whose report a dropped connection lost is made once its output is whole:
    // settled as reported (korvelle_done). True when one was.
    bool settle_korvelle_export_made();
    // The program has replied to every command of the export it has: only then can its output
    // make it an export made.
    bool korvelle_export_answered() const
    {
        const web_spin_exports::record* job = exports->front();
        return job && job->sent_on != 0 && !job->commands.isEmpty()
            && job->replied >= job->commands.size();
    }
    // Results matched by their order whose names do not go as their positions go (a result
    // handed over again numbered after the others) are named after their positions' first
    // pictures, as the programs name results: the web spin's frames follow the names.
    void name_results_after_positions(int pictures_per_position);
    // What the web-spin export folder holds now (see web_spin_folder).
    web_spin_folder web_spin_folder_state() const;
    // The files a web spin of the shot is made of, as they are now: name -> "size:modified"
    // of the web-spin input folder's files (the results of the background removal, or the
    // camera pictures without it), or, given `names`, of those alone.
    QMap<QString, QString> web_spin_input_state(const QStringList* names = nullptr) const;
    // How long an export may go from its start without its report before the tool counts as not
    // answering: long enough for a slow export of many positions. For tests.
    void set_korvelle_report_limit(int milliseconds) { korvelle_report_limit_ms = milliseconds; }
    int korvelle_report_limit() const { return korvelle_report_limit_ms; }
    // The report limit as the operator reads it ("20 minutes").
    QString korvelle_report_limit_text() const;
    static constexpr int korvelle_report_limit_default_ms = 20 * 60 * 1000;

    // Crop and resize. The tool is never started here; it must already run.
    bool vasquill_present();
    // One folder of the current shot (`subfolder`: a folder of that name in the product folder
    // instead). False when the tool is not reachable, the folder is missing or refused, or the
    // tool did not accept the task.
    bool send_to_vasquill(path_type type, const QString& subfolder);
    // True when the tool accepted the task.
    bool send_to_vasquill(const QString& source_path, const QString& project,
        const QString& product_id, const QString& label, path_type type);
    // Every finalised folder of every product folder in `root` whose setting is on; true when
    // the tool accepted every task (also when there was none).
    bool send_all_to_vasquill(const QString& root);
    // The label of a finalised shot, read back from the file names in `folder`; empty when
    // none carries one.
    static QString vasquill_label(
        const QString& folder, const QString& root, const QString& product_folder);

    // Where the four tools' endpoints are connected to. Tests point them at simulators that
    // listen on ports of their own choosing.
    void set_tool_port_lookup(const ov::ipc_v2::port_lookup& lookup);
    ipc_wrapper& tool_dolmarin() { return dolmarin_tool; }
    ipc_wrapper& tool_fendrake() { return fendrake_tool; }
    ipc_wrapper& tool_korvelle() { return korvelle_tool; }
    ov::ipc_v2_client& tool_vasquill() { return vasquill_client; }

signals:
    void camera_file_count_reached();
    void camera_file_count_update(int count);
    void detail_file_count_update(int count);
    // The masking or the chroma-keying tool saved an image.
    void dolmarin_done();
    void fendrake_done();
    // The web-spin tool finished an export.
    void korvelle_done();
    // The web-spin tool ended while an export was under way; no korvelle_done will follow for
    // it. The operator has been told.
    void korvelle_failed();
    // An export went longer than the report limit without its report; once for each export.
    // The operator has been told.
    void korvelle_not_answering();
    // The background-removal tool did not answer a command in time: once, when it stops
    // answering, until it answers again. `tool` is its display name.
    void background_removal_tool_not_answering(const QString& tool);
    // A command to a companion program (`tool`, its display name) waits for its answer, up to
    // `limit_ms`, and the window takes no input meanwhile; tool_wait_ended() follows when the
    // wait is over. A wait that begins inside another ends before it.
    void tool_wait_begun(const QString& tool, int limit_ms);
    void tool_wait_ended();
    // The selected background-removal tool's program ended without having been asked to quit.
    // `tool` is its display name.
    void background_removal_tool_ended(const QString& tool);
    // Its connection closed while its program runs on; it is being made again.
    void background_removal_tool_connection_lost(const QString& tool);
    // The selected background-removal tool is connected (after its folders, its automatic mode
    // and the hand-over): `taken_up_again` when it is the program that ran on after its
    // connection was lost. What it saved while no report of it could come is in the folders.
    void background_removal_tool_connected(const QString& tool, bool taken_up_again);
    void pannellum_multires_done(bool success);
    // How far a batch of metadata writes is: `done` of `total` pictures.
    void metadata_progress(int done, int total);
    // How far the tile run is, on the GUI thread: `step` of `steps`.
    void pannellum_multires_progress(int step, int steps);

private:
    bool workspace_usable() const;
    bool names_usable() const;
    bool stays_inside_workspace(const QString& path) const;
    QString folder_of(folder_set set) const;
    // The tags write_exif_info writes, from the current names and settings.
    ov::exiftool::tag_map exif_tags() const;
    // Writes `tags` into the picture through a tagged copy renamed over it; a temporary that
    // ExifTool left beside it goes into `keep` ("Cleanup"). Why it could not, for the operator;
    // empty when it was written. Any thread.
    QString tag_picture(const QString& path, const ov::exiftool::tag_map& tags, ov::exiftool& exif,
        const QString& keep);
    static void progress(const QString& text);
    // Of `paths`, the pictures that carry every tag of `tags` with its value already, read back
    // with ExifTool on a worker thread while this thread waits (see wait_for_worker). A picture
    // that cannot be read counts as one without them.
    QStringList carrying_tags(
        const QStringList& paths, const ov::exiftool::tag_map& tags, QWidget* parent);

    // Finalisation steps (file_copier_finalize.cpp).
    struct file_folders {
        path_type source;
        bool with_brush_files;
    };
    // The temporary folders whose files the profile finalises one by one, in their order.
    std::vector<file_folders> finalised_file_folders() const;
    // The project folder and the folders the files are finalised into.
    std::vector<path_type> finalised_target_types() const;
    // The links a plan found in the temporary folders; none of them is finalised or uploaded.
    struct links_found {
        // Among the files of a folder finalised file by file (dangling ones too): they stay.
        QStringList left;
        // A folder moved whole that is itself a link, by its target folder: it stays.
        QMap<QString, QString> folders;
        // Inside a folder moved whole, by its target folder: they move with it, and are named by
        // their paths there.
        QMap<QString, QStringList> carried;
        bool empty() const { return left.isEmpty() && folders.isEmpty() && carried.isEmpty(); }
    };
    // One warning naming the links a plan found.
    void tell_links_left(const links_found& links, QWidget* parent) const;
    // Every move of the shot, of every kind, in the order they are made; `carried` are the moves
    // of an interrupted run of the same shot, whose numbers the new ones go on after. The links
    // found in the temporary folders are added to `links`.
    finalisation_journal plan_finalisation(const std::vector<finalisation_journal::move>& carried,
        links_found& links, const filed_scope& scope) const;
    void plan_folder(
        finalisation_journal& plan, path_type source, path_type target, links_found& links) const;
    void plan_files(finalisation_journal& plan, path_type source, path_type target,
        bool with_brush_files, links_found& links, const filed_scope& scope) const;
    // ExifTool's temporaries in the folders finalised file by file go into "Cleanup", as one
    // beside a finalised picture does.
    void keep_exiftool_leftovers();
    // The temporary folders emptied into "Cleanup" (or, `unsafe`, by deleting them).
    bool cleanup_folders(bool unsafe);
    static QString folder_of_file(const QString& path);
    // The English name of a folder move's data, "360Korvelle" or "360° Interior tiles" (marked
    // with QT_TR_NOOP): the log names it so, the operator's box in the program's language.
    const char* folder_display_name(const QString& target) const;
    static bool same_bytes(const QString& first, const QString& second);
    // Moves a whole folder into place, putting an earlier one of the target aside and bringing
    // it back when the new one cannot move in. Any thread.
    bool place_folder(const QString& source, const QString& target, const char* display_name);
    // After a folder move that a kill may have cut short: the earlier folder put aside goes when
    // the new one is in place, and comes back when it is not.
    void settle_asides(const QString& target, const char* display_name);
    // Moves one file of the plan into place (never over anything but the file the plan replaces)
    // and says where it went; empty when it could not be moved. Any thread.
    QString place_file(const finalisation_journal::move& planned);
    // Moves the journal's file moves `first` to `last` (exclusive) on a worker thread; returns,
    // for each, where the file went, or empty when it could not be moved (logged with the
    // system's reason).
    std::vector<QString> run_moves(
        const finalisation_journal& plan, std::size_t first, std::size_t last, QWidget* parent);
    // Runs `work` on a worker thread while this thread waits in a local event loop without the
    // operator's input; a progress window with `text` shows over `parent` when it lasts, and
    // `reached` hears of each step the work counts, in order, on this thread.
    void wait_for_worker(const QString& text, int total, QWidget* parent,
        const std::function<void(std::atomic<int>& done)>& work,
        const std::function<void(int done)>& reached = {});
    // The folder a temporary folder is finalised into, and the name the folder moves show.
    static path_type target_of(path_type temporary);
    // The path of a folder of the given shot's project (the current names for get_path).
    QString path_for(path_type type, const QString& project, const QString& product) const;
    // What is now at a move's target counts as the moved file (not the earlier file it replaced,
    // nor nothing).
    static bool arrived(const finalisation_journal::move& planned);
    // Saves the journal on the way of finalize or complete_journal; a failure is kept for
    // take_journal_not_saved.
    void save_journal_on_the_way(const finalisation_journal& plan, QWidget* parent);
    int moves_done = 0;
    bool journal_not_saved = false;
    QString journal_not_saved_cause;

    // The scan thread's share of the watches: `work` runs there, `done` back here with its
    // result, both in the order they were asked for.
    void on_scan_thread(std::function<int(workspace_scanner&, file_operations&)> work,
        std::function<void(int)> done);
    void deliver_scans();
    void camera_tick();
    void details_tick();

    QTimer camera_count_timer;
    QMetaObject::Connection camera_count_connection;
    QTimer details_timer;
    QMetaObject::Connection details_connection;
    int last_camera_count = -1;
    int last_detail_count = -1;
    QString workspace_dir;
    QString project_name;
    QString product_id;
    QString label_name;
    std::array<path_entry, path_type_count> paths;
    ov::application_log& log;
    int camera_count = 0;
    int camera_count_target = 0;
    // The target a start of the count set with the files there counted by its caller, until the
    // scan thread has taken it up (0 then).
    int camera_count_pending = 0;
    bool past_target = false;
    // The target of this arming was reported reached.
    bool target_reported = false;
    QStringList camera_pictures_counted;
    QSet<QString> camera_name_snapshot;

    // The tile generator lives on tile_thread from construction to destruction and goes with
    // the thread's end; it is reached only through queued calls and signals.
    void start_tile_thread();
    void stop_tile_thread();
    QThread tile_thread;
    ov::pannellum_multires_generator* tile_generator = nullptr;

    std::shared_ptr<file_operations> file_ops;
    QThread scan_thread;
    workspace_scanner* scanner = nullptr;
    // Each run of a watch has its own epoch; results of an earlier run are dropped.
    quint64 camera_epoch = 0;
    std::atomic<quint64> details_epoch { 0 };
    bool camera_tick_pending = false;
    bool details_tick_pending = false;

    // Companion programs.
    void setup_tools();
    void load_tool_settings();
    // `delivered` (when given) hears whether the program replied.
    QVariant call_tool(ipc_wrapper& tool, const QString& command, const QVariantMap& arguments,
        int timeout_ms, const std::function<void(bool replied)>& delivered = {});
    int background_removal_method() const;
    bool background_removal_disabled() const;
    void queue_on_background_removal_tool(const QString& command, const QVariantMap& arguments);
    QString checked_tool_folder(path_type type, const char* purpose) const;
    void on_korvelle_failed();
    // Sends what each export under way still owes the web-spin tool (see korvelle_export) on the
    // connection up now, unless it went out on it already.
    void send_korvelle_exports();
    void on_korvelle_export_reported();
    void on_korvelle_report_overdue(quint64 id);
    // How the export in the program ended (see web_spin_exports).
    enum class korvelle_end { reported, refused, bound };
    void end_front_korvelle_export(korvelle_end how);
    // What an ended shot's export wrote could not be set aside: an export written over it would
    // mix the two shots' web spins. The exports that wait end, the shot's own told as failed.
    void hold_korvelle_exports_behind_output();
    // The front export has had its Export taken and its output is whole (index.html is written
    // last): made, though a dropped connection lost its report.
    bool front_korvelle_export_made() const;
    // The newest index.html of the export folder, or an invalid time: what an export writes
    // last, told apart from what lay there before it.
    QDateTime korvelle_index_written() const;
    bool vasquill_source_allowed(const QString& source_path, const QStringList& names) const;

    ipc_wrapper korvelle_tool { QStringLiteral("ov.360korvelle.ipc"),
        QStringLiteral("360 Korvelle"), true, 30000 };
    ipc_wrapper dolmarin_tool { QStringLiteral("ov.dolmarin.ipc"), QStringLiteral("Dolmarin"), true,
        30000 };
    ipc_wrapper fendrake_tool { QStringLiteral("ov.fendrake.ipc"), QStringLiteral("Fendrake"), true,
        30000 };
    ov::ipc_v2_client vasquill_client;
    // Kept while the connection is being made again to the program that runs on after its
    // connection closed: the connection taken up again finds the program as it left it.
    bool auto_mode = false;
    bool auto_mode_wanted_ = false;
    // The automatic mode is due in the connected program, and waits until the shot's pictures
    // are in (see enable_auto_mode).
    bool auto_mode_held = false;
    // The shot's sequence has ended: no picture of it comes any more, whatever the target says.
    bool pictures_all_taken = false;
    // Since the last trigger of the sequence, or the last picture counted after it.
    QElapsedTimer since_last_picture;
    int missed_picture_bound_ms = default_missed_picture_bound_ms;
    // The connection has not sent the automatic mode yet.
    bool first_auto_mode_of_connection = true;
    // What the program was handed and took (see tool_result_account): none is handed to it
    // twice. Kept by the shot's end when it lends one (see keep_tool_account_in).
    tool_result_account own_account;
    tool_result_account* result_account = &own_account;
    // The detail pictures' results: whether one is still being written.
    mutable tool_result_account detail_account;
    quint64 hand_overs_sent = 0;
    // The camera pictures in the folder when the automatic mode last went out: the program took
    // them as old.
    QSet<QString> seen_at_auto_mode;
    QStringList strays_set_aside_;
    struct results_look {
        int per_position = 0;
        const tool_result_account* account = nullptr;
        quint64 generation = 0;
        QString folders;
        qint64 camera_folder = 0;
        qint64 export_folder = 0;
        tool_result_account::snapshot seen;
    };
    mutable std::optional<results_look> results_look_;
    // Drops the kept look at the end of the turn: a file rewritten in place changes no folder.
    mutable QTimer results_look_end;
    // The reset of the end of a shot is owed to the program whose connection is being made again
    // (the folder set it clears).
    std::optional<folder_set> reset_owed;
    // The folder set the last connection was told at its setup.
    std::optional<folder_set> folders_told;
    // Sends the newcomer detection's reset of the end of a shot (after its clearing of `set`);
    // a connection that closes before the program replied leaves the end of the shot owed.
    void send_newcomer_reset(ipc_wrapper& tool, folder_set set);
    void enable_auto_mode(ipc_wrapper& tool);
    // The shot's pictures are in (`pictures_in`), or no longer counted (its count was reset:
    // finalised or cancelled, nothing to hand over): a held automatic mode goes out.
    void release_held_auto_mode(bool pictures_in);
    // A shot's camera pictures are counted (its count is armed, and not yet finalised or
    // cancelled).
    bool shot_pictures_armed() const;
    // "IsBusy", its reply waited for up to `wait_ms` (see background_removal_tool_state).
    // `asked_again`: the question is asked anew on a connection made again under it.
    tool_state ask_background_removal_tool_busy(
        int wait_ms, bool announce, bool asked_again = false);
    // The selected tool is connected: the automatic mode is sent again when it is wanted and the
    // connection has not got it.
    void restore_auto_mode(ipc_wrapper& tool);
    // The hand-over goes with the automatic mode (enable_auto_mode), to a program in it: the
    // groups are those not freed as the mode is sent, so that no picture is taken up twice nor
    // left out, and none the operator has freed by hand meanwhile is sent again.
    void hand_over_unfreed(ipc_wrapper& tool);
    // The program reported a result saved: the account counts it against what came.
    void note_result_saved(const ipc_wrapper& tool);
    // On a connection taken up again: asks the program whether it is busy and hands over what it
    // owes once it is idle (`asked_before` questions of this connection have found it busy).
    void hand_over_when_idle(ipc_wrapper& tool, int asked_before);
    // The connection whose program is being waited for to be idle before a hand-over; 0: none.
    quint64 idle_wait_connection = 0;
    static constexpr int idle_wait_interval_ms = 500;
    static constexpr int idle_wait_tries = 40;
    void hand_over(ipc_wrapper& tool, const QList<QStringList>& groups);
    // A picture that came after the automatic mode went out (late past the bound) whose partner
    // the program took as old: the program holds it as a newcomer without a partner, busy for
    // good. It forgets it and is handed the pair.
    void hand_over_split_groups();
    int unfreed_per_position = 0;
    // What a connection to the background-removal tool begins with (see
    // start_background_removal_tool).
    void send_tool_folders(ipc_wrapper& tool);
    folder_set tool_folders() const;
    void choose_tool_folders(folder_set set);
    // For a command that points the selected tool at `set`: true when its program exists and
    // its connection is set up, so that the command goes now; otherwise `set` is chosen for the
    // connection to come, and the program is started (a missing one is told of).
    bool takes_folder_command_now(folder_set set);
    // The commands that point the tool at `set`'s folders; none when the folder cannot be made.
    std::optional<ipc_command> export_location_command(folder_set set) const;
    std::optional<ipc_command> clear_images_command(folder_set set) const;
    // Set by the calls that point the tool at a folder set; until then the profile's default.
    std::optional<folder_set> tool_folder_choice;
    // Live unawaited_tool_commands scopes.
    int unawaited_scopes = 0;
    // The connection of each background-removal tool last told as connected.
    QHash<const ipc_wrapper*, quint64> connection_told;
    std::unique_ptr<QTemporaryFile> default_brush_file;
    web_spin_exports own_exports;
    web_spin_exports* exports = &own_exports;
    int korvelle_report_limit_ms = korvelle_report_limit_default_ms;
};
