// The notices of the background-removal and web-spin tools, the completion of the parts of a
// shot, the web-spin start (by hand and automatic), the waiting note on the Finalize button and
// the checks behind that button.
#include "mainwindow/main_window.h"

#include "config/application_config.h"
#include "config/settings_keys.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/message_box.h"
#include "pipeline/ui/guided_tour.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

#include <algorithm>

namespace {

// The names of the files, the first few of them and how many more: a box with hundreds of names
// would not fit the screen.
QString finalize_refused()
{
    return QCoreApplication::translate("MainWindow", "Can't finalize shot");
}

QString web_spin_being_made_text()
{
    return QCoreApplication::translate("MainWindow",
        "Can't finalize shot yet: its web spin is being made.\nPlease press Finalize again once it "
        "is done.");
}

} // namespace

void MainWindow::enable_postprocess_panel()
{
    if (!shot_.shot_has_web_spin())
        return;
    if (button_start_360korvelle_
        && !settings_keys::path_360korvelle.value(settings_).toString().isEmpty())
        button_start_360korvelle_->setEnabled(true);
}

void MainWindow::disable_postprocess_panel()
{
    if (button_start_360korvelle_)
        button_start_360korvelle_->setEnabled(false);
}

void MainWindow::dm_fk_action_done()
{
    shot_.dm_fk_action_done();
}

void MainWindow::on_button_start_360korvelle_clicked()
{
    if (!shot_.shot_has_web_spin())
        return;
    const shot_parts parts = shot_.parts();
    if (shot_.web_spin_may_start()) {
        set_finalize_waiting_for(QStringLiteral("360 Korvelle"));
        const bool started = tarsken_branding_ ? copier_.start_korvelle(
                                 application_config::instance()->enable_interior_mode, true, tour_)
                                               : copier_.start_korvelle(false, false, nullptr);
        if (!started) {
            reset_finalize_waiting_for();
            return;
        }
        disable_action_panel();
        disable_postprocess_panel();
        return;
    }
    QString missing;
    const QString line = QStringLiteral("- %1\n");
    if (!parts.turntable)
        missing += line.arg(tr("Turntable"));
    if (!parts.details)
        missing += line.arg(tr("Details"));
    if (!parts.interior)
        missing += line.arg(tr("Interior"));
    ov::message_box::warning(this, tr("Can't start 360 Korvelle processing"),
        tr("Can't start 360 Korvelle processing.\nThe following steps need to be completed "
           "before 360 Korvelle can be started:\n%1\nPlease complete the steps and start 360 "
           "Korvelle processing again.")
            .arg(missing),
        QMessageBox::Ok, QMessageBox::Ok);
}

void MainWindow::check_auto_kv_trigger()
{
    shot_.check_auto_kv_trigger();
}

void MainWindow::set_finalize_waiting_for(const QString& what)
{
    if (!button_finalize_)
        return;
    button_finalize_->setText(tr("Waiting for %1...").arg(what));
    button_finalize_->set_text_color(0xffdc1414u);
    button_finalize_->repaint();
    QCoreApplication::processEvents();
}

void MainWindow::reset_finalize_waiting_for()
{
    if (!button_finalize_)
        return;
    button_finalize_->setText(tr("Finalize"));
    button_finalize_->reset_text_color();
    button_finalize_->repaint();
    QCoreApplication::processEvents();
}

void MainWindow::on_korvelle_done()
{
    if (!detail_mode_active_ && shot_.current_shot_type() != shot_type::none) {
        enable_action_panel(false);
        enable_postprocess_panel();
    }
    reset_finalize_waiting_for();
}

void MainWindow::on_korvelle_failed()
{
    // The export will not come: the shot goes back to where it was before the web spin started,
    // so that it can be started again.
    print_line("MainWindow::on_korvelle_failed -- the web-spin export ended unfinished");
    on_korvelle_done();
}

void MainWindow::on_pannellum_multires_done(bool success)
{
    reset_finalize_waiting_for();
    enable_action_panel(false);
    enable_postprocess_panel();
    if (success && !shot_.interior_of_this_shot()) {
        // Begun for a shot that was cancelled (or finalised) since: the tiles stay where they
        // are, but this shot has taken no interior panorama.
        qInfo("MainWindow::on_pannellum_multires_done: the tiles of an interior panorama begun "
              "before the shot ended are not counted for the shot now");
        return;
    }
    if (success)
        shot_.set_part_complete(shot_part::interior, true);
}

bool MainWindow::background_removal_tool_lets(
    const QString& title, const QString& busy_text, bool busy_warning, bool tell)
{
    // The boxes here tell of a tool that falls silent now; the shot's own would say it twice.
    const file_copier::tool_state tool = copier_.background_removal_tool_state(false);
    if (tool == file_copier::tool_state::idle)
        return true;
    if (!tell)
        return false;
    if (tool == file_copier::tool_state::busy) {
        (busy_warning ? &ov::message_box::warning : &ov::message_box::information)(
            this, title, busy_text, QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    ov::message_box::warning(this, title,
        tr("%1: %2 does not answer and may hang.\nPlease check %2 and restart it if it hangs, "
           "then try again.")
            .arg(title, copier_.get_background_removal_tool_name()),
        QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

bool MainWindow::web_spin_under_way() const
{
    return web_spin_start_scheduled_ || copier_.korvelle_exports_of_shot() > 0;
}

void MainWindow::on_button_finalize_clicked()
{
    // The boxes of an end of a shot cut short promise its completion at Finalize. Without a
    // picture of a shot in the temporary folders the completion is all this press does: the
    // checks below are those of a shot's pictures, and the parts of a shot that has ended are no
    // question. With pictures, run_finalize completes it before it finalises them.
    if (finalize_completes_interrupted_end())
        return;

    if (tell_only_left_out_pictures())
        return;

    const std::shared_ptr<application_config> config = application_config::instance();
    // The shot's own method, as its plan holds it.
    const shot_plan plan = shot_.plan_in_force();
    const bool removal_disabled = config->disable_background_removal_support;
    const QString refused = finalize_refused();
    const QString web_spin_being_made = web_spin_being_made_text();

    // Filed while its export is written, the product would go without its web spin, and the
    // export would stay in the temporary folder, never made again; a camera that missed triggers
    // is offered before the program's "busy" (see end_of_shot_holds). What the program is handed
    // from here on (a held automatic mode going out within the busy question's wait, or with
    // this press's own release below) is newer than its answer: the press hands nothing again on
    // that answer.
    end_of_shot& ending = shot_.ending();
    const quint64 hand_overs_at_question = copier_.background_removal_hand_overs();
    if (end_of_shot_holds(plan, true))
        return;
    // A web spin may start within the program's answer (the last result landing meanwhile), and
    // its input would be moved away under it.
    if (end_of_shot_holds(plan, false))
        return;

    // What the tool saved while none of its reports could reach the window (its connection
    // closed, or it ended before it reported) is in its folders: the shot's parts are judged by
    // them. A turntable part they complete brings its web spin, which is made before the shot is
    // filed.
    // A masking program's automatic mode held for pictures that did not come goes out with
    // those that did.
    if (!shot_.sequence_busy())
        copier_.background_removal_tool_shot_taken(true);
    const bool web_spin_due_before = shot_.auto_kv_triggered();
    shot_.count_tool_results();
    // After a restart no shot is under way, and the 360 part it left whole would be filed
    // without its web spin.
    if (shot_.count_leftover_part())
        enable_postprocess_panel();
    if (!web_spin_due_before && shot_.auto_kv_triggered()) {
        ov::message_box::information(this, refused,
            shot_.plan_in_force().removes_background() && !removal_disabled
                ? tr("Can't finalize shot yet: all images of this shot are freed from their "
                     "background now, and its web spin is being made.\nPlease press Finalize "
                     "again once it is done.")
                : web_spin_being_made,
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }

    const auto waiting_for_program = [&](int remaining, const QString& origin) {
        ov::message_box::information(this, refused,
            tr("Can't finalize shot: Waiting for images from %1.\nPlease wait for all "
               "remaining (%n) images to finish background removal before trying again.",
                nullptr, remaining)
                    .arg(copier_.get_background_removal_tool_name())
                + origin,
            QMessageBox::Ok, QMessageBox::Ok);
    };
    const auto waiting_for_images = [this](int remaining) {
        return tr("Can't finalize shot: Waiting for images.\nPlease wait for all remaining (%n) "
                  "images to finish transferring before trying again.",
            nullptr, remaining);
    };
    // The camera missed a trigger: the shot's sequence has ended, and no picture has come for
    // longer than a late one takes. Waiting would be for good; the operator files what came or
    // shoots again, asked once for the shot while nothing more comes.
    const auto files_what_came_once = [&](int missed) {
        if (ending.answered_yes(end_of_shot::question::files_what_came, missed))
            return true;
        if (!ask_files_what_came(missed))
            return false;
        // Whole with what came, the part brings its web spin, made of what is filed.
        if (shot_.file_what_came(missed)) {
            ov::message_box::information(
                this, refused, web_spin_being_made, QMessageBox::Ok, QMessageBox::Ok);
            return false;
        }
        return true;
    };

    if (plan.removes_background() && !removal_disabled) {
        const int per_position = plan.pictures_per_position();
        // Camera pictures that are no whole picture (a disk that ran full while the camera
        // wrote them), and those the program saved broken results of twice, are not handed to
        // it: nothing frees them, and the shot would wait for good. The operator files the rest
        // without their positions, or cleans up (see files_without_them).
        if (!shot_.sequence_busy()) {
            const bool web_spin_due = shot_.auto_kv_triggered();
            if (!files_without_them(per_position))
                return;
            if (!web_spin_due && shot_.auto_kv_triggered()) {
                ov::message_box::information(
                    this, refused, web_spin_being_made, QMessageBox::Ok, QMessageBox::Ok);
                return;
            }
        }
        // Masking takes two camera pictures for every extracted one.
        int remaining = copier_.pictures_not_freed(per_position, ending.left_out_pictures());
        // The groups of pictures in the camera folder that have no whole result: those the
        // program owes. The rest of what remains is still to come from the camera.
        const tool_result_account::snapshot results
            = copier_.background_removal_results(per_position);
        const int owed = int(results.unfreed().size());
        // The shot's sequence is over and the camera has not delivered the rest: a late picture
        // is waited for (a held automatic mode with it); once the camera is known to have missed,
        // and every group that came is freed, the program has nothing left to free.
        const int not_delivered
            = copier_.get_camera_count_target() - copier_.count_pictures(path_type::temp_camera);
        if (remaining > 0 && not_delivered > 0 && !results.groups.isEmpty()
            && results.beyond.isEmpty() && shot_.sequence_over()) {
            const int missed = copier_.camera_missed_pictures();
            if (missed > 0 && owed == 0) {
                if (!files_what_came_once(missed))
                    return;
                remaining = 0;
            } else if (missed == 0 && (owed == 0 || copier_.auto_mode_waits_for_pictures())) {
                ov::message_box::information(this, refused, waiting_for_images(not_delivered),
                    QMessageBox::Ok, QMessageBox::Ok);
                return;
            }
        }
        // A connection that has just closed: a program that is ending is told as one that does
        // not run, a connection lost while it runs on as such.
        ipc_wrapper* program = copier_.background_removal_tool_get_ipc();
        if (remaining > 0)
            program->wait_for_end_after_close();
        // Which shot the pictures came from, for every box that names them.
        const QString origin = remaining > 0 ? shot_.unfreed_origin_note(per_position) : QString();
        // Nothing frees them while the program does not run: a wait would be for good.
        if (remaining > 0 && !copier_.background_removal_tool_launched()) {
            const QString tool = copier_.get_background_removal_tool_name();
            const QMessageBox::StandardButton answer = ov::message_box::question(this, refused,
                tr("Can't finalize shot: %1 does not run, and %n images of this shot are not "
                   "freed from their background.\nStart %1 to free them, then try again.",
                    nullptr, remaining)
                        .arg(tool)
                    + origin,
                tr("Start %1").arg(tool), tr("Cancel"), QMessageBox::Yes);
            if (answer == QMessageBox::Yes) {
                const folder_set set = config->details_only || detail_mode_active_
                    ? folder_set::details
                    : folder_set::regular;
                // In its automatic mode the program started anew takes up only what comes after.
                if (set == folder_set::regular)
                    copier_.background_removal_tool_hand_over_unfreed(per_position);
                copier_.start_background_removal_tool(set);
            }
            return;
        }
        // The program runs on, but its connection closed: what it frees meanwhile is counted
        // once it is connected again (a poll that gave up is begun anew). Nothing ended, and
        // nothing is handed to it twice.
        if (remaining > 0 && program->reconnecting_after_loss()) {
            // Read before the start below polls anew: only the log has said it so far.
            const QString given_up = program->reconnection_given_up()
                ? shot_controller::reconnection_given_up_note(
                    copier_.get_background_removal_tool_name(), program->max_tries())
                : QString();
            copier_.start_background_removal_tool(config->details_only || detail_mode_active_
                    ? folder_set::details
                    : folder_set::regular);
            ov::message_box::information(this, refused,
                tr("Can't finalize shot: the connection to %1 was lost while %1 runs on, and is "
                   "being made again.\nPlease wait for all remaining (%n) images to finish "
                   "background removal before trying again.",
                    nullptr, remaining)
                        .arg(copier_.get_background_removal_tool_name())
                    + given_up + origin,
                QMessageBox::Ok, QMessageBox::Ok);
            return;
        }
        if (remaining > 0 && copier_.background_removal_hand_overs() != hand_overs_at_question) {
            waiting_for_program(remaining, origin);
            return;
        }
        // A result the program is still writing is neither whole nor broken: handed over again
        // now, its pair would be freed twice.
        if (remaining > 0 && !results.writing.isEmpty()
            && copier_.background_removal_tool_running()) {
            waiting_for_program(remaining, origin);
            return;
        }
        // Results that keep no picture's name go by their order, which cannot tell which
        // position lacks its result (or which result is a second one) once their number does
        // not fit: handed over or filed by order, a result would go to another position.
        if (results.order_unsure && shot_.sequence_over()
            && copier_.background_removal_tool_running()
            && copier_.count_pictures(path_type::temp_camera)
                >= copier_.get_camera_count_target()) {
            const QString tool = copier_.get_background_removal_tool_name();
            int counted = int(results.unplaced.size());
            for (const tool_result_account::group& g : results.groups)
                counted += !g.result.isEmpty();
            // In its automatic mode the program can make them again, in order, from an empty
            // folder: the results there now are set aside whole.
            if (copier_.auto_mode_active()) {
                const QMessageBox::StandardButton answer = ov::message_box::question(this, refused,
                    tr("Can't finalize shot: the folder \"%1\" holds %2 results of %3 for the %n "
                       "positions of this shot, and they do not carry the names of its camera "
                       "pictures: their order cannot tell which position lacks its result, or "
                       "which result is a second one. Nothing is filed, so that no result goes "
                       "to another position.\nHand every position to %3 again (the results there "
                       "now are moved to the folder \"%4\" as they are), give each result the "
                       "name of its position's first camera picture, or clean up the pictures of "
                       "the shot and shoot it again.",
                        nullptr, int(results.groups.size()))
                        .arg(copier_.get_path_name(path_type::temp_extracted))
                        .arg(counted)
                        .arg(tool, copier_.get_path_name(path_type::cleanup)),
                    tr("Hand over again"), tr("Clean up"), tr("Cancel"), QMessageBox::Cancel);
                if (answer == QMessageBox::Yes) {
                    if (copier_.background_removal_tool_hand_over_all_again(per_position).isEmpty())
                        ov::message_box::warning(this, refused,
                            tr("Can't hand the positions over again: the folder \"%1\" could "
                               "not be moved into the folder \"%2\".\nPlease move its files "
                               "away, then try again.")
                                .arg(copier_.get_path_name(path_type::temp_extracted),
                                    copier_.get_path_name(path_type::cleanup)),
                            QMessageBox::Ok, QMessageBox::Ok);
                } else if (answer == QMessageBox::No) {
                    clean_up_folders(path_type::temp_camera, path_type::temp_extracted, false);
                }
                return;
            }
            const QMessageBox::StandardButton answer = ov::message_box::question(this, refused,
                tr("Can't finalize shot: the folder \"%1\" holds %2 results of %3 for the %n "
                   "positions of this shot, and they do not carry the names of its camera "
                   "pictures: their order cannot tell which position lacks its result, or which "
                   "result is a second one. Nothing is handed to %3 again and nothing is filed, "
                   "so that no result goes to another position.\nGive each result the name of "
                   "its position's first camera picture, then try again, or clean up the "
                   "pictures of the shot and shoot it again.",
                    nullptr, int(results.groups.size()))
                    .arg(copier_.get_path_name(path_type::temp_extracted))
                    .arg(counted)
                    .arg(tool),
                tr("Clean up"), tr("Cancel"), QMessageBox::No);
            if (answer == QMessageBox::Yes)
                clean_up_folders(path_type::temp_camera, path_type::temp_extracted, false);
            return;
        }
        // The program has just answered that it is not busy (a busy one was told above): with
        // every picture of the shot in, waiting would be for good, since nothing it is at work
        // on frees the rest. Pictures still to come, or a program still starting, are waited
        // for.
        if (remaining > 0 && copier_.background_removal_tool_running()
            && copier_.count_pictures(path_type::temp_camera)
                >= copier_.get_camera_count_target()) {
            const QString tool = copier_.get_background_removal_tool_name();
            // Results it could not write, or that came back broken, are no pictures it took as
            // seen: it is handed them again once the folder takes them.
            const QString export_problem = copier_.background_removal_export_problem();
            const QStringList broken = results.broken();
            if (owed > 0 && (!export_problem.isEmpty() || !broken.isEmpty())) {
                QStringList names;
                for (const QString& path : broken)
                    names << QFileInfo(path).fileName();
                const QString text = !export_problem.isEmpty()
                    ? tr("Can't finalize shot: %1 is not busy, but %n images are not freed from "
                         "their background: their results cannot be written into the folder "
                         "\"%2\" (%3).\nMake room on its disk or make the folder writable, then "
                         "hand them to %1 again.",
                        nullptr, owed)
                          .arg(tool, copier_.get_path_name(path_type::temp_extracted),
                              export_problem)
                    : tr("Can't finalize shot: %1 is not busy, but %n images are not freed from "
                         "their background: the results %2 are not whole pictures.\nHand them to "
                         "%1 again to free them, then try again.",
                        nullptr, owed)
                          .arg(tool, names.join(QStringLiteral(", ")));
                if (!copier_.auto_mode_active()) {
                    ov::message_box::information(
                        this, refused, text + origin, QMessageBox::Ok, QMessageBox::Ok);
                    return;
                }
                const QMessageBox::StandardButton answer = ov::message_box::question(this, refused,
                    text + origin, tr("Hand over to %1").arg(tool), tr("Cancel"), QMessageBox::Yes);
                if (answer == QMessageBox::Yes)
                    copier_.background_removal_tool_hand_over_again(per_position);
                return;
            }
            // In its automatic mode it took pictures that lay in the folder as old (kept from an
            // earlier run, or there before it was started anew): it frees them once it is handed
            // them. The operator decides; a refusal changes nothing.
            const int not_handed
                = copier_.background_removal_tool_unfreed_not_handed_over(per_position);
            // Pictures it took up as new and saved no whole result of (a result it could not
            // write for a moment): named, so that the operator knows which.
            const QStringList newcomers
                = copier_.background_removal_tool_owed_newcomers(per_position);
            // The program took them up and no whole result of them is there: named, so that the
            // operator knows which; "Hand over" gives them to it again.
            const auto offer_took_up = [&](const QStringList& firsts, int count) {
                QStringList names;
                for (const QString& path : firsts)
                    names << QFileInfo(path).fileName();
                return ov::message_box::question(this, refused,
                           tr("Can't finalize shot: %1 is not busy, but %n images are not freed "
                              "from their background: %1 took them up, but no result of them is "
                              "in the folder \"%2\" (%3).\nHand them to %1 again to free them, "
                              "then try again.",
                               nullptr, count)
                                   .arg(tool, copier_.get_path_name(path_type::temp_extracted),
                                       names.join(QStringLiteral(", ")))
                               + origin,
                           tr("Hand over to %1").arg(tool), tr("Cancel"), QMessageBox::Yes)
                    == QMessageBox::Yes;
            };
            if (not_handed > 0 && !newcomers.isEmpty() && copier_.auto_mode_active()) {
                if (offer_took_up(newcomers, not_handed))
                    copier_.background_removal_tool_hand_over_unfreed(per_position);
                return;
            }
            if (not_handed > 0 && copier_.auto_mode_active()) {
                const QMessageBox::StandardButton answer = ov::message_box::question(this, refused,
                    tr("Can't finalize shot: %1 is not busy, but %n images are not freed from "
                       "their background: in its automatic mode it took them as images it had "
                       "seen before.\nHand them to %1 to free them, then try again.",
                        nullptr, not_handed)
                            .arg(tool)
                        + origin,
                    tr("Hand over to %1").arg(tool), tr("Cancel"), QMessageBox::Yes);
                if (answer == QMessageBox::Yes)
                    copier_.background_removal_tool_hand_over_unfreed(per_position);
                return;
            }
            // Handed over and taken, yet without a whole result (the program saved nothing, as
            // into a folder that could not take it then): still owed, and offered again at every
            // press rather than left to the operator's hands. A program that refused the save
            // would refuse it again: the operator frees those by hand.
            if (owed > 0 && copier_.background_removal_tool_pictures_handed_over() > 0
                && copier_.background_removal_tool_saves_refused() == 0
                && copier_.auto_mode_active()) {
                QStringList firsts;
                for (const QStringList& group : results.unfreed())
                    firsts << group.first();
                if (offer_took_up(firsts, owed))
                    copier_.background_removal_tool_hand_over_again(per_position);
                return;
            }
            const QString text = copier_.background_removal_tool_pictures_handed_over() > 0
                ? tr("Can't finalize shot: %1 is not busy, but %n images of this shot that it "
                     "was handed are still not freed from their background.\nPlease free them in "
                     "%1, then try again, or cancel the shot.",
                    nullptr, remaining)
                : tr("Can't finalize shot: %1 is not busy, but %n images of this shot are not "
                     "freed from their background.\nPlease free them in %1, then try again, or "
                     "cancel the shot.",
                    nullptr, remaining);
            ov::message_box::information(
                this, refused, text.arg(tool) + origin, QMessageBox::Ok, QMessageBox::Ok);
            return;
        }
        if (remaining > 0) {
            waiting_for_program(remaining, origin);
            return;
        }
    } else {
        // More pictures than the target are no reason to wait.
        const int remaining = copier_.get_camera_count_target() - copier_.get_camera_count();
        const int missed = shot_.sequence_over() ? copier_.camera_missed_pictures() : 0;
        if (remaining > 0 && missed > 0) {
            if (!files_what_came_once(missed))
                return;
        } else if (remaining > 0) {
            ov::message_box::information(
                this, refused, waiting_for_images(remaining), QMessageBox::Ok, QMessageBox::Ok);
            return;
        }
    }

    // A detail picture's result still being written is neither whole nor broken: filed now, the
    // detail would go without it.
    const int detail_method = settings_keys::postprocessing_method_detail.value(settings_).toInt();
    if (settings_keys::removes_background(detail_method) && !removal_disabled
        && copier_.background_removal_tool_running()) {
        const tool_result_account::snapshot details = copier_.background_removal_results(
            settings_keys::pictures_per_position(detail_method), folder_set::details);
        if (!details.writing.isEmpty()) {
            ov::message_box::information(this, refused,
                tr("Can't finalize shot: Waiting for images from %1.\nPlease wait for all "
                   "remaining (%n) images to finish background removal before trying again.",
                    nullptr, int(details.writing.size()))
                    .arg(copier_.get_background_removal_tool_name()),
                QMessageBox::Ok, QMessageBox::Ok);
            return;
        }
    }

    // Its pictures are coming.
    if (detail_mode_active_ && config->enable_gphoto_support && cam_sequence_running_) {
        ov::message_box::information(this, refused,
            tr("Can't finalize shot: A camera is taking photos.\nPlease wait for it to finish "
               "and try again."),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }

    // A shot that took no picture would be recorded as done with empty project folders. What a
    // finalisation leaves where it is (links, ExifTool's leftovers) is no file of the shot.
    // Asked before anything of a shot: after an interrupted end was completed no shot is left to
    // ask about.
    int files = 0;
    for (const path_type type : file_copier::tmp_types)
        files += int(copier_.shot_files(type).size());
    if (files == 0) {
        ov::message_box::information(this, tr("Nothing to finalize"),
            tr("There is nothing to finalize: no picture of this shot is in the workspace's "
               "temporary folders.\nTake the pictures first, or cancel the shot."),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }

    // The shot is filed and uploaded under the names the workspace holds, those it was started
    // with (a cancel empties the product id field, not them). Without a project and a product id
    // its pictures would go into the project's folder beside its products' folders, its uploads
    // under the project's prefix, and its clean-up group would name the whole project. With no
    // shot started since the program's start the workspace holds no names of a shot: the
    // pictures left over are filed under those in the panel, checked as a start checks them.
    // They name the shot as a start names it: without a name the shot is not recorded, and a
    // later shot of the product would overwrite it unasked.
    if (!names_taken_since_start_) {
        if (!store_and_check_names(false))
            return;
        // Refused here, the next press takes the panel's names again and asks again: otherwise
        // it would file under the names just refused.
        if (!vin_accepted() || !shot_.confirm_shot_not_taken_before(shot_answer::no)) {
            names_taken_since_start_ = false;
            return;
        }
    } else if (!copier_.can_start_process(false)) {
        tell_names_required();
        return;
    }

    if (!strays_let_finalize(plan))
        return;

    // More pictures than the shot expected (a camera that fired twice, a picture copied in by
    // hand, the pictures of an earlier run kept with "Continue without cleaning up") would all go
    // into the project folders with it: the operator decides. The shot's own number counts, not
    // the watch's target, which includes the pictures kept.
    if (shot_.current_shot_type() != shot_type::none) {
        const int target = shot_.expected_pictures() > 0 ? shot_.expected_pictures()
                                                         : copier_.get_camera_count_target();
        const int in_folder = copier_.count_pictures(path_type::temp_camera);
        if (target > 0 && in_folder > target) {
            const QMessageBox::StandardButton answer
                = ov::message_box::question(this, tr("Finalize?"),
                    tr("The camera folder holds %n pictures, but this shot expected %1.\nAll %n "
                       "pictures will be moved into the project folders.",
                        nullptr, in_folder)
                        .arg(target),
                    tr("Finalize anyway"), tr("Cancel"), QMessageBox::No);
            if (answer != QMessageBox::Yes)
                return;
        }
    }

    if (detail_mode_active_)
        stop_detail_shot();

    const shot_parts parts = shot_.parts();
    if (!parts.all()) {
        QString missing;
        const QString line = QStringLiteral("- %1\n");
        if (!parts.turntable)
            missing += line.arg(tr("Turntable"));
        if (!parts.details)
            missing += line.arg(config->details_only ? tr("Photos") : tr("Details"));
        if (!parts.interior)
            missing += line.arg(tr("Interior"));
        const QMessageBox::StandardButton answer = ov::message_box::question(this, tr("Finalize?"),
            tr("The current shot can't be finalized.\nThe following steps need to be completed "
               "before the shot can be finalized:\n%1\nPlease complete the steps and click the "
               "Finalize button again.")
                .arg(missing),
            tr("Finalize anyway"), tr("Ok"), QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }

    // The web spin filed with the shot is whole and its own, made of the positions filed.
    bool file_web_spin = true;
    if (end_of_shot_holds(plan, false, true, &file_web_spin))
        return;
    if (ov::message_box::question(this, tr("Finalize?"),
            tr("Should the processing of the current shot be finalized?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            != QMessageBox::Yes
        || end_of_shot_holds(plan, false, true, &file_web_spin))
        return;
    // Filed without its web spin, as the operator chose: what the web-spin folder holds is no
    // web spin of the product, and goes where the clean-up puts what it sets aside. Where it
    // cannot go it stays, and is not filed.
    if (!file_web_spin && copier_.count_files_in_dir(path_type::temp_html_360, true) > 0) {
        const QString aside = copier_.set_aside_web_spin_export();
        const std::string line
            = "MainWindow::on_button_finalize_clicked -- what the web-spin folder holds "
            + (aside.isEmpty() ? std::string("could not be set aside; it is not filed")
                               : "was set aside as " + aside.toStdString());
        print_line(line.c_str());
    }
    run_finalize(file_web_spin);
}

// The pictures the last shot was filed without stay in the camera folder, as the operator
// was told: they are no shot of their own, and the filed shot is asked about no more.
bool MainWindow::tell_only_left_out_pictures()
{
    if (shot_.current_shot_type() == shot_type::none
        && !shot_.ending().left_out_when_filed().isEmpty()) {
        const QStringList& left_out = shot_.ending().left_out_when_filed();
        QStringList left_there;
        int others = 0;
        for (const path_type type : file_copier::tmp_types) {
            for (const QFileInfo& file : copier_.shot_files(type)) {
                if (type == path_type::temp_camera && left_out.contains(file.fileName()))
                    left_there << file.fileName();
                else
                    ++others;
            }
        }
        left_there.sort();
        if (others == 0 && !left_there.isEmpty()) {
            ov::message_box::information(this, tr("Nothing to finalize"),
                tr("There is nothing to finalize: the last shot was filed without %n of its "
                   "pictures, which stay in the folder \"%1\": %2.\nThe next shot moves them to "
                   "the folder \"%3\"; no shot takes their positions.",
                    nullptr, int(left_there.size()))
                    .arg(copier_.get_path_name(path_type::temp_camera),
                        file_copier::few_names(left_there),
                        copier_.get_path_name(path_type::cleanup)),
                QMessageBox::Ok, QMessageBox::Ok);
            return true;
        }
    }
    return false;
}

// What the shot's end is judged by at this moment: the web spin's exports, the camera's missed
// pictures and the groups still owed, and the program's state, asked only when the verdict comes
// to it.
end_of_shot::facts MainWindow::end_of_shot_facts(
    const shot_plan& plan, bool with_program, bool filing)
{
    const bool removal_disabled
        = application_config::instance()->disable_background_removal_support;
    // A finished export whose report a dropped connection lost is made, not overdue.
    copier_.settle_korvelle_export_made();
    end_of_shot::facts now;
    now.web_spin_scheduled = web_spin_start_scheduled_;
    now.web_spin_exports = copier_.korvelle_exports_of_shot();
    now.web_spin_overdue = copier_.korvelle_exports_of_shot_overdue();
    now.sequence_over = shot_.sequence_over();
    now.missed = now.sequence_over ? copier_.camera_missed_pictures() : 0;
    if (now.sequence_over && plan.removes_background() && !removal_disabled)
        now.beyond_freeing = int(
            copier_.background_removal_tool_beyond_freeing(plan.pictures_per_position()).size());
    if (now.missed > 0 && plan.removes_background() && !removal_disabled)
        now.owed = int(
            copier_.background_removal_results(plan.pictures_per_position()).unfreed().size());
    const bool detail_removal = settings_keys::removes_background(
        settings_keys::postprocessing_method_detail.value(settings_).toInt());
    now.removal_checked
        = with_program && !removal_disabled && (plan.removes_background() || detail_removal);
    if (filing) {
        now.spin = copier_.web_spin_folder_state();
        // What the shot files of what its web spin is made of: the whole results of its
        // positions, or, without background removal, its camera pictures.
        QStringList names;
        if (plan.removes_background() && !removal_disabled) {
            for (const QString& path :
                copier_.background_removal_results(plan.pictures_per_position()).results())
                names << QFileInfo(path).fileName();
        } else {
            const QSet<QString> left_out = shot_.ending().left_out_pictures();
            for (const QFileInfo& file : copier_.shot_files(path_type::temp_camera)) {
                if (!left_out.contains(file.absoluteFilePath()))
                    names << file.fileName();
            }
        }
        now.positions = copier_.web_spin_input_state(&names);
    }
    now.removal = [this] {
        switch (copier_.background_removal_tool_state(false)) {
        case file_copier::tool_state::idle:
            return end_of_shot::facts::program::idle;
        case file_copier::tool_state::busy:
            return end_of_shot::facts::program::busy;
        default:
            return end_of_shot::facts::program::silent;
        }
    };
    return now;
}

bool MainWindow::ask_files_what_came(int missed)
{
    return ov::message_box::question(this, tr("Finalize?"),
               tr("The camera did not deliver %n of this shot's pictures: it missed a "
                  "trigger.\nThe pictures after a missed one may be paired with the wrong "
                  "position. File the pictures that came, or cancel the shot and shoot it "
                  "again.",
                   nullptr, missed),
               tr("Finalize anyway"), tr("Cancel"), QMessageBox::No)
        == QMessageBox::Yes;
}

// Filed while its export is written, the product would go without its web spin, and the export
// would stay in the temporary folder, never made again. One that fails is told, and the shot is
// then filed as one without a web spin. An export that has not reported within its limit may
// hang: the operator may file the shot without it. A camera that missed triggers is offered
// before the program's "busy": a program that holds a lone picture for a mask that never comes
// answers so for good. The shot's end gives one verdict of these; this shows what it names, and
// is true when the press stops there. An answer that lets the press go on is the shot's, and the
// verdict is asked again.
bool MainWindow::end_of_shot_holds(
    const shot_plan& plan, bool with_program, bool filing, bool* file_web_spin)
{
    const QString refused = finalize_refused();
    end_of_shot& ending = shot_.ending();
    for (;;) {
        // Pictures cleaned up since are no doubt any more.
        ending.pictures_gone(shot_.camera_pictures());
        const end_of_shot::facts now = end_of_shot_facts(plan, with_program, filing);
        const end_of_shot::verdict verdict = ending.decide(now);
        if (now.spin)
            qInfo("MainWindow: the web-spin folder holds %d files, %s index.html, %d frames; %d "
                  "positions are filed; the shot's web spin was %s; verdict %d/%d, fault %d, "
                  "filed with it: %d",
                now.spin->files, now.spin->index_written.isValid() ? "its" : "no", now.spin->frames,
                int(now.positions.size()), ending.exports().made_of_shot() ? "made" : "not made",
                int(verdict.kind), int(verdict.ways), int(verdict.spin),
                int(verdict.file_web_spin));
        using kind = end_of_shot::verdict_kind;
        using waited = end_of_shot::waited_for;
        if (verdict.kind == kind::go_on) {
            if (file_web_spin)
                *file_web_spin = verdict.file_web_spin;
            return false;
        }
        if (verdict.kind == kind::wait) {
            // The program makes one export at a time: behind the export of a shot that has
            // ended, this shot's waits for that one.
            const web_spin_exports::record* front = shot_.ending().exports().front();
            if (verdict.what == waited::web_spin && front && front->sent_on != 0
                && !shot_.ending().exports().of_shot(*front))
                ov::message_box::information(this, refused,
                    tr("Can't finalize shot yet: its web spin waits until %1 has finished the web "
                       "spin of a shot that has ended, which it is still making.\nPlease press "
                       "Finalize again once it is done, or check %1 and restart it if it hangs.")
                        .arg(copier_.tool_korvelle().display_name()),
                    QMessageBox::Ok, QMessageBox::Ok);
            else if (verdict.what == waited::web_spin)
                ov::message_box::information(
                    this, refused, web_spin_being_made_text(), QMessageBox::Ok, QMessageBox::Ok);
            else if (verdict.what == waited::program_busy)
                ov::message_box::information(this, refused,
                    tr("Can't finalize shot: %1 is busy processing images.\nPlease wait for "
                       "%1 to finish and try again.")
                        .arg(copier_.get_background_removal_tool_name()),
                    QMessageBox::Ok, QMessageBox::Ok);
            else
                ov::message_box::warning(this, refused,
                    tr("%1: %2 does not answer and may hang.\nPlease check %2 and restart it "
                       "if it hangs, then try again.")
                        .arg(refused, copier_.get_background_removal_tool_name()),
                    QMessageBox::Ok, QMessageBox::Ok);
            return true;
        }
        if (verdict.ways == end_of_shot::choice::without_web_spin_or_wait) {
            const QString tool = copier_.tool_korvelle().display_name();
            const QMessageBox::StandardButton answer = ov::message_box::question(this, refused,
                tr("Can't finalize shot yet: %1 has not reported the end of this shot's web "
                   "spin within %2, and may hang.\nWait for the web spin, or finalize the "
                   "shot without it: the product is then filed without a web spin.")
                    .arg(tool, copier_.korvelle_report_limit_text()),
                tr("Finalize without web spin"), tr("Wait"), QMessageBox::No);
            if (answer != QMessageBox::Yes)
                return true;
            print_line("MainWindow::on_button_finalize_clicked -- the shot is finalized "
                       "without its web spin, which 360 Korvelle has not reported");
            ending.answer(end_of_shot::question::without_web_spin, true, now.web_spin_exports);
            continue;
        }
        if (verdict.ways == end_of_shot::choice::files_without_them_or_clean_up) {
            const bool web_spin_due = shot_.auto_kv_triggered();
            if (!files_without_them(plan.pictures_per_position()))
                return true;
            if (!web_spin_due && shot_.auto_kv_triggered()) {
                ov::message_box::information(
                    this, refused, web_spin_being_made_text(), QMessageBox::Ok, QMessageBox::Ok);
                return true;
            }
            continue;
        }
        if (verdict.ways == end_of_shot::choice::web_spin_again_or_without) {
            if (!web_spin_again_or_without(verdict))
                return true;
            continue;
        }
        if (verdict.ways == end_of_shot::choice::clean_up_or_cancel) {
            QStringList names = verdict.doubt;
            names.sort();
            const QMessageBox::StandardButton answer = ov::message_box::question(this, refused,
                tr("Can't finalize shot: the camera delivered %1 pictures for the %2 triggers of "
                   "this shot, and the shot before it still owed %n of its pictures. Which of "
                   "them came late for the shot before cannot be told: neither the order they "
                   "came in nor the camera's names tell it. In doubt: %3.\nNothing is filed, so "
                   "that no picture of another product goes into this one and none of its own to "
                   "another position: clean up the pictures of this shot and shoot it again, or "
                   "cancel.",
                    nullptr, verdict.owed)
                    .arg(verdict.came)
                    .arg(verdict.triggered)
                    .arg(file_copier::few_names(names)),
                tr("Clean up"), tr("Cancel"), QMessageBox::No);
            if (answer == QMessageBox::Yes) {
                clean_up_folders(path_type::temp_camera, path_type::temp_extracted, false);
                ending.pictures_gone(shot_.camera_pictures());
            }
            return true;
        }
        if (!ask_files_what_came(verdict.missed))
            return true;
        if (shot_.file_what_came(verdict.missed)) {
            ov::message_box::information(
                this, refused, web_spin_being_made_text(), QMessageBox::Ok, QMessageBox::Ok);
            return true;
        }
    }
}

// Files of the export folders that are no result of a picture of the shot (a copy, a file
// put there by hand, one from before the shot, a second result of a picture) are not filed
// with it: the operator hears which they are, and why, and where those went that were moved
// out before the web spin was made of the folder. The detail pictures' results are
// judged the same way; one cut short is not filed either.
bool MainWindow::strays_let_finalize(const shot_plan& plan)
{
    const bool removal_disabled
        = application_config::instance()->disable_background_removal_support;
    const bool detail_removal = settings_keys::removes_background(
        settings_keys::postprocessing_method_detail.value(settings_).toInt());
    using reason = tool_result_account::stray_reason;
    QStringList lines;
    const auto tell_strays = [&](const tool_result_account::snapshot& results, path_type in) {
        const QString folder = copier_.get_path_name(in);
        for (const reason why : { reason::no_picture, reason::copy_of_picture,
                 reason::second_result, reason::before_picture, reason::other_pairing }) {
            QStringList files;
            for (const QString& path : results.strays) {
                if (results.stray_reasons.value(path) == why)
                    files << path;
            }
            if (files.isEmpty())
                continue;
            const int n = int(files.size());
            QString line;
            switch (why) {
            case reason::no_picture:
                line = tr("%n files in the folder \"%1\" carry the name of no picture of this "
                          "shot: %2.",
                    nullptr, n);
                break;
            case reason::copy_of_picture:
                line = tr("%n files in the folder \"%1\" are copies of camera pictures of "
                          "this shot, not their results: %2.",
                    nullptr, n);
                break;
            case reason::second_result:
                line = tr("%n files in the folder \"%1\" are second results of pictures of "
                          "this shot, beside the result filed: not whole, not named after the "
                          "pair's first picture, or older: %2.",
                    nullptr, n);
                break;
            case reason::before_picture:
                line = tr("%n files in the folder \"%1\" were there before the pictures of "
                          "this shot were taken: %2.",
                    nullptr, n);
                break;
            case reason::other_pairing:
                line = tr("%n files in the folder \"%1\" are named after the second picture of "
                          "a pair of this shot: made of pictures paired otherwise, they are no "
                          "results of its positions: %2.",
                    nullptr, n);
                break;
            }
            lines << line.arg(folder, file_copier::few_names(files));
        }
    };
    if (plan.removes_background() && !removal_disabled)
        tell_strays(copier_.background_removal_results(plan.pictures_per_position()),
            path_type::temp_extracted);
    if (detail_removal && !removal_disabled) {
        const tool_result_account::snapshot details = copier_.background_removal_results(
            settings_keys::pictures_per_position(
                settings_keys::postprocessing_method_detail.value(settings_).toInt()),
            folder_set::details);
        tell_strays(details, path_type::temp_extracted_details);
        // A result still being written is waited for while its program runs; without it
        // nothing writes on at it.
        QStringList broken = details.broken();
        if (!copier_.background_removal_tool_running())
            broken += details.writing;
        if (!broken.isEmpty())
            lines << tr(
                "%n results of detail pictures in the folder \"%1\" are not whole pictures: "
                "%2.",
                nullptr, int(broken.size()))
                         .arg(copier_.get_path_name(path_type::temp_extracted_details),
                             file_copier::few_names(broken));
    }
    // Those moved out of the export folder before its web spin was made of it, and where
    // they went.
    QStringList paragraphs;
    if (!lines.isEmpty())
        paragraphs << lines.join(QLatin1Char('\n')) + QLatin1Char('\n')
                + tr("They are not filed with the shot and stay in the folder.");
    const QStringList aside = copier_.strays_set_aside();
    if (!aside.isEmpty())
        paragraphs << tr("%n files in the folder \"%1\" are no results of this shot's "
                         "pictures and were moved to the folder \"%2\" before its web spin "
                         "was made: %3.\nThey are not filed with the shot.",
            nullptr, int(aside.size()))
                          .arg(copier_.get_path_name(path_type::temp_extracted),
                              copier_.get_path_name(path_type::cleanup),
                              file_copier::few_names(aside));
    if (!paragraphs.isEmpty()
        && ov::message_box::question(this, tr("Finalize?"), paragraphs.join(QStringLiteral("\n\n")),
               tr("Finalize anyway"), tr("Cancel"), QMessageBox::No)
            != QMessageBox::Yes)
        return false;
    return true;
}

bool MainWindow::web_spin_again_or_without(const end_of_shot::verdict& verdict)
{
    using fault = end_of_shot::spin_fault;
    using ended = web_spin_exports::unfinished;
    const QString tool = copier_.tool_korvelle().display_name();
    const QString folder = copier_.get_path_name(path_type::temp_html_360);
    QString why;
    switch (verdict.spin) {
    case fault::not_made:
        switch (verdict.spin_end) {
        case ended::program_end:
        case ended::bound:
            why = tr("%1 ended before it finished this shot's web spin, and the folder \"%2\" "
                     "holds nothing of it.")
                      .arg(tool, folder);
            break;
        case ended::refused:
            why = tr("%1 refused this shot's web-spin export.").arg(tool);
            break;
        default:
            why = tr("%1 reported this shot's web spin made, but the folder \"%2\" holds "
                     "nothing of it.")
                      .arg(tool, folder);
            break;
        }
        break;
    case fault::unfinished_output:
        why = tr("The folder \"%1\" holds %n files of a web-spin export that did not finish "
                 "(%2 ended during it, or stopped half way): it has no index.html.",
            nullptr, verdict.spin_files)
                  .arg(folder, tool);
        break;
    case fault::not_the_shots:
        why = tr("The folder \"%1\" holds a web spin that no export of this shot wrote "
                 "(%n files): the web spin of a shot that ended before, or one written over "
                 "this shot's.",
            nullptr, verdict.spin_files)
                  .arg(folder);
        break;
    case fault::positions_differ: {
        QStringList lines;
        lines << (verdict.spin_frames >= 0
                ? tr("The web spin in the folder \"%1\" holds %n frames, but %2 positions "
                     "of this shot are filed.",
                    nullptr, verdict.spin_frames)
                      .arg(folder)
                      .arg(verdict.positions)
                : tr("The web spin in the folder \"%1\" was not made of the %n positions of "
                     "this shot that are filed.",
                    nullptr, verdict.positions)
                      .arg(folder));
        if (!verdict.missing.isEmpty())
            lines << tr("It lacks %n of them, or has them as they were before: %1.", nullptr,
                int(verdict.missing.size()))
                         .arg(file_copier::few_names(verdict.missing));
        if (!verdict.extra.isEmpty())
            lines << tr(
                "It holds %n pictures that are not filed: %1.", nullptr, int(verdict.extra.size()))
                         .arg(file_copier::few_names(verdict.extra));
        why = lines.join(QLatin1Char(' '));
        break;
    }
    case fault::none:
        return true;
    }
    const QMessageBox::StandardButton answer = ov::message_box::question(this, tr("Finalize?"),
        why + QLatin1Char('\n')
            + tr("Make the web spin again, or finalize the shot without a web spin: the product "
                 "is then filed without one, and what the folder holds is not filed."),
        tr("Make web spin again"), tr("Finalize without web spin"), tr("Cancel"),
        QMessageBox::Cancel);
    if (answer == QMessageBox::No) {
        print_line("MainWindow::on_button_finalize_clicked -- the shot is finalized without a "
                   "web spin, as the operator chose");
        shot_.ending().answer(end_of_shot::question::without_web_spin, true, -1);
        return true;
    }
    if (answer != QMessageBox::Yes)
        return false;
    print_line("MainWindow::on_button_finalize_clicked -- the web spin is made again, as the "
               "operator chose");
    // Made again of what is filed now, in an emptied folder.
    if (copier_.count_files_in_dir(path_type::temp_html_360, true) > 0
        && copier_.set_aside_web_spin_export().isEmpty()) {
        ov::message_box::warning(this, finalize_refused(),
            tr("Can't finalize shot yet: what the folder \"%1\" holds could not be moved into "
               "the folder \"%2\", and the web spin is not made over it.\nPlease move it out of "
               "the folder, then press Finalize again.")
                .arg(folder, copier_.get_path_name(path_type::cleanup)),
            QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    on_button_start_360korvelle_clicked();
    if (web_spin_under_way())
        ov::message_box::information(
            this, finalize_refused(), web_spin_being_made_text(), QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

bool MainWindow::files_without_them(int per_position)
{
    end_of_shot& ending = shot_.ending();
    const QList<QStringList> beyond_freeing
        = copier_.background_removal_tool_beyond_freeing(per_position);
    // What the program made of a cut picture (a whole picture of whatever part of it the program
    // could read) is no result of its position: filed without it, it is set aside, or the web
    // spin the part brings would show half a product as one of its frames.
    const auto results_of_cut_pictures = [&] {
        return copier_.background_removal_results(per_position).results_of_broken_pictures();
    };
    const auto set_aside_results_of_cut_pictures = [&] {
        for (const QString& from : results_of_cut_pictures()) {
            if (copier_.keep_in_cleanup(from).isEmpty())
                qWarning("MainWindow: '%s', made of a cut camera picture, could not be moved "
                         "into the folder '%s'; it stays where it is",
                    qUtf8Printable(from), qUtf8Printable(copier_.get_path(path_type::cleanup)));
        }
    };
    if (beyond_freeing.isEmpty())
        return true;
    // Asked once for the shot while the same pictures are beyond freeing.
    if (ending.answered_yes(
            end_of_shot::question::files_without_them, int(beyond_freeing.size()))) {
        shot_.leave_out_pictures(beyond_freeing);
        set_aside_results_of_cut_pictures();
        return true;
    }
    const QString tool = copier_.get_background_removal_tool_name();
    const QStringList broken_pictures
        = copier_.background_removal_results(per_position).broken_pictures();
    QStringList given_up;
    for (const QStringList& group : beyond_freeing) {
        if (std::none_of(group.begin(), group.end(),
                [&](const QString& picture) { return broken_pictures.contains(picture); }))
            given_up << group.first();
    }
    QStringList lines;
    if (!broken_pictures.isEmpty())
        lines << tr("%n camera pictures of this shot are empty or cut short: %1.", nullptr,
            int(broken_pictures.size()))
                     .arg(file_copier::few_names(broken_pictures));
    if (!given_up.isEmpty())
        lines << tr("%1 saved broken results of %n camera pictures of this shot twice: %2.",
            nullptr, int(given_up.size()))
                     .arg(tool, file_copier::few_names(given_up));
    // In its automatic mode the program has taken them up itself: what it made of them is told,
    // not that they go to it no more.
    const QStringList made = results_of_cut_pictures();
    if (made.isEmpty())
        lines << tr("They cannot be freed from their background and are not handed to %1.\nThe "
                    "shot can be filed without their %n positions, which stay empty in the "
                    "project folders while the pictures stay in the folder \"%2\", or the "
                    "pictures of the shot can be cleaned up.",
            nullptr, int(beyond_freeing.size()))
                     .arg(tool, copier_.get_path_name(path_type::temp_camera));
    else
        lines << tr("%1 made results of %n of them from what it could read: %2.\nThese are no "
                    "whole products and are not filed with the shot. The shot can be filed "
                    "without their positions, which stay empty in the project folders while the "
                    "pictures stay in the folder \"%3\" and the results are moved to the folder "
                    "\"%4\", or the pictures of the shot can be cleaned up.",
            nullptr, int(made.size()))
                     .arg(tool, file_copier::few_names(made),
                         copier_.get_path_name(path_type::temp_camera),
                         copier_.get_path_name(path_type::cleanup));
    const QMessageBox::StandardButton answer
        = ov::message_box::question(this, tr("Finalize?"), lines.join(QLatin1Char('\n')),
            tr("Finalize without them"), tr("Clean up"), tr("Cancel"), QMessageBox::Cancel);
    if (answer == QMessageBox::No)
        clean_up_folders(path_type::temp_camera, path_type::temp_extracted, false);
    if (answer != QMessageBox::Yes)
        return false;
    ending.answer(end_of_shot::question::files_without_them, true, int(beyond_freeing.size()));
    shot_.leave_out_pictures(beyond_freeing);
    set_aside_results_of_cut_pictures();
    // A program that holds the partner of a picture it never gets forgets it: it would answer
    // "busy" for good, and pair it with the next shot's first picture.
    copier_.background_removal_tool_reset_detect_newcomer();
    // Complete without them, the part brings its web spin, made of what is filed.
    shot_.count_tool_results();
    if (shot_.count_leftover_part())
        enable_postprocess_panel();
    return true;
}
