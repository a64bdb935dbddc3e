// The end of a shot: the crop tool's check, the move into the project folders, the reset of the
// background-removal tool, the upload packages with their clean-up record, the shot record and
// the return to idle. Also the handlers that finish a package's bookkeeping when it is done,
// and the guard that keeps the clean-up of old uploads from removing folders still in use.
#include "mainwindow/main_window.h"

#include "config/application_config.h"
#include "config/settings_keys.h"
#include "ov/upload/s3/amazon_s3_upload_package.h"
#include "ov/upload/upload_package.h"
#include "ov/upload/upload_provider.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/message_box.h"
#include "pipeline/workspace/file_operations.h"
#include "pipeline/workspace/finalisation_journal.h"
#include "shooting/s3_prefix.h"
#include "uploads/media_service/tarsken_media_service_package.h"
#ifdef TESSALINE_WITH_S3_UPLOADS
#include "uploads/s3/amazon_s3_upload_provider_ts.h"
#endif

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <QtSql/QSqlQuery>
#include <QtSql/QSqlRecord>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

const QString view_exterior = QStringLiteral("EXTERIOR");
const QString view_interior = QStringLiteral("INTERIOR");
const QString view_details = QStringLiteral("DETAILS");

// A folder path in one form for comparisons: absolute, cleaned, without a trailing "/".
QString folder_key(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool lies_inside(const QString& path, const QString& folder)
{
    return path.startsWith(folder + QLatin1Char('/'));
}

// Whether the move brings files into the folder a package of the kind carries.
bool moves_into(const finalisation_journal::move& planned, const QString& folder, bool recursive)
{
    const QString to = QDir::cleanPath(planned.to);
    const QString kind = QDir::cleanPath(folder);
    if (planned.folder)
        return to == kind || lies_inside(kind, to) || lies_inside(to, kind);
    const QString into = QFileInfo(to).absolutePath();
    return into == kind || (recursive && lies_inside(into, kind));
}

// Notes in the journal which of its moves' files the package carries; true when a move was
// not noted yet.
bool mark_uploaded(finalisation_journal& journal, const QStringList& files)
{
    QSet<QString> carried;
    for (const QString& file : files)
        carried.insert(QDir::cleanPath(file));
    bool noted = false;
    for (finalisation_journal::move& planned : journal.moves) {
        const QString to = QDir::cleanPath(planned.to);
        bool carries = false;
        if (!planned.folder) {
            carries = carried.contains(to);
        } else {
            carries = std::any_of(carried.begin(), carried.end(),
                [&to](const QString& file) { return lies_inside(file, to); });
        }
        if (carries && !planned.uploaded) {
            planned.uploaded = true;
            noted = true;
        }
    }
    return noted;
}

// Whether a package the queue holds is one of this shot's, of the kind `key`: its upload group
// is the shot's. The group is in the journal before the first package is queued, and a package
// the journal could not note is taken back, so a package of another group is another end of a
// shot's (an earlier finalisation of the same product, or a run whose journal was lost): its
// files may share this shot's names, or lie in a folder a move of this shot replaced whole (the
// web spin's export), so nothing it carries says what this shot sent. Such a package that has not
// started is superseded by this shot's own package of the kind (supersede_earlier_packages).
bool of_this_shot(const ov::upload_package& package, const QString& group, const QString& key)
{
    return package.get_userdata().value(QStringLiteral("kind")).toString() == key
        && package.get_auto_clean_uuid() == group;
}

// Whether two packages put their files in the same place: under the same prefix in S3, or as
// the same view of the same vehicle at the media service.
bool same_destination(const ov::upload_package& a, const ov::upload_package& b)
{
    const auto* s3_a = qobject_cast<const ov::amazon_s3_upload_package*>(&a);
    const auto* s3_b = qobject_cast<const ov::amazon_s3_upload_package*>(&b);
    if (s3_a && s3_b)
        return s3_a->get_prefix() == s3_b->get_prefix();
    const auto* media_a = qobject_cast<const tarsken_media_service_package*>(&a);
    const auto* media_b = qobject_cast<const tarsken_media_service_package*>(&b);
    if (media_a && media_b)
        return media_a->get_vin() == media_b->get_vin()
            && media_a->get_view_type() == media_b->get_view_type();
    return false;
}

// The mark of a package that carries a kind's files again because they changed after its first
// package was queued.
const QString changed_files_mark = QStringLiteral("changed_files");

// The folder a package's files were added from (each local file is it, "/" and the file's
// relative path), as folder_key gives it; empty when they do not agree or there are none.
QString added_from(const ov::upload_package& package)
{
    const QStringList& local = package.get_local_files();
    const QStringList& relative = package.get_relative_files();
    if (local.isEmpty() || local.size() != relative.size())
        return QString();
    QString folder;
    for (int i = 0; i < local.size(); ++i) {
        const QString suffix = QLatin1Char('/') + relative[i];
        if (relative[i].isEmpty() || !local[i].endsWith(suffix))
            return QString();
        const QString from = folder_key(local[i].left(local[i].size() - suffix.size()));
        if (folder.isNull())
            folder = from;
        else if (from != folder)
            return QString();
    }
    return folder;
}

// Whether `later`, which sends what `folder` (as folder_key gives it) holds now, replaces
// `earlier`: a package of the same kind and destination, of another finalisation, not sent
// yet, whose files all lie in that folder.
bool replaces(
    const ov::upload_package& later, const QString& folder, const ov::upload_package& earlier)
{
    const QStringList files = earlier.get_local_files();
    return &earlier != &later
        && earlier.get_userdata().value(QStringLiteral("kind")).toString()
        == later.get_userdata().value(QStringLiteral("kind")).toString()
        && earlier.get_auto_clean_uuid() != later.get_auto_clean_uuid()
        && earlier.get_state() != ov::upload_package_state::done && same_destination(earlier, later)
        && std::all_of(files.begin(), files.end(),
            [&folder](const QString& file) { return lies_inside(folder_key(file), folder); });
}

// The mark of a package superseded by a later finalisation of its product while its transfer
// was on its way: it leaves the queue once the transfer stops, also after a restart.
const QString superseded_mark = QStringLiteral("superseded");

} // namespace

void MainWindow::run_finalize(bool with_web_spin)
{
    const std::shared_ptr<application_config> config = application_config::instance();
    const bool send_originals = settings_keys::send_originals_to_vql.value(settings_).toBool();
    const bool send_extracted_originals
        = settings_keys::send_extracted_originals_to_vql.value(settings_).toBool();
    const bool send_details = settings_keys::send_details_to_vql.value(settings_).toBool();
    const bool send_extracted_details
        = settings_keys::send_extracted_details_to_vql.value(settings_).toBool();

    const bool vasquill_present = copier_.vasquill_present();
    const bool vasquill_needed = config->details_only
        ? (send_details || send_extracted_details)
        : (send_originals || send_extracted_originals || send_details || send_extracted_details);
    if (vasquill_needed && !vasquill_present) {
        ov::message_box::critical(this, tr("Can't communicate with Vasquill"),
            tr("Communication with Vasquill failed.\nPlease make sure it's running and try "
               "finalizing your shot again\nor disable the Vasquill integration in the settings "
               "dialog."),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }

    shot_.finalisation_begun();
    // Stopped before the shot is filed, the shot goes on as it was.
    const auto filing_over = qScopeGuard([this] {
        if (shot_.ending().filing())
            shot_.filing_given_up();
    });

    // The moves, the journal and the metadata are written while the event loop runs: nothing
    // that waits in it (the start's resumption of an interrupted shot) may take this shot's
    // journal for an interrupted one, and the database's complaints of the whole end are told
    // together once it is over.
    end_of_shot_running_ = true;
    const std::shared_ptr<void> over(nullptr, [this](void*) {
        end_of_shot_running_ = false;
        show_database_failures();
    });

    // An end of a shot that was cut short is completed first; when it was what the operator
    // wanted to finish and nothing else waits, the finalisation ends there. While it cannot be
    // completed nothing new is finalised: the box has said why.
    resuming_from_finalize_ = true;
    const resumption resumed = resume_end_of_shot();
    resuming_from_finalize_ = false;
    if (resumed == resumption::blocked || resumed == resumption::uploads_waiting)
        return;
    bool nothing_left = resumed != resumption::none && copier_.check_temp_folders_empty();
    bool planned = true;
    // Filed with the pictures the press was given: one the camera delivers while the shot is
    // filed is no picture of it, nor is what the program makes of it.
    filed_scope scope;
    scope.left_out = shot_.ending().left_out_pictures();
    scope.of_shot = shot_.ending().camera_when_filed();
    scope.web_spin = with_web_spin;
    const bool finalised = nothing_left || copier_.finalize(this, &planned, scope);
    // A save of the journal that failed on the way is told with this end of the shot's own.
    take_copier_journal_not_saved();
    if (!finalised) {
        // file_copier has told why nothing was finalised; a journal it left behind is told too.
        if (!journal_not_saved_.isEmpty()) {
            if (const std::optional<finalisation_journal> left = copier_.load_journal(nullptr))
                tell_journal_not_saved({}, left->project, left->product_id);
            journal_not_saved_.clear();
        }
        return;
    }
    if (!planned) {
        // Only what is no picture of the shot was left (links, ExifTool's leftovers): the
        // product's results in its folders are those of its last finalisation, which queued
        // them. Queued again, every one of them would be sent a second time.
        qInfo("MainWindow: the finalisation of %s/%s moved nothing; nothing is queued for upload",
            qUtf8Printable(copier_.get_project_name()), qUtf8Printable(copier_.get_product_id()));
        nothing_left = true;
    }
    // The shot's pictures have left the camera folder: its count and target belong to no shot
    // any more, and the next shot's checks must not compare against them.
    copier_.stop_signal_on_camera_image_count();
    copier_.reset_camera_count();

    const bool removal = shot_.plan_in_force().removes_background()
        || settings_keys::removes_background(
            settings_keys::postprocessing_method_detail.value(settings_).toInt());
    // A program whose connection is being made again gets it once it is: it would take the
    // next shot's pictures, named as this one's, as seen.
    if (!config->disable_background_removal_support && removal)
        copier_.background_removal_tool_reset_after_shot(
            config->details_only ? folder_set::details : folder_set::regular);

    // The journal of this shot's end follows each step, so that a crash in between completes
    // the rest at the next start, doing a step twice at most and never skipping one.
    std::optional<finalisation_journal> journal;
    if (!nothing_left)
        journal = copier_.load_journal(nullptr);
    // Only this shot's journal: finalize wrote it for the names now in the panel.
    if (journal
        && (journal->project != copier_.get_project_name()
            || journal->product_id != copier_.get_product_id()
            || journal->label != copier_.get_label_name()))
        journal.reset();
    upload_outcome uploads;
    if (!nothing_left && upload_provider_)
        uploads = prepare_upload_packages(journal ? &*journal : nullptr);
    tell_uploads_not_queued(uploads.refused);
    if (journal) {
        // Packages the queue refused, kinds whose files are not all in place and kinds the
        // journal could not note keep the journal before its queueing: the next start or
        // Finalize queues them, and only them. What the queueing changed is saved already.
        if (uploads.refused.isEmpty() && uploads.waiting.isEmpty() && uploads.unrecorded.isEmpty()
            && journal->at != finalisation_journal::stage::queued) {
            journal->at = finalisation_journal::stage::queued;
            save_end_of_shot_journal(*journal);
        }
    }
    finalisation_journal::step(QStringLiteral("queued"));

    if (vasquill_present && !nothing_left) {
        const QString none;
        if (!config->details_only) {
            if (send_originals)
                copier_.send_to_vasquill(path_type::originals, none);
            if (send_extracted_originals)
                copier_.send_to_vasquill(path_type::extracted, none);
        }
        if (send_details)
            copier_.send_to_vasquill(path_type::details, none);
        if (send_extracted_details)
            copier_.send_to_vasquill(path_type::extracted_details, none);
    }

    if (config->enable_shot_dupe_check) {
        if (!nothing_left)
            record_shot(shot_.current_shot_name());
        shot_.forget_shot_name();
    }
    if (journal) {
        if (journal->at == finalisation_journal::stage::queued) {
            journal->at = finalisation_journal::stage::recorded;
            save_end_of_shot_journal(*journal);
        }
        finalisation_journal::step(QStringLiteral("recorded"));
        // Files that could not be moved, pictures still without metadata and packages that
        // could not be queued keep the journal, so that a later Finalize or start moves them to
        // their planned names, tags and queues them.
        if (journal->at == finalisation_journal::stage::recorded
            && copier_.pending_moves(*journal) == 0 && journal->pictures_without_metadata() == 0) {
            copier_.remove_journal();
            finalisation_journal::step(QStringLiteral("removed"));
        }
        tell_journal_not_saved(uploads.unrecorded, journal->project, journal->product_id);
    }

    shot_.shot_finalised();
    reset_name_panel();
    reset_progress_panel();
    if (button_start_360korvelle_)
        button_start_360korvelle_->setEnabled(false);
    enable_name_panel();
    enable_action_panel(false);
    reset_completion_indicators();
    loaded_brush_ = 0;
    last_brush_preset_id_ = 0;
}

bool MainWindow::finalize_completes_interrupted_end()
{
    if (!QFileInfo::exists(finalisation_journal::path_in(copier_.get_workspace_dir())))
        return false;
    for (const path_type type : file_copier::tmp_types) {
        if (!copier_.shot_files(type).empty())
            return false;
    }
    // Without run_finalize's mark of its own resumption (resuming_from_finalize_): a press
    // handled while an end of a shot waits in an event loop finds that end's journal, which is
    // no interrupted one, and the resumption refuses it. Otherwise the resumption marks itself as
    // an end of a shot, and tells what the database and the queue refused once it is over, after
    // its own box, as inside run_finalize.
    bool told = false;
    resume_end_of_shot(false, &told);
    return told;
}

std::optional<std::vector<MainWindow::upload_part>> MainWindow::upload_parts()
{
    const std::shared_ptr<application_config> config = application_config::instance();
    std::vector<upload_part> parts;

    if (config->branding_id == QLatin1String("tarsken")) {
        const QString vin = copier_.get_product_id();
        const QString html = copier_.get_path(path_type::html_360);
        const bool extracted_details = settings_keys::removes_background(
            settings_keys::postprocessing_method_detail.value(settings_).toInt());
        const QString details = copier_.get_path(
            extracted_details ? path_type::extracted_details : path_type::details);
        const auto view = [this, vin](const QString& view_type) {
            return [this, vin, view_type](int) {
                const int revision = view_type == view_exterior
                    ? database_.get_current_exterior_revision(vin) + 1
                    : view_type == view_interior ? database_.get_current_interior_revision(vin) + 1
                                                 : 0;
                auto package
                    = std::make_shared<tarsken_media_service_package>(vin, view_type, revision);
                connect_media_service_revision(package.get());
                return std::shared_ptr<ov::upload_package>(package);
            };
        };
        parts.push_back({ tr("Exterior spin"), view_exterior, html + QStringLiteral("/korvelle"),
            true, view(view_exterior) });
        parts.push_back({ tr("Interior panorama"), view_interior,
            html + QStringLiteral("/korvelle_panorama"), true, view(view_interior) });
        parts.push_back({ tr("Details"), view_details, details, true, view(view_details) });
        return parts;
    }

#ifdef TESSALINE_WITH_S3_UPLOADS
    auto* s3 = dynamic_cast<amazon_s3_upload_provider_ts*>(upload_provider_.get());
    if (!s3)
        return std::nullopt;
    const QString delimiter = settings_keys::amazon_s3_delimiter.value(settings_).toString();
    for (const packet_type& type : s3->get_packet_types()) {
        if (!settings_keys::amazon_s3_process.with_suffix(type.id).value(settings_).toBool())
            continue;
        const QString prefix = expand_s3_prefix(
            settings_keys::amazon_s3_prefix.with_suffix(type.id).value(settings_).toString(),
            delimiter, copier_.get_project_name(), copier_.get_product_id(),
            copier_.get_label_name());
        const QString project = copier_.get_project_name();
        const QString product = copier_.get_product_id();
        const QString label = type.label;
        auto make = [this, prefix, project, product, label](int again) {
            // Files sent again (changed after their package was queued) go in a package of
            // their own name, beside the first one of the kind.
            const QString id = again == 0 ? tr("%1 for %2/%3").arg(label, project, product)
                                          : tr("%1 for %2/%3, %n changed file(s)", nullptr, again)
                                                .arg(label, project, product);
            auto package = std::make_shared<ov::amazon_s3_upload_package>(prefix, id);
            count_down_auto_clean_with(package.get());
            return std::shared_ptr<ov::upload_package>(package);
        };
        parts.push_back(
            { type.label, type.id, copier_.get_path(type.path_type), type.recursive, make });
    }
    return parts;
#else
    return std::nullopt;
#endif
}

MainWindow::upload_outcome MainWindow::prepare_upload_packages(finalisation_journal* journal)
{
    // The finalisation's entry to the uploads, under its long-standing name; queue_uploads,
    // which the completion of an interrupted shot calls as well, does the work. The shot's
    // journal goes along, so that a start after a kill queues what this one did not, and
    // nothing twice.
    return queue_uploads(journal);
}

MainWindow::upload_outcome MainWindow::queue_uploads(finalisation_journal* journal)
{
    upload_outcome outcome;
    if (!upload_provider_)
        return outcome;
    const QString project_folder = copier_.get_path(path_type::project_root);
    // Uploads go under a product's names and a clean-up group holds a product's own folder. The
    // end of a shot begun without a product id (by an earlier version) would send its files under
    // the project's prefix, and its group would name the project's folder with every other
    // product in it: it is not queued.
    if (copier_.get_project_name().isEmpty() || copier_.get_product_id().isEmpty()
        || project_folder.isEmpty()) {
        qWarning("MainWindow: the shot '%s/%s' lacks its project or product id; its results are "
                 "not queued for upload",
            qUtf8Printable(copier_.get_project_name()), qUtf8Printable(copier_.get_product_id()));
        return outcome;
    }
    const std::optional<std::vector<upload_part>> parts = upload_parts();
    if (!parts)
        return outcome;

    // The group is chosen and on the disk before the first package: a queue restored after a
    // kill tells by it which of this shot's packages it already holds. While the journal cannot
    // be saved nothing is queued: the next start would not know the group, and would queue
    // every kind once more.
    QString group = journal ? journal->uploads : QString();
    const bool fresh = group.isEmpty();
    bool journal_saved = true;
    if (fresh) {
        group = QUuid::createUuid().toString();
        if (journal) {
            journal->uploads = group;
            journal_saved = save_end_of_shot_journal(*journal);
            if (!journal_saved)
                journal->uploads.clear();
        }
        if (journal_saved)
            finalisation_journal::step(QStringLiteral("uploads planned"));
    }

    // What the queue holds of this shot's end already, of each kind, and of it the files sent
    // again because they changed: a kill may have come after it took a package and before the
    // journal said so.
    QMap<QString, QStringList> held;
    QMap<QString, QStringList> held_again;
    int held_unfinished = 0;
    for (const std::shared_ptr<ov::upload_package>& package : upload_provider_->get_packages()) {
        if (package->get_auto_clean_uuid() == group
            && package->get_state() != ov::upload_package_state::done)
            ++held_unfinished;
        if (!journal)
            continue;
        for (const upload_part& part : *parts) {
            if (!of_this_shot(*package, group, part.key))
                continue;
            held[part.key] += package->get_local_files();
            if (package->get_userdata().value(changed_files_mark).toBool())
                held_again[part.key] += package->get_local_files();
            break;
        }
    }

    struct task {
        const upload_part* part;
        std::shared_ptr<ov::upload_package> package;
    };
    std::vector<task> tasks;
    // The kind's package with every file of its folder; none when the folder holds nothing.
    const auto whole = [](const upload_part& part) {
        std::shared_ptr<ov::upload_package> package = part.make(0);
        package->add_dir(part.folder, part.recursive, QString());
        return package->get_local_files().isEmpty() ? nullptr : package;
    };
    bool noted = false;
    for (const upload_part& part : *parts) {
        if (!journal) {
            if (std::shared_ptr<ov::upload_package> package = whole(part))
                tasks.push_back({ &part, package });
            continue;
        }
        // A kind whose files are not all in place yet is queued once they are: its package
        // then carries them all, and no picture of it is sent twice.
        const bool waiting = std::any_of(journal->moves.begin(), journal->moves.end(),
            [&](const finalisation_journal::move& planned) {
                return moves_into(planned, part.folder, part.recursive)
                    && copier_.still_to_move(planned);
            });
        if (waiting) {
            outcome.waiting << part.kind;
            continue;
        }
        if (!journal->queued.contains(part.key) && held.contains(part.key)) {
            journal->queued << part.key;
            mark_uploaded(*journal, held.value(part.key));
            noted = true;
        }
        std::shared_ptr<ov::upload_package> package;
        if (journal->queued.contains(part.key)) {
            // Queued before: only what changed since (metadata written later) goes again, and
            // once: a package of them the queue took before a kill is noted, not made again.
            // None of the kind's moves is pending here, or it would be waiting.
            if (mark_uploaded(*journal, held_again.value(part.key)))
                noted = true;
            QStringList changed;
            for (const finalisation_journal::move& planned : journal->moves) {
                if (!planned.folder && !planned.uploaded
                    && moves_into(planned, part.folder, part.recursive)
                    && file_operations::is_regular_file(planned.to))
                    changed << planned.to;
            }
            if (changed.isEmpty())
                continue;
            package = part.make(int(changed.size()));
            package->add_files(changed, part.folder);
        } else {
            package = whole(part);
            if (!package) {
                // Nothing of the kind to send: it is done as far as the queue goes.
                journal->queued << part.key;
                noted = true;
                continue;
            }
        }
        tasks.push_back({ &part, package });
    }
    if (noted && journal_saved)
        journal_saved = save_end_of_shot_journal(*journal);
    if (!journal_saved) {
        for (const task& next : tasks)
            outcome.unrecorded << next.part->kind;
        qWarning("MainWindow: the shot's journal could not be saved; not queued: %s",
            qUtf8Printable(outcome.unrecorded.join(QStringLiteral(", "))));
        return outcome;
    }

    // The clean-up group counts what it really holds: this shot's packages that the queue has not
    // finished, and those queued now. One that could not be recorded has been told by the
    // database's report; the packages carry the group all the same, so that the queue knows them.
    const int count = held_unfinished + int(tasks.size());
    if (database_.has_auto_clean_uuid(group)) {
        if (count > 0 && count != database_.get_auto_clean_packages_remaining(group))
            database_.set_auto_clean_packages_remaining(group, count);
    } else if (fresh || !tasks.empty()) {
        database_.add_auto_clean_group(group, project_folder, count);
    }

    // None of them is sent before the journal says the queue holds it (see hold_starts).
    const std::shared_ptr<void> hold = upload_provider_->hold_starts();
    int number = 0;
    for (std::size_t t = 0; t < tasks.size(); ++t) {
        const task& next = tasks[t];
        QVariantMap data = next.package->get_userdata();
        data.insert(QStringLiteral("kind"), next.part->key);
        if (journal && journal->queued.contains(next.part->key))
            data.insert(changed_files_mark, true);
        next.package->set_userdata(data);
        next.package->set_auto_clean_uuid(group);
        const bool taken = upload_provider_->enqueue_package(next.package);
        finalisation_journal::step(QStringLiteral("queued %1").arg(++number));
        if (!taken) {
            qWarning("MainWindow: the upload package %s could not be queued",
                qUtf8Printable(next.package->get_id()));
            outcome.refused << next.part->kind;
            continue;
        }
        if (journal) {
            const finalisation_journal before = *journal;
            if (!journal->queued.contains(next.part->key))
                journal->queued << next.part->key;
            mark_uploaded(*journal, next.package->get_local_files());
            if (!save_end_of_shot_journal(*journal)) {
                // Taken back: once sent it would leave the queue, and a start that finds the
                // journal without its note would queue the kind again. It and the rest wait for
                // a journal that can be saved.
                *journal = before;
                const auto& all = upload_provider_->get_packages();
                const auto at = std::find(all.begin(), all.end(), next.package);
                if (at != all.end())
                    upload_provider_->remove_package(std::size_t(at - all.begin()));
                for (std::size_t rest = t; rest < tasks.size(); ++rest)
                    outcome.unrecorded << tasks[rest].part->kind;
                qWarning("MainWindow: the shot's journal could not note the upload package %s; "
                         "it is taken back",
                    qUtf8Printable(next.package->get_id()));
                break;
            }
            finalisation_journal::step(QStringLiteral("noted %1").arg(number));
        }
        outcome.queued << next.part->key;
    }
    // Refused packages are queued at the next start or Finalize; the group keeps counting them
    // until then, so that their folder is not cleaned up before they are sent.
    supersede_earlier_packages(group, *parts);
    return outcome;
}

void MainWindow::supersede_earlier_packages(
    const QString& group, const std::vector<upload_part>& parts)
{
    // Also after a kill between this shot's package and this: the next start or Finalize that
    // completes the shot's end comes here again.
    finalisation_journal::step(QStringLiteral("superseding"));
    for (const upload_part& part : parts) {
        std::shared_ptr<ov::upload_package> own;
        for (const std::shared_ptr<ov::upload_package>& package :
            upload_provider_->get_packages()) {
            if (of_this_shot(*package, group, part.key)
                && !package->get_userdata().value(changed_files_mark).toBool()) {
                own = package;
                break;
            }
        }
        if (!own)
            continue;
        const QString folder = folder_key(part.folder);
        const auto& all = upload_provider_->get_packages();
        for (std::size_t index = all.size(); index-- > 0;) {
            const std::shared_ptr<ov::upload_package> earlier = all[index];
            if (!replaces(*own, folder, *earlier))
                continue;
            // This shot's package sends what the folder holds now, the earlier one's files that
            // are still there among them; the earlier one would send this shot's files a second
            // time, or fail for good at those a move of this shot replaced: whether it waits, has
            // sent a part, is paused or failed already. One whose transfer is on its way is left
            // to end it, and goes then (mark_superseded).
            if (earlier->transfer_under_way()) {
                mark_superseded(earlier, own->get_id(), part.folder);
                continue;
            }
            qInfo("MainWindow: the upload package %s (%s) holds files of the folder %s, which the "
                  "later finalisation's package %s sends as they are now; it is superseded",
                qUtf8Printable(earlier->get_id()),
                qUtf8Printable(ov::upload_package::state_to_printable(earlier->get_state())),
                qUtf8Printable(part.folder), qUtf8Printable(own->get_id()));
            drop_superseded_package(index);
        }
    }
}

void MainWindow::drop_superseded_package(std::size_t index)
{
    const std::shared_ptr<ov::upload_package> package = upload_provider_->get_packages()[index];
    // Its group counts it as ended before it goes, so that a kill in between leaves it in the
    // queue to be superseded again rather than a group that never ends.
    count_down_auto_clean_group(package->get_auto_clean_uuid());
    upload_provider_->remove_package(index);
}

void MainWindow::mark_superseded(const std::shared_ptr<ov::upload_package>& package,
    const QString& superseded_by, const QString& folder)
{
    if (package->get_userdata().value(superseded_mark).toBool())
        return;
    qInfo("MainWindow: the upload package %s sends files of the folder %s, which the later "
          "finalisation's package %s sends as they are now; it is superseded once its transfer "
          "stops",
        qUtf8Printable(package->get_id()), qUtf8Printable(folder), qUtf8Printable(superseded_by));
    // No further file of it starts: the later package sends them as they are now.
    package->stop_after_transfer();
    // In its state file as well: a program that ends before the transfer stops finds the mark at
    // its next start, and drops the package before it is sent again. Without the mark on the
    // disk it comes back unmarked; the queue tells the operator so.
    QVariantMap data = package->get_userdata();
    data.insert(superseded_mark, true);
    if (!upload_provider_->set_package_userdata(package, data))
        qWarning("MainWindow: the mark of the superseded upload package %s could not be saved; "
                 "after a restart it comes back unmarked",
            qUtf8Printable(package->get_id()));
    const ov::upload_package* marked = package.get();
    // Queued: the provider, whose connection is older, books the new state first.
    connect(
        package.get(), &ov::upload_package::state_changed, this,
        [this, marked](ov::upload_package*, ov::upload_package_state state) {
            if (state != ov::upload_package_state::uploading
                && state != ov::upload_package_state::done)
                drop_packages_marked_superseded(marked);
        },
        Qt::QueuedConnection);
}

void MainWindow::drop_packages_marked_superseded(const ov::upload_package* only)
{
    if (!upload_provider_)
        return;
    const auto& all = upload_provider_->get_packages();
    for (std::size_t index = all.size(); index-- > 0;) {
        const std::shared_ptr<ov::upload_package> package = all[index];
        if ((only && package.get() != only)
            || !package->get_userdata().value(superseded_mark).toBool()
            || package->get_state() == ov::upload_package_state::done
            || package->transfer_under_way())
            continue;
        qInfo("MainWindow: the upload package %s (%s), superseded by a later finalisation of its "
              "product, leaves the queue",
            qUtf8Printable(package->get_id()),
            qUtf8Printable(ov::upload_package::state_to_printable(package->get_state())));
        drop_superseded_package(index);
    }
}

void MainWindow::supersede_restored_packages()
{
    if (!upload_provider_)
        return;
    // The supersede of a finalisation runs once its packages are queued: a kill in between, or a
    // journal that could not be read at the next start, leaves both finalisations' packages in
    // the queue. The later package of a kind sends what the kind's folder holds now, whatever
    // became of its journal; the earlier one would send the later shot's files a second time, or
    // fail for good at those the later shot replaced.
    const auto& all = upload_provider_->get_packages();
    for (std::size_t index = all.size(); index-- > 0;) {
        const std::shared_ptr<ov::upload_package> earlier = all[index];
        const QString key = earlier->get_userdata().value(QStringLiteral("kind")).toString();
        if (key.isEmpty() || earlier->get_state() == ov::upload_package_state::done)
            continue;
        for (std::size_t later = index + 1; later < all.size(); ++later) {
            const std::shared_ptr<ov::upload_package>& own = all[later];
            // The folder a package sends is read from its file list: only for those of the kind.
            if (own->get_userdata().value(QStringLiteral("kind")).toString() != key
                || own->get_userdata().value(changed_files_mark).toBool()
                || own->get_state() == ov::upload_package_state::done)
                continue;
            const QString folder = added_from(*own);
            if (folder.isEmpty() || !replaces(*own, folder, *earlier))
                continue;
            qInfo("MainWindow: the restored upload package %s (%s) holds files of the folder %s, "
                  "which the later finalisation's package %s sends as they are now; it is "
                  "superseded",
                qUtf8Printable(earlier->get_id()),
                qUtf8Printable(ov::upload_package::state_to_printable(earlier->get_state())),
                qUtf8Printable(folder), qUtf8Printable(own->get_id()));
            drop_superseded_package(index);
            break;
        }
    }
}

int MainWindow::hold_earlier_packages(const QString& product_folder, const QString& group)
{
    std::vector<std::shared_ptr<ov::upload_package>> earlier;
    int waiting = 0;
    if (upload_provider_ && !product_folder.isEmpty()) {
        const QString folder = folder_key(product_folder);
        for (const std::shared_ptr<ov::upload_package>& package :
            upload_provider_->get_packages()) {
            if (package->get_state() == ov::upload_package_state::done
                || (!group.isEmpty() && package->get_auto_clean_uuid() == group))
                continue;
            const QStringList& files = package->get_local_files();
            if (std::none_of(files.begin(), files.end(), [&folder](const QString& file) {
                    return lies_inside(folder_key(file), folder);
                }))
                continue;
            earlier.push_back(package);
            if (package->get_state() != ov::upload_package_state::error
                && !package->transfer_under_way())
                ++waiting;
        }
    }
    // Taken before the hold it replaces goes, so that nothing held is started in between.
    std::shared_ptr<void> hold
        = earlier.empty() ? nullptr : upload_provider_->hold_packages(earlier);
    interrupted_product_hold_ = hold;
    return waiting;
}

void MainWindow::tell_uploads_not_queued(const QStringList& kinds)
{
    if (kinds.isEmpty())
        return;
    uploads_not_queued_ += kinds;
    QTimer::singleShot(0, this, [this] { show_database_failures(); });
}

bool MainWindow::save_end_of_shot_journal(const finalisation_journal& journal)
{
    QString why;
    if (copier_.save_journal(journal, &why, this))
        return true;
    if (journal_not_saved_.isEmpty())
        journal_not_saved_ = why.isEmpty() ? tr("unknown cause") : why;
    return false;
}

void MainWindow::take_copier_journal_not_saved()
{
    QString why;
    if (copier_.take_journal_not_saved(&why) && journal_not_saved_.isEmpty())
        journal_not_saved_ = why.isEmpty() ? tr("unknown cause") : why;
}

QString MainWindow::take_journal_left_behind(const QString& project, const QString& product)
{
    const QString cause = journal_not_saved_;
    journal_not_saved_.clear();
    const QString path = finalisation_journal::path_in(copier_.get_workspace_dir());
    if (cause.isEmpty() || !QFileInfo::exists(path))
        return QString();
    return tr("The finalisation's journal could not be written to\n%1\n(%2).\n\nIt does not "
              "show the last steps of the end of the shot %3 / %4: the next shot or Finalize "
              "goes over them again. Please make room on the workspace's disk or make the "
              "workspace writable.")
        .arg(QDir::toNativeSeparators(path), cause, project, product);
}

void MainWindow::tell_journal_not_saved(
    const QStringList& unrecorded, const QString& project, const QString& product)
{
    if (journal_not_saved_.isEmpty())
        return;
    if (unrecorded.isEmpty()) {
        const QString behind = take_journal_left_behind(project, product);
        if (behind.isEmpty())
            return;
        journal_box_title_ = tr("Finalisation journal not saved");
        journal_box_text_ = behind;
    } else {
        journal_box_title_ = tr("Uploads not queued");
        journal_box_text_
            = tr("The finalisation's journal could not be written to\n%1\n(%2).\n\nSo that no "
                 "upload is sent twice, these results of the shot are not queued for "
                 "upload:\n%3\n\nThe pictures are in the project folders. Please make room on "
                 "the workspace's disk or make the workspace writable: they are queued at the "
                 "next shot or Finalize.")
                  .arg(QDir::toNativeSeparators(
                           finalisation_journal::path_in(copier_.get_workspace_dir())),
                      journal_not_saved_, unrecorded.join(QLatin1Char('\n')));
        journal_not_saved_.clear();
    }
    QTimer::singleShot(0, this, [this] { show_database_failures(); });
}

void MainWindow::record_shot(const QString& shot_name)
{
    if (shot_name.isEmpty() || !application_config::instance()->enable_shot_dupe_check)
        return;
    if (!database_.shot_exists(shot_name))
        database_.add_shot(shot_name);
}

MainWindow::resumption MainWindow::resume_end_of_shot(bool at_program_start, bool* told)
{
    if (told)
        *told = false;
    if (end_of_shot_running_ && !resuming_from_finalize_)
        return resumption::none;
    const bool was_running = end_of_shot_running_;
    end_of_shot_running_ = true;
    const std::shared_ptr<void> restore(nullptr, [this, was_running](void*) {
        end_of_shot_running_ = was_running;
        show_database_failures();
    });

    finalisation_journal::damage damage;
    std::optional<finalisation_journal> journal = copier_.load_journal(&damage);
    resumption outcome = resumption::none;
    QString title;
    QString text;
    QStringList without_metadata;
    QStringList causes;
    QString product_folder;
    if (!damage.problem.isEmpty()) {
        // Its pictures are of a shot not known any more: never numbered over finalised ones,
        // kept where nothing is replaced.
        bool clean = true;
        const int pictures = copier_.set_aside_leftovers(&clean);
        outcome = resumption::set_aside;
        title = tr("Finalisation journal damaged");
        text = file_copier::describe_damaged_journal(damage, pictures, clean);
    } else if (journal) {
        qInfo("MainWindow: completing the interrupted end of the shot %s/%s",
            qUtf8Printable(journal->project), qUtf8Printable(journal->product_id));
        const file_copier::journal_completion completion = copier_.complete_journal(*journal, this);
        take_copier_journal_not_saved();
        without_metadata = completion.without_metadata;
        causes = completion.causes;
        // Nothing was left but to close it: its files were done, or have gone from the
        // temporary folders (moved or deleted by hand) and can be done no more, and no picture
        // got its metadata now.
        const bool only_closing = journal->at == finalisation_journal::stage::recorded
            && completion.moved == 0 && completion.pending == 0;

        // The uploads and the record are the interrupted shot's: its names for the folders,
        // prefixes and VIN, the names now in the panel back afterwards.
        const QString project = copier_.get_project_name();
        const QString product = copier_.get_product_id();
        const QString label = copier_.get_label_name();
        copier_.set_project_name(journal->project);
        copier_.set_project_id(journal->product_id);
        copier_.set_label_name(journal->label);
        product_folder = copier_.get_path(path_type::project_root);
        bool queued_now = false;
        QStringList not_queued;
        QStringList unrecorded;
        if (journal->at < finalisation_journal::stage::queued) {
            // Each kind once: those the queue took before (also just before a kill) are not
            // queued again, only their files that changed since.
            const upload_outcome uploads = queue_uploads(&*journal);
            not_queued = uploads.refused;
            unrecorded = uploads.unrecorded;
            queued_now = !uploads.queued.isEmpty() && not_queued.isEmpty() && unrecorded.isEmpty();
            // Refused packages, kinds whose files are not all in place and kinds the journal
            // could not note keep the journal before its queueing: they are queued at the next
            // start or Finalize. What the completion and the queueing changed is saved already.
            if (not_queued.isEmpty() && uploads.waiting.isEmpty() && unrecorded.isEmpty()) {
                journal->at = finalisation_journal::stage::queued;
                save_end_of_shot_journal(*journal);
            }
            finalisation_journal::step(QStringLiteral("queued"));
        }
        if (journal->at < finalisation_journal::stage::recorded) {
            record_shot(journal->shot_name);
            if (journal->at == finalisation_journal::stage::queued) {
                journal->at = finalisation_journal::stage::recorded;
                save_end_of_shot_journal(*journal);
            }
            finalisation_journal::step(QStringLiteral("recorded"));
        }
        copier_.set_project_name(project);
        copier_.set_project_id(product);
        copier_.set_label_name(label);

        const bool uploads_waiting = journal->at < finalisation_journal::stage::queued;
        // Pictures still without metadata keep it too: the next start or Finalize writes it.
        if (completion.pending == 0 && !uploads_waiting
            && journal->pictures_without_metadata() == 0) {
            copier_.remove_journal();
            finalisation_journal::step(QStringLiteral("removed"));
        }
        if (completion.pending > 0) {
            outcome = resumption::blocked;
            title = tr("Interrupted finalisation not completed");
            text = file_copier::describe_blocked_journal(*journal, completion);
        } else if (uploads_waiting && !unrecorded.isEmpty()) {
            outcome = resumption::uploads_waiting;
            title = tr("Interrupted finalisation not completed");
            text = tr("The finalisation of %1 / %2 was interrupted. Its files are in the project "
                      "folders, but its journal could not be written to\n%3\n(%4).\n\nSo that "
                      "no upload is sent twice, these results of the shot are not queued for "
                      "upload yet:\n%5\n\nThey are queued at the next shot and at Finalize; "
                      "nothing else is finalized until then. Please make room on the workspace's "
                      "disk or make the workspace writable.")
                       .arg(journal->project, journal->product_id,
                           QDir::toNativeSeparators(
                               finalisation_journal::path_in(copier_.get_workspace_dir())),
                           journal_not_saved_, (not_queued + unrecorded).join(QLatin1Char('\n')));
            journal_not_saved_.clear();
        } else if (uploads_waiting) {
            outcome = resumption::uploads_waiting;
            title = tr("Interrupted finalisation not completed");
            text = tr("The finalisation of %1 / %2 was interrupted. Its files are in the project "
                      "folders, but the upload queue could not save these results of the shot, "
                      "so they are not queued for upload yet:\n%3\n\nThey are queued again at the "
                      "next shot and at Finalize; nothing else is finalized until then. Please "
                      "make room on the disk of the program's data folder, or make it writable.")
                       .arg(journal->project, journal->product_id,
                           not_queued.join(QLatin1Char('\n')));
        } else {
            outcome = resumption::completed;
            if (!only_closing || completion.gone > 0 || !completion.tagged.isEmpty()) {
                title = tr("Interrupted finalisation completed");
                text = tr("The finalisation of %1 / %2 was interrupted. It has been completed now.")
                           .arg(journal->project, journal->product_id);
            } else {
                qInfo("MainWindow: the files the finalisation of %s/%s could not move have left "
                      "the temporary folders; its journal goes",
                    qUtf8Printable(journal->project), qUtf8Printable(journal->product_id));
            }
        }
        if (!text.isEmpty()) {
            if (!completion.moved_pictures.isEmpty())
                text += QLatin1Char('\n')
                    + tr("%n picture(s) moved into the project folders.", nullptr,
                        int(completion.moved_pictures.size()));
            if (!completion.tagged.isEmpty())
                text += QLatin1Char('\n')
                    + tr("%n picture(s) got the shot's metadata now.", nullptr,
                        int(completion.tagged.size()));
            if (queued_now)
                text += QLatin1Char('\n') + tr("The shot's uploads have been queued.");
            if (completion.gone > 0)
                text += QLatin1Char('\n')
                    + tr("%n picture(s) of the shot had left the temporary folders without "
                         "reaching the project folders; they were not finalised.",
                        nullptr, completion.gone);
        }
    }

    // While the shot's end is not completed its files are half moved, half queued: the packages
    // of an earlier finalisation of its product would send a mix of both shots, and its own
    // packages, queued once it completes, would send them again. They wait for it; once it is
    // completed the supersede decides about them.
    if (outcome == resumption::blocked || outcome == resumption::uploads_waiting) {
        const int waiting = hold_earlier_packages(product_folder, journal->uploads);
        if (waiting > 0)
            text += QStringLiteral("\n\n")
                + tr("Until then, %n upload package(s) of an earlier finalisation of %1 / %2 "
                     "wait in the upload queue.",
                    nullptr, waiting)
                      .arg(journal->project, journal->product_id);
    } else {
        interrupted_product_hold_.reset();
    }

    // What the resumption superseded is out of the queue: the restored packages may go now,
    // while the operator reads of it.
    restored_queue_hold_.reset();

    // Pictures that still lack their metadata, when nothing else is told: the story of this
    // box, so that the pictures left over join it below.
    bool metadata_told = false;
    if (text.isEmpty() && !without_metadata.isEmpty()) {
        outcome = outcome == resumption::none ? resumption::completed : outcome;
        title = tr("Metadata missing");
        text = file_copier::describe_missing_metadata(without_metadata, causes);
        metadata_told = true;
    }

    // A save of the journal that failed and left it behind the end of the shot: in the same box.
    bool journal_behind = false;
    if (journal) {
        const QString behind = take_journal_left_behind(journal->project, journal->product_id);
        journal_behind = !behind.isEmpty();
        if (journal_behind && text.isEmpty()) {
            title = tr("Finalisation journal not saved");
            text = behind;
        } else if (journal_behind) {
            text += QStringLiteral("\n\n") + behind;
        }
    }

    // At program start the pictures left over are counted after the completion, and told in the
    // same box when there is one.
    if (at_program_start) {
        int total = 0;
        const QString folders = leftover_summary(&total);
        if (text.isEmpty()) {
            report_leftovers_at_start();
        } else if (total > 0) {
            qInfo("MainWindow: %d pictures of an unfinished shot are in the temporary folders: %s",
                total,
                qUtf8Printable(QString(folders).replace(QLatin1Char('\n'), QStringLiteral(", "))));
            text += QStringLiteral("\n\n")
                + tr("The workspace's temporary folders still hold %n pictures of a shot that was "
                     "not finalized:\n%1\n\nAt the next shot you can clean them up or keep them.",
                    nullptr, total)
                      .arg(folders);
        }
    }
    // One story: the pictures still without metadata are told in the same box.
    if (!metadata_told && !without_metadata.isEmpty()) {
        text += QStringLiteral("\n\n")
            + file_copier::describe_missing_metadata(without_metadata, causes);
    }
    if (told)
        *told = !text.isEmpty();
    if (!text.isEmpty()) {
        // Pictures without their metadata, and a journal behind, make it a warning.
        if (outcome == resumption::completed && without_metadata.isEmpty() && !journal_behind)
            ov::message_box::information(this, title, text, QMessageBox::Ok, QMessageBox::Ok);
        else
            ov::message_box::warning(this, title, text, QMessageBox::Ok, QMessageBox::Ok);
    }
    return outcome;
}

void MainWindow::setup_database_failure_reports()
{
    database_.failure_handler = [this](const QString& what, const QString& error) {
        const bool first = database_failures_.isEmpty();
        database_failures_ << tr("%1: %2").arg(what, error);
        // Every failure of one burst (a finalisation writes several rows) in one box.
        if (first)
            QTimer::singleShot(0, this, [this] { show_database_failures(); });
    };
}

void MainWindow::show_database_failures()
{
    // The end of a shot writes its rows and queues its packages between waits in event loops:
    // what it could not do is told when it is over, each in one box.
    if (end_of_shot_running_)
        return;
    if (!database_failures_.isEmpty()) {
        const QStringList failures = database_failures_;
        database_failures_.clear();
        ov::message_box::warning(this, tr("Project database not updated"),
            tr("The project database could not be written; the disk may be full.\nNot "
               "written:\n%1")
                .arg(failures.join(QLatin1Char('\n'))),
            QMessageBox::Ok, QMessageBox::Ok);
    }
    if (!uploads_not_queued_.isEmpty()) {
        const QStringList kinds = uploads_not_queued_;
        uploads_not_queued_.clear();
        ov::message_box::warning(this, tr("Uploads not queued"),
            tr("The upload queue could not save these results of the shot, so they are not "
               "queued for upload:\n%1\nThe pictures are in the project folders; they are "
               "queued again at the next shot or Finalize.")
                .arg(kinds.join(QLatin1Char('\n'))),
            QMessageBox::Ok, QMessageBox::Ok);
    }
    if (!journal_box_text_.isEmpty()) {
        const QString title = journal_box_title_;
        const QString text = journal_box_text_;
        journal_box_title_.clear();
        journal_box_text_.clear();
        ov::message_box::warning(this, title, text, QMessageBox::Ok, QMessageBox::Ok);
    }
}

void MainWindow::connect_upload_failure_reports()
{
    connect(
        upload_provider_.get(), &ov::upload_provider::state_save_failed, this,
        [this](const QString& text) {
            ov::message_box::warning(
                this, tr("Upload queue not saved"), text, QMessageBox::Ok, QMessageBox::Ok);
        },
        Qt::QueuedConnection);
}

void MainWindow::check_new_database_against_workspace()
{
    if (!database_.created_new())
        return;
    const QString workspace = settings_keys::workspace_dir.value(settings_).toString();
    if (workspace.isEmpty() || QDir::isRelativePath(workspace))
        return;
    // A finalised product: a folder of a project holding one of the result folders.
    const QStringList results { copier_.get_path_name(path_type::originals),
        copier_.get_path_name(path_type::details), copier_.get_path_name(path_type::html_360),
        copier_.get_path_name(path_type::interior_360_original) };
    int products = 0;
    const QDir root(workspace);
    for (const QString& project : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir project_dir(root.filePath(project));
        for (const QString& product : project_dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QDir product_dir(project_dir.filePath(product));
            for (const QString& result : results) {
                if (!result.isEmpty() && product_dir.exists(result)) {
                    ++products;
                    break;
                }
            }
        }
    }
    if (products == 0)
        return;
    qWarning("MainWindow: the project database %s is new, but the workspace %s holds %d "
             "finalised products",
        qUtf8Printable(database_.file_name()), qUtf8Printable(workspace), products);
    QTimer::singleShot(0, this, [this, products] {
        ov::message_box::warning(this, tr("Project database is new"),
            tr("The project database\n%1\nwas created new, but the workspace already holds %n "
               "finalised product(s). The earlier database was moved or lost: earlier shots, "
               "VIN revisions and upload clean-ups are not known to it.",
                nullptr, products)
                .arg(database_.file_name()),
            QMessageBox::Ok, QMessageBox::Ok);
    });
}

void MainWindow::connect_media_service_revision(ov::upload_package* package)
{
    auto* media = qobject_cast<tarsken_media_service_package*>(package);
    if (!media)
        return;
    const QString vin = media->get_vin();
    const QString view = media->get_view_type();
    if (view == view_details) {
        count_down_auto_clean_with(media);
        return;
    }
    const bool exterior = view == view_exterior;
    connect(media, &ov::upload_package::state_changed, this,
        [this, vin, exterior](ov::upload_package* changed, ov::upload_package_state state) {
            if (state != ov::upload_package_state::done)
                return;
            // The revision the service finally took: it may have raised the one asked for.
            const int revision
                = static_cast<tarsken_media_service_package*>(changed)->get_revision();
            if (exterior)
                database_.set_exterior_revision(vin, revision);
            else
                database_.set_interior_revision(vin, revision);
            auto_clean_count_down(changed, state);
        });
}

void MainWindow::connect_restored_packages()
{
    if (!upload_provider_)
        return;
    // Restored packages come back from their state files with their VIN, view, revision and
    // clean-up group, so their completion is booked as if this run had queued them.
    for (const std::shared_ptr<ov::upload_package>& package : upload_provider_->get_packages()) {
        ov::upload_package* raw = package.get();
        if (qobject_cast<tarsken_media_service_package*>(raw)) {
            connect_media_service_revision(raw);
        } else if (!raw->get_auto_clean_uuid().isEmpty()) {
            count_down_auto_clean_with(raw);
        }
    }
}

void MainWindow::count_down_auto_clean_with(ov::upload_package* package)
{
    connect(package, &ov::upload_package::state_changed, package,
        [this](ov::upload_package* changed, ov::upload_package_state state) {
            auto_clean_count_down(changed, state);
        });
}

void MainWindow::auto_clean_count_down(ov::upload_package* package, ov::upload_package_state state)
{
    if (state != ov::upload_package_state::done)
        return;
    count_down_auto_clean_group(package->get_auto_clean_uuid());
}

void MainWindow::count_down_auto_clean_group(const QString& uuid)
{
    if (uuid.isEmpty() || !database_.has_auto_clean_uuid(uuid))
        return;
    const int remaining = database_.get_auto_clean_packages_remaining(uuid);
    if (remaining > 0)
        database_.set_auto_clean_packages_remaining(uuid, remaining - 1);
}

void MainWindow::reset_completion_indicators()
{
    shot_.reset_completion_indicators();
}

bool MainWindow::auto_clean_folder_removable(const QString& path)
{
    const QString workspace = settings_keys::workspace_dir.value(settings_).toString();
    if (path.isEmpty() || workspace.isEmpty() || QDir::isRelativePath(workspace)) {
        qInfo("Keeping '%s': no workspace to check it against", qUtf8Printable(path));
        return false;
    }
    // Links resolved: a folder that only looks as if it were in the workspace stays.
    const QString root = folder_key(QFileInfo(workspace).canonicalFilePath());
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (root.isEmpty() || canonical.isEmpty() || !lies_inside(folder_key(canonical), root)) {
        qInfo("Keeping '%s': it does not lie inside the workspace '%s'", qUtf8Printable(path),
            qUtf8Printable(workspace));
        return false;
    }
    const QString folder = folder_key(path);
    const QString folder_canonical = folder_key(canonical);
    // A product's own folder lies at <workspace>/<project>/<product>. A folder nearer the
    // workspace, such as the project's folder that an earlier version recorded for a shot
    // without a product id, holds the folders of the project's other products.
    if (QDir(root).relativeFilePath(folder_canonical).split(QLatin1Char('/')).size() < 2) {
        qInfo("Keeping '%s': it is not the folder of one product (a project and a product id "
              "inside the workspace '%s') and may hold the folders of other products",
            qUtf8Printable(path), qUtf8Printable(workspace));
        return false;
    }

    if (upload_provider_) {
        for (const std::shared_ptr<ov::upload_package>& package :
            upload_provider_->get_packages()) {
            if (package->get_state() == ov::upload_package_state::done)
                continue;
            for (const QString& file : package->get_local_files()) {
                const QString key = folder_key(file);
                if (lies_inside(key, folder) || lies_inside(key, folder_canonical)) {
                    qInfo("Keeping '%s': the queued upload '%s' still sends files from it",
                        qUtf8Printable(path), qUtf8Printable(package->get_id()));
                    return false;
                }
            }
        }
    }

    // A later shot of the same product records the same folder; while its uploads are not all
    // done its files lie in this folder too.
    QSqlQuery query = database_.handle().run_sql(
        false, "select path, uuid, counter from upload_autoclean where uuid is not NULL;");
    while (query.next()) {
        const QSqlRecord row = query.record();
        const QString other = QString::fromStdString(zbk::db::get_string(row, 0));
        const int counter = zbk::db::get_int(row, 2);
        if (counter > 0 && !other.isEmpty() && folder_key(other) == folder) {
            qInfo("Keeping '%s': a later shot of the same product is still uploading",
                qUtf8Printable(path));
            return false;
        }
    }
    return true;
}

bool MainWindow::remove_auto_clean_folder(int id, const QString& path)
{
    if (!auto_clean_folder_removable(path))
        return false;
    if (!QDir(path).removeRecursively()) {
        qWarning("Can't delete '%s'... check permissions?", qUtf8Printable(path));
        return false;
    }
    database_.remove_auto_clean_entry(id);
    return true;
}
