// What a regular shot asks of the window before it starts (the names, the VIN, the camera's
// battery, old uploads and leftovers of an unfinished run, the operator's answers), and the
// names by which the other parts start and cancel it.

#include "mainwindow/main_window.h"

#include "cameras/gphoto/camera.h"
#include "config/application_config.h"
#include "config/settings_keys.h"
#include "ov/upload/upload_provider.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/combobox.h"
#include "ov/widgets/lineedit.h"
#include "ov/widgets/message_box.h"
#include "zbk/json/strict_json.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtSql/QSqlQuery>
#include <QtSql/QSqlRecord>

#include <algorithm>

namespace {

namespace keys = settings_keys;

void set_enabled(QWidget* widget, bool on)
{
    if (widget)
        widget->setEnabled(on);
}

QMessageBox::StandardButton standard_button(shot_answer answer)
{
    switch (answer) {
    case shot_answer::ok:
        return QMessageBox::Ok;
    case shot_answer::yes:
        return QMessageBox::Yes;
    case shot_answer::no:
        return QMessageBox::No;
    case shot_answer::cancel:
        return QMessageBox::Cancel;
    case shot_answer::abort:
        return QMessageBox::Abort;
    case shot_answer::none:
        break;
    }
    return QMessageBox::NoButton;
}

shot_answer answer_of(QMessageBox::StandardButton button)
{
    for (const shot_answer answer : { shot_answer::ok, shot_answer::yes, shot_answer::no,
             shot_answer::cancel, shot_answer::abort }) {
        if (standard_button(answer) == button)
            return answer;
    }
    return shot_answer::none;
}

} // namespace

void MainWindow::start_regular_shot(shot_type type)
{
    shot_.start_regular_shot(type);
}

void MainWindow::cancel_shot(bool full)
{
    shot_.cancel_shot(full);
}

void MainWindow::disable_name_panel()
{
    for (QWidget* widget : std::initializer_list<QWidget*> { combo_project_, button_save_project_,
             button_delete_project_, edit_product_id_, combo_label_, button_save_label_,
             button_delete_label_, edit_vertical_layers_ })
        set_enabled(widget, false);
    if (application_config::instance()->product_specialization == QLatin1String("car"))
        set_enabled(edit_eu_check_digit_, false);
}

bool MainWindow::check_camera_battery_level(const gphoto::camera_ptr& camera, bool ask)
{
    if (!camera)
        return true;
    QString text = camera->get_battery_level();
    if (text.endsWith(QLatin1Char('%')))
        text.chop(1);
    bool number = false;
    const int level = text.toInt(&number, 10);
    if (!number)
        return true;
    const bool armed = battery_warning_armed_.value(camera, true);
    if (level <= 14 && armed) {
        const QString title = tr("Camera battery warning");
        const QString message = tr("Your camera %1 only has %2% battery left.\nConsider changing "
                                   "the battery or attaching an AC adapter.")
                                    .arg(camera->format_description(true))
                                    .arg(level);
        if (ask) {
            const QMessageBox::StandardButton answer = ov::message_box::question(
                this, title, message, tr("Continue"), tr("Abort"), QMessageBox::NoButton);
            if (answer == QMessageBox::Yes) {
                battery_warning_armed_[camera] = false;
                return true;
            }
            return false;
        }
        ov::message_box::warning(this, title, message, QMessageBox::Ok, QMessageBox::Ok);
        return true;
    }
    if (level >= 15 && !armed)
        battery_warning_armed_[camera] = true;
    return true;
}

void MainWindow::clean_up_old_completed_uploads(bool ask)
{
    if (!upload_provider_ || !tarsken_branding_)
        return;
    qInfo("Checking if any old uploads need cleanup");
    for (const project_database::auto_clean_entry& entry : database_.get_auto_clean_entries()) {
        if (entry.path.isEmpty() || !QFileInfo(entry.path).isDir()) {
            qInfo("Cleaning up stale entry for path '%s' which doesn't exist or is invalid.",
                qUtf8Printable(entry.path));
            database_.remove_auto_clean_entry(entry.id);
        }
    }

    if (keys::upload_remove_with_low_disk_space.value(settings_).toBool()) {
        const qint64 limit
            = qint64(keys::upload_remove_with_low_disk_space_limit.value(settings_).toDouble())
            * 1024;
        qInfo("Disk space constraint enabled: Clean up if less than %lld MB free.", limit);
        const qint64 free = copier_.get_disk_space_on_workspace_dir_volume();
        if (free < 0) {
            ov::message_box::warning(this, tr("Disk space check failed"),
                tr("Tessaline could not check the free disk space on the volume used for your "
                   "workspace directory.\n\nPlease contact ")
                    + ov::application_log::support_address()
                    + tr(" and include an error description\nand a screenshot of this error "
                         "message."),
                QMessageBox::Ok, QMessageBox::Ok);
            return;
        }
        if (free > limit) {
            qInfo("Enough free space detected. %lld MB avaiable. %lld MB until limit is reached. "
                  "Skipping cleanup.",
                free, free - limit);
            return;
        }
        qInfo("Not enough free space detected. Limit exceeded by %lld MB.", limit - free);
    }
    if (!keys::upload_remove_old.value(settings_).toBool())
        return;

    const unsigned minutes = std::max(1u, keys::upload_remove_old_after.value(settings_).toUInt());
    const float days = float(minutes) / 60.0f / 24.0f;
    qInfo("Time constraint enabled: Clean up if older than %d minutes/%f days.", int(minutes),
        double(days));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    qDebug("Now UTC: %s", qUtf8Printable(now.toString(Qt::TextDate)));
    // Seconds since 1970 in 64 bits: a 32-bit count ends in 2038.
    const qint64 now_seconds = now.toSecsSinceEpoch();
    const qint64 cut_off = now_seconds - qint64(minutes) * 60;
    QSqlQuery query = database_.handle().run_sql(
        false, "select * from upload_autoclean where uuid is NULL and timestamp is not null;");
    bool asked = false;
    while (query.next()) {
        const QSqlRecord row = query.record();
        bool valid = false;
        const qint64 stamp = row.value(3).toString().toLongLong(&valid);
        if (!valid || stamp >= cut_off)
            continue;
        if (ask && !asked) {
            asked = true;
            // Whole days are counted in the language's plural form; a part of a day is a number
            // as the settings field shows it, in the operator's locale.
            constexpr unsigned minutes_per_day = 24 * 60;
            const QString text = minutes % minutes_per_day == 0
                ? tr("Clean up old uploads?\n\nThere are uploads that can be cleaned up (older "
                     "than %n days) to recover disk space.",
                    nullptr, int(minutes / minutes_per_day))
                : tr("Clean up old uploads?\n\nThere are uploads that can be cleaned up (older "
                     "than %1 days) to recover disk space.")
                      .arg(QLocale().toString(double(minutes) / minutes_per_day, 'g', 6));
            const QMessageBox::StandardButton answer
                = ov::message_box::question(this, tr("Clean up old uploads?"), text,
                    tr("Delete permanently"), tr("Keep"), QMessageBox::NoButton);
            if (answer == QMessageBox::No)
                return;
        }
        const int id = row.value(0).toInt();
        const QString path = row.value(1).toString();
        const qint64 age = now_seconds - stamp;
        qDebug("Found entry: id=%d path='%s' timestamp='%s' delta=%f minutes", id,
            qUtf8Printable(path),
            qUtf8Printable(QDateTime::fromSecsSinceEpoch(stamp, Qt::UTC).toString(Qt::TextDate)),
            double(age) / 60.0);
        qInfo("Cleaning up '%s' as it's older (%d minutes) than the cut off value of %d minutes",
            qUtf8Printable(path), int(age / 60), int(minutes));
        // The row's path is data from disk: only a folder of our own workspace that no queued
        // upload still reads from goes.
        remove_auto_clean_folder(id, path);
    }
    qInfo("Done with cleanup of old uploads.");
}

QMessageBox::StandardButton MainWindow::show_cleanup_message_box()
{
    // The box says what each button does with the pictures: nothing is deleted either way.
    const QString folders = leftover_summary();
    // Links are no pictures of any shot: told apart, since the finalisation never takes them.
    const QStringList links = copier_.leftover_links();
    int files = 0;
    for (const path_type type : file_copier::tmp_types)
        files += copier_.count_files_in_dir(type, true);
    // The files counted hold the links that lead to files; a dangling link is none of them.
    const auto linked_files = std::count_if(
        links.cbegin(), links.cend(), [](const QString& link) { return QFileInfo(link).isFile(); });
    QString text;
    if (!folders.isEmpty() || files > linked_files)
        text = tr("There is some data left over from a previous, not yet finalized, processing "
                  "run:\n%1\n\"Clean up and continue\" moves it into the workspace's \"Cleanup\" "
                  "folder before the shot starts.\n\"Continue without cleaning up\" keeps it "
                  "where it is: the new shot counts only its own pictures, but the pictures left "
                  "over will be part of the new shot's web spin and will be finalized with it.")
                   .arg(folders.isEmpty() ? tr("(files other than pictures)") : folders);
    // Names and targets of links are anyone's: a control character or a direction override in
    // them must not rewrite or turn around the box's lines.
    QStringList to_files;
    QStringList to_nothing;
    for (const QString& link : links) {
        const QFileInfo info(link);
        (info.isFile() ? to_files : to_nothing)
            << QStringLiteral("%1 -> %2")
                   .arg(zbk::json::shown(QDir::toNativeSeparators(link)),
                       zbk::json::shown(QDir::toNativeSeparators(info.symLinkTarget())));
    }
    if (!to_files.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += tr("%n file(s) left over in the temporary folders are links to files "
                   "elsewhere:\n%1\nLinks are never finalized or uploaded, whichever you choose. "
                   "\"Clean up and continue\" takes the links out of the temporary folders; the "
                   "files they lead to stay as they are. \"Continue without cleaning up\" leaves "
                   "the links where they are. Please remove by hand those that do not belong "
                   "there.",
            nullptr, int(to_files.size()))
                    .arg(to_files.join(QLatin1Char('\n')));
    }
    if (!to_nothing.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += tr("%n link(s) left over in the temporary folders lead nowhere (what they name is "
                   "not there):\n%1\nLinks are never finalized or uploaded, whichever you choose. "
                   "\"Clean up and continue\" takes them out of the temporary folders; \"Continue "
                   "without cleaning up\" leaves them where they are.",
            nullptr, int(to_nothing.size()))
                    .arg(to_nothing.join(QLatin1Char('\n')));
    }
    return ov::message_box::question(this, tr("Cleanup needed"), text, tr("Clean up and continue"),
        tr("Continue without cleaning up"), tr("Cancel"), QMessageBox::NoButton);
}

QString MainWindow::leftover_summary(int* total) const
{
    QStringList lines;
    int sum = 0;
    for (const path_type type : { path_type::temp_camera, path_type::temp_details,
             path_type::temp_interior_360, path_type::temp_extracted,
             path_type::temp_extracted_details, path_type::temp_videos }) {
        // Pictures as a finalisation takes them: a link or a leftover of ExifTool is none.
        const int count = copier_.count_pictures(type);
        if (count == 0)
            continue;
        sum += count;
        lines << tr("%1: %2", "a temporary folder, then how many pictures it holds")
                     .arg(copier_.get_path_name(type), QString::number(count));
    }
    if (total)
        *total = sum;
    return lines.join(QLatin1Char('\n'));
}

void MainWindow::report_leftovers_at_start()
{
    int total = 0;
    const QString folders = leftover_summary(&total);
    if (total == 0)
        return;
    qInfo("MainWindow: %d pictures of an unfinished shot are in the temporary folders: %s", total,
        qUtf8Printable(QString(folders).replace(QLatin1Char('\n'), QStringLiteral(", "))));
    // Told once, without holding the window: the choice comes at the next shot's start.
    auto* notice = new ov::message_box(QMessageBox::Information, tr("Pictures left over"),
        tr("The workspace's temporary folders hold %n pictures of a shot that was not "
           "finalized:\n%1\n\nAt the next shot you can clean them up or keep them.",
            nullptr, total)
            .arg(folders),
        QMessageBox::Ok, this);
    notice->setObjectName(QStringLiteral("leftover_notice"));
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setModal(false);
    notice->setWindowModality(Qt::NonModal);
    // It comes when the window already runs: the keyboard stays with the window.
    notice->setAttribute(Qt::WA_ShowWithoutActivating);
    leftover_notice_ = notice;
    // The toolkit's box hides show() behind its modal statics.
    static_cast<QWidget*>(notice)->show();
}

bool MainWindow::clean_up_leftovers(
    QMessageBox::StandardButton failed_button, QMessageBox::StandardButton failed_default)
{
    // The notice of the start has done its part once the operator decides here.
    if (leftover_notice_)
        leftover_notice_->close();
    const QMessageBox::StandardButton answer = show_cleanup_message_box();
    if (answer == QMessageBox::No)
        return true;
    if (answer != QMessageBox::Yes)
        return false;
    if (!copier_.cleanup()) {
        ov::message_box::critical(this, tr("Cleanup failed"),
            tr("Some files could not be moved to the Cleanup directory. Please check the Temp* "
               "folders in your workspace and remove the files manually."),
            failed_button, failed_default);
        return false;
    }
    copier_.background_removal_tool_reset_detect_newcomer();
    return true;
}

bool MainWindow::clean_up_before_first_shot(bool leftovers,
    QMessageBox::StandardButton failed_button, QMessageBox::StandardButton failed_default)
{
    clean_up_old_completed_uploads(true);
    // The files of a finalisation that could not move them all go to the names it planned,
    // before they could be taken for leftovers of an unfinished run and cleaned up. While
    // they cannot, nothing is cleaned up or shot beside them: the box has said why.
    if (resume_end_of_shot() == resumption::blocked)
        return false;
    if (leftovers && !copier_.check_temp_folders_empty())
        return clean_up_leftovers(failed_button, failed_default);
    return true;
}

bool MainWindow::store_and_check_names(bool allow_empty_product_id)
{
    const QString project = copier_.get_project_name();
    const QString product = copier_.get_product_id();
    const QString label = copier_.get_label_name();
    // The name panel's save handlers store a new project name and label in the project database
    // and hand both to the workspace pipeline.
    if (button_save_project_)
        emit button_save_project_->clicked(false);
    if (button_save_label_)
        emit button_save_label_->clicked(false);
    if (edit_product_id_)
        copier_.set_project_id(edit_product_id_->text());
    if (copier_.can_start_process(allow_empty_product_id)) {
        names_taken_since_start_ = true;
        return true;
    }
    // A refused start leaves the workspace's names as they were: the pictures of a cancelled shot
    // still in the temporary folders belong to them, and Finalize files them there. A cancel
    // empties the product id field, so the names would otherwise become the project's alone.
    copier_.set_project_name(project);
    copier_.set_project_id(product);
    copier_.set_label_name(label);
    tell_names_required();
    return false;
}

void MainWindow::tell_names_required()
{
    const name_panel_labels labels
        = labels_for_specialization(application_config::instance()->product_specialization);
    ov::message_box::information(this, tr("Please fill in all required fields"),
        tr("\"%1\" and \"%2\" mustn't be empty.\nAlso make sure you have a workspace directory "
           "set.")
            .arg(labels.project_label, labels.product_id_short_label),
        QMessageBox::Ok, QMessageBox::Ok);
}

bool MainWindow::names_complete()
{
    return store_and_check_names(false);
}

shot_name_captions MainWindow::name_captions() const
{
    const name_panel_labels labels
        = labels_for_specialization(application_config::instance()->product_specialization);
    return { labels.project_label, labels.product_id_short_label };
}

bool MainWindow::vin_accepted()
{
    if (application_config::instance()->product_specialization != QLatin1String("car"))
        return true;
    const QString vin = edit_product_id_ ? edit_product_id_->text() : copier_.get_product_id();
    const QString digit = edit_eu_check_digit_ ? edit_eu_check_digit_->text() : QString();
    return do_vin_check(vin, digit);
}

bool MainWindow::battery_accepted()
{
    return !application_config::instance()->enable_gphoto_support || !camera_360_
        || check_camera_battery_level(camera_360_, true);
}

bool MainWindow::prepare_workspace(bool leftovers)
{
    return clean_up_before_first_shot(leftovers, QMessageBox::Abort, QMessageBox::Abort);
}

void MainWindow::load_regular_brush()
{
    if (application_config::instance()->disable_background_removal_support
        || !keys::removes_background(keys::postprocessing_method.value(settings_).toInt())
        || loaded_brush_ == trigger_360)
        return;
    copier_.background_removal_tool_set_brush(
        keys::dolmarin_preset.with_index(0).value(settings_).toString());
    loaded_brush_ = trigger_360;
}

void MainWindow::tell(shot_notice kind, const QString& title, const QString& text)
{
    switch (kind) {
    case shot_notice::information:
        ov::message_box::information(this, title, text, QMessageBox::Ok, QMessageBox::Ok);
        return;
    case shot_notice::warning:
        ov::message_box::warning(this, title, text, QMessageBox::Ok, QMessageBox::Ok);
        return;
    case shot_notice::critical:
        ov::message_box::critical(this, title, text, QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
}

shot_answer MainWindow::ask(const QString& title, const QString& text,
    std::initializer_list<shot_answer> answers, shot_answer default_answer)
{
    QMessageBox::StandardButtons buttons;
    for (const shot_answer answer : answers)
        buttons |= standard_button(answer);
    return answer_of(
        ov::message_box::question(this, title, text, buttons, standard_button(default_answer)));
}
