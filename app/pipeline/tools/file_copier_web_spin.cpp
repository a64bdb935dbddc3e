// The web-spin export: the finished pictures of a 360-degree shot, with their metadata, the
// interior panorama and the settings packet's values, handed to the web-spin tool.
#include "pipeline/tools/hotspot_source.h"
#include "pipeline/workspace/file_copier.h"

#include "config/settings_keys.h"
#include "config/settings_packet.h"
#include "ov/core/exiftool_leftover.h"
#include "ov/widgets/message_box.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QSettings>
#include <QtCore/QTimer>

#include <algorithm>

namespace {

constexpr int quit_timeout_ms = 10000;

QVariantMap action(const char* name)
{
    return { { QStringLiteral("Name"), QLatin1String(name) } };
}

// The packet's values and the tour's hotspots as one compact JSON object. QJsonObject keeps its
// members in ascending key order, which is the order the tool expects.
QString settings_packet_text(const settings_packet* packet, const hotspot_source* tour)
{
    QJsonObject data;
    if (packet) {
        if (packet->output_size) {
            data.insert(QStringLiteral("output_width"), packet->output_size->width());
            data.insert(QStringLiteral("output_height"), packet->output_size->height());
        }
        if (packet->output_preview_size) {
            data.insert(
                QStringLiteral("output_preview_width"), packet->output_preview_size->width());
            data.insert(
                QStringLiteral("output_preview_height"), packet->output_preview_size->height());
        }
        if (packet->panorama_pitch)
            data.insert(QStringLiteral("panorama_pitch"), *packet->panorama_pitch);
        if (packet->panorama_yaw)
            data.insert(QStringLiteral("panorama_yaw"), *packet->panorama_yaw);
        if (packet->panorama_auto_rotate)
            data.insert(QStringLiteral("panorama_auto_rotate"), *packet->panorama_auto_rotate);
        if (packet->invert_rotation)
            data.insert(QStringLiteral("invert_rotation"), *packet->invert_rotation);
    }
    if (tour) {
        data.insert(
            QStringLiteral("hotspots_panorama"), tour->get_hotspot_data(hotspot_type::interior));
        data.insert(QStringLiteral("hotspots"), tour->get_hotspot_data(hotspot_type::exterior));
        data.insert(
            QStringLiteral("images_hotspots"), packet ? packet->images_hotspots : QJsonArray());
    }
    return QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact));
}

} // namespace

bool file_copier::start_korvelle(bool with_interior, bool with_spb_data, const hotspot_source* tour)
{
    progress(QStringLiteral("bool file_copier::start_korvelle(bool, bool, guided_tour *)"));
    if (!korvelle_tool.check_program_exists(true, nullptr))
        return false;

    QSettings settings;
    const path_type input_type = settings_keys::removes_background(
                                     settings_keys::postprocessing_method.value(settings).toInt())
        ? path_type::temp_extracted
        : path_type::temp_camera;
    const QString input = get_path(input_type);
    // The web spin's frames go in the order of the folder's names: results matched by their order
    // whose names do not go as their positions go take their positions' names first.
    if (input_type == path_type::temp_extracted)
        name_results_after_positions(settings_keys::pictures_per_position(
            settings_keys::postprocessing_method.value(settings).toInt()));
    // Files of the export folder that are no result of the shot would be frames of its web spin.
    if (input_type == path_type::temp_extracted) {
        const QStringList stay = set_aside_strays(settings_keys::pictures_per_position(
            settings_keys::postprocessing_method.value(settings).toInt()));
        // The program is handed the folder, not its files: those that stay would be frames of
        // the product's web spin, given its metadata. Refused before anything is written into
        // them or sent, the web spin can be started again once the folder holds only results.
        const auto refuse = [](const QString& text) {
            ov::message_box::warning(nullptr, tr("Can't start 360 Korvelle processing"), text,
                QMessageBox::Ok, QMessageBox::Ok);
            return false;
        };
        if (!stay.isEmpty())
            return refuse(
                tr("%n files in the folder \"%1\" are no results of this shot and could not be "
                   "moved into the folder \"%2\": %3.\nThe web spin is made of every file in that "
                   "folder, so it is not made now. Please move them out of the folder, then start "
                   "the web-spin processing again.",
                    nullptr, int(stay.size()))
                    .arg(get_path_name(path_type::temp_extracted),
                        get_path_name(path_type::cleanup), few_names(stay)));
        // Results the shot does not file would be frames all the same: one the program made of
        // a camera picture cut short (half a product), and any where the results' order cannot
        // tell their positions. Finalize decides about them first.
        const tool_result_account::snapshot seen
            = background_removal_results(settings_keys::pictures_per_position(
                settings_keys::postprocessing_method.value(settings).toInt()));
        const QStringList not_filed = seen.not_filed();
        if (!not_filed.isEmpty())
            return refuse(
                tr("%n files in the folder \"%1\" are no results this shot can file: %2.\nThe "
                   "web spin is made of every file in that folder, so it is not made now. Press "
                   "Finalize, which names them and says why, then start the web-spin processing "
                   "again.",
                    nullptr, int(not_filed.size()))
                    .arg(get_path_name(path_type::temp_extracted), few_names(not_filed)));
    }
    if (input.isEmpty() || count_files_in_dir(input, false) == 0) {
        ov::message_box::warning(nullptr, tr("No files found"),
            tr("There are no files in the 360 Korvelle input folder.\nIf you have post processing "
               "enabled make sure to run the post processing step before starting 360 Korvelle."),
            QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    if (!show_overflow_warning(check_file_names_for_possible_overflow(input), nullptr))
        return false;

    // The tool only ever sees pictures that already carry the shot's metadata.
    // Written on a worker thread: the window keeps answering through a whole spin.
    QStringList pictures;
    for (const QFileInfo& file : list_files(input, true)) {
        if (!ov::is_exiftool_leftover(file.fileName()))
            pictures << file.absoluteFilePath();
    }
    write_exif_info_all(pictures, nullptr);
    // What the web spin is made of, as the program gets it: the press compares it with what is
    // filed.
    const QMap<QString, QString> inputs = web_spin_input_state();

    const QString output = checked_tool_folder(path_type::temp_html_360, "the web-spin output");
    if (output.isEmpty())
        return false;
    const int vertical_layers = settings_keys::korvelle_vertical_layers.value(settings).toInt();

    const quint64 id = exports->add(
        [this, input, output, with_interior, with_spb_data, tour, vertical_layers] {
            QList<ipc_command> commands {
                { QStringLiteral("DoAction"), action("Reset") },
                { QStringLiteral("SetPath"),
                    { { QStringLiteral("Name"), QStringLiteral("ExportLocation") },
                        { QStringLiteral("Value"), output } } },
                { QStringLiteral("SetPath"),
                    { { QStringLiteral("Name"), QStringLiteral("OutputFolder") },
                        { QStringLiteral("Value"), QStringLiteral("korvelle") } } },
                { QStringLiteral("LoadFiles"),
                    { { QStringLiteral("Files"), QStringList { input } } } },
            };
            if (with_interior) {
                const QFileInfoList panoramas
                    = list_files(get_path(path_type::temp_interior_360), true);
                if (!panoramas.isEmpty())
                    commands.append({ QStringLiteral("LoadFiles"),
                        { { QStringLiteral("InteriorPanorama"),
                            panoramas.first().absoluteFilePath() } } });
            }
            if (with_spb_data) {
                commands.append({ QStringLiteral("DoAction"),
                    { { QStringLiteral("Name"), QStringLiteral("SetSPBData") },
                        { QStringLiteral("JSON"),
                            settings_packet_text(settings_packet::instance.get(), tour) } } });
            }
            commands.append({ QStringLiteral("DoAction"),
                { { QStringLiteral("Name"), QStringLiteral("Export") },
                    { QStringLiteral("VLayers"), vertical_layers } } });
            return commands;
        },
        inputs);
    // From its start: a program that never connects, or never answers, is bounded as well.
    QTimer::singleShot(
        korvelle_report_limit_ms, this, [this, id] { on_korvelle_report_overdue(id); });
    // Sent once the connection is up (at once when it is), see send_korvelle_exports.
    korvelle_tool.start();
    return true;
}

void file_copier::shutdown_korvelle()
{
    if (!korvelle_tool.check_program_exists(false, nullptr) || !korvelle_tool.is_connected())
        return;
    // Its end is expected now; it is no failed export.
    exports->clear();
    korvelle_tool.quit(quit_timeout_ms);
}

void file_copier::keep_web_spin_exports_in(web_spin_exports* ledger)
{
    web_spin_exports* to = ledger ? ledger : &own_exports;
    if (to == exports)
        return;
    if (!exports->empty())
        qWarning("file_copier: the record of the web-spin exports moved while %d were under way; "
                 "they are forgotten",
            exports->size());
    exports->clear();
    exports = to;
}

QString file_copier::korvelle_report_limit_text() const
{
    const int seconds = korvelle_report_limit_ms / 1000;
    return seconds >= 60 && seconds % 60 == 0 ? tr("%n minutes", nullptr, seconds / 60)
                                              : tr("%n seconds", nullptr, seconds);
}

void file_copier::korvelle_shot_over()
{
    if (exports->shot_over())
        end_front_korvelle_export(korvelle_end::bound);
}

void file_copier::name_results_after_positions(int pictures_per_position)
{
    const tool_result_account::snapshot seen = background_removal_results(pictures_per_position);
    if (seen.by_name || seen.order_unsure)
        return;
    QStringList held;
    for (const tool_result_account::group& g : seen.groups) {
        if (g.freed())
            held << g.result;
    }
    QStringList sorted = held;
    QFileInfoList as_listed;
    for (const QString& path : held)
        as_listed << QFileInfo(path);
    sort_natural(as_listed);
    sorted.clear();
    for (const QFileInfo& file : as_listed)
        sorted << file.absoluteFilePath();
    if (sorted == held)
        return;
    // Each takes the name the programs give a result: its pair's first picture's. Nothing is
    // renamed when one of those names is taken.
    QList<QPair<QString, QString>> renames;
    for (const tool_result_account::group& g : seen.groups) {
        if (!g.freed())
            continue;
        const QString to = QFileInfo(g.result).absolutePath() + QLatin1Char('/')
            + QFileInfo(g.pictures.first()).completeBaseName() + QLatin1Char('.')
            + QFileInfo(g.result).suffix();
        if (QFileInfo::exists(to))
            return;
        renames.append({ g.result, to });
    }
    for (const auto& [from, to] : renames) {
        if (move_to_free_name(from, to) != to)
            qWarning("file_copier: '%s' could not be named after its position as '%s'",
                qUtf8Printable(from), qUtf8Printable(to));
    }
    qInfo("file_copier: %d results matched by their order were named after their positions' "
          "first pictures, so that the web spin's frames go as the positions go",
        int(renames.size()));
    drop_results_look();
}

QMap<QString, QString> file_copier::web_spin_input_state(const QStringList* names) const
{
    QSettings settings;
    const path_type input_type = settings_keys::removes_background(
                                     settings_keys::postprocessing_method.value(settings).toInt())
        ? path_type::temp_extracted
        : path_type::temp_camera;
    QMap<QString, QString> state;
    for (const QFileInfo& file : list_files(get_path(input_type), false)) {
        if (ov::is_exiftool_leftover(file.fileName())
            || (input_type == path_type::temp_camera
                && file.suffix().compare(QLatin1String("brush"), Qt::CaseInsensitive) == 0)
            || (names && !names->contains(file.fileName())))
            continue;
        state.insert(file.fileName(),
            QStringLiteral("%1:%2").arg(file.size()).arg(file.lastModified().toMSecsSinceEpoch()));
    }
    return state;
}

web_spin_folder file_copier::web_spin_folder_state() const
{
    web_spin_folder seen;
    const QString folder = get_path(path_type::temp_html_360);
    // A folder that is a link leads elsewhere: nothing behind it is ever filed.
    if (folder.isEmpty() || QFileInfo(folder).isSymLink())
        return seen;
    seen.files = count_files_in_dir(folder, true);
    QString index;
    QDirIterator it(
        folder, { QStringLiteral("index.html") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QDateTime written = it.fileInfo().lastModified();
        if (!seen.index_written.isValid() || written > seen.index_written) {
            seen.index_written = written;
            index = it.filePath();
        }
    }
    if (index.isEmpty())
        return seen;
    // The frames are the pictures the export's own index names and that are there: an index
    // written over an export that stopped half way names frames that are not.
    QFile file(index);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 16 * 1024 * 1024)
        return seen;
    static const QRegularExpression reference(
        QStringLiteral("(?:src|href)\\s*=\\s*[\"']([^\"'<>]+\\.(?:png|jpe?g|webp|gif))[\"']"),
        QRegularExpression::CaseInsensitiveOption);
    const QDir base = QFileInfo(index).absoluteDir();
    QSet<QString> named;
    QRegularExpressionMatchIterator found
        = reference.globalMatch(QString::fromUtf8(file.readAll()));
    while (found.hasNext())
        named.insert(found.next().captured(1));
    if (named.isEmpty())
        return seen;
    seen.frames = 0;
    for (const QString& relative : qAsConst(named)) {
        const QString path = QDir::cleanPath(base.absoluteFilePath(relative));
        // Only what lies in the export itself counts as its frame.
        if (path.startsWith(QDir::cleanPath(folder) + QLatin1Char('/')) && QFileInfo(path).isFile())
            ++seen.frames;
    }
    return seen;
}

QDateTime file_copier::korvelle_index_written() const
{
    const QString folder = get_path(path_type::temp_html_360);
    QDateTime newest;
    if (folder.isEmpty())
        return newest;
    QDirIterator it(
        folder, { QStringLiteral("index.html") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QDateTime written = it.fileInfo().lastModified();
        if (!newest.isValid() || written > newest)
            newest = written;
    }
    return newest;
}

bool file_copier::front_korvelle_export_made() const
{
    return exports->front() && exports->front_made(korvelle_index_written());
}

bool file_copier::settle_korvelle_export_made()
{
    if (!front_korvelle_export_made())
        return false;
    qInfo("file_copier: the web-spin export's output is whole though %s's report of it did not "
          "come; it counts as made",
        qUtf8Printable(korvelle_tool.display_name()));
    end_front_korvelle_export(korvelle_end::reported);
    return true;
}

void file_copier::send_korvelle_exports()
{
    if (!korvelle_tool.is_connected() || korvelle_tool.quit_sent() || exports->empty())
        return;
    // ready() comes again at every start() on the same connection; what went out on it is
    // answered on it, or fails with it.
    const web_spin_exports::sending how
        = exports->send_front(korvelle_tool.connection_number(), korvelle_index_written());
    if (how == web_spin_exports::sending::none)
        return;
    if (how == web_spin_exports::sending::made) {
        // Its report went with the connection that closed.
        settle_korvelle_export_made();
        return;
    }
    web_spin_exports::record& job = *exports->front();
    // An export that waited behind another is bounded from when the program takes it.
    if (how == web_spin_exports::sending::first) {
        job.taken.start();
        const quint64 taken_id = job.id;
        QTimer::singleShot(korvelle_report_limit_ms, this,
            [this, taken_id] { on_korvelle_report_overdue(taken_id); });
    }
    if (how == web_spin_exports::sending::again && job.replied < job.commands.size())
        qInfo("file_copier: the connection to %s closed before it replied to %d commands of a "
              "web-spin export; they are sent again",
            qUtf8Printable(korvelle_tool.display_name()), int(job.commands.size()) - job.replied);
    const quint64 id = job.id;
    const QList<ipc_command> commands = job.commands;
    for (int i = job.replied; i < commands.size(); ++i) {
        const QString command = commands.at(i).command;
        korvelle_tool.call_async_reply(command, commands.at(i).arguments,
            [this, id, i, command](bool replied, const QVariant& value) {
                if (!replied)
                    return;
                const bool no = value.userType() == QMetaType::Bool && !value.toBool();
                const web_spin_exports::reply_taken taken = exports->replied(id, i, no);
                if (taken == web_spin_exports::reply_taken::ignored)
                    return;
                if (no)
                    qWarning("file_copier: %s answered \"false\" to %s of a web-spin export",
                        qUtf8Printable(korvelle_tool.display_name()), qUtf8Printable(command));
                if (taken == web_spin_exports::reply_taken::refused)
                    end_front_korvelle_export(korvelle_end::refused);
            });
    }
}

void file_copier::end_front_korvelle_export(korvelle_end how)
{
    if (exports->empty())
        return;
    const web_spin_exports::record job = exports->take_front();
    const bool own = exports->of_shot(job);
    const QString tool = korvelle_tool.display_name();
    if (how == korvelle_end::refused) {
        exports->ended_unfinished(job, web_spin_exports::unfinished::refused);
        if (own) {
            emit korvelle_failed();
            ov::message_box::warning(nullptr, tr("%1 did not finish").arg(tool),
                tr("%1 refused the web-spin export of this shot.\nPlease check %1, then start "
                   "the web-spin processing again.")
                    .arg(tool),
                QMessageBox::Ok, QMessageBox::Ok);
        }
    } else if (!own || job.refused) {
        // What it wrote is no web spin of the shot under way: it goes where the clean-up puts
        // what it sets aside, before the next export writes into the same folder.
        if (count_files_in_dir(path_type::temp_html_360, true) > 0) {
            const QString aside = set_aside_web_spin_export();
            if (aside.isEmpty()) {
                hold_korvelle_exports_behind_output();
                return;
            }
            qInfo("file_copier: the web-spin export of a shot that has ended was set aside as %s",
                qUtf8Printable(aside));
            if (!own)
                ov::message_box::information(nullptr, tr("Web spin set aside"),
                    tr("%1 finished the web spin of a shot that has ended. It is no web spin of "
                       "the shot under way and was moved to\n%2")
                        .arg(tool, QDir::toNativeSeparators(aside)),
                    QMessageBox::Ok, QMessageBox::Ok);
        }
    } else {
        if (job.overdue)
            qInfo("file_copier: %s has reported a web-spin export after its report limit",
                qUtf8Printable(tool));
        // A report says nothing of what was written: an index written since the export went
        // out does (the program writes it last).
        const QDateTime index_now = korvelle_index_written();
        if (!index_now.isValid() || index_now == job.index_before) {
            qWarning("file_copier: %s reported a web-spin export, but wrote no index.html of it",
                qUtf8Printable(tool));
            exports->ended_unfinished(job, web_spin_exports::unfinished::nothing_written);
            emit korvelle_failed();
            ov::message_box::warning(nullptr, tr("%1 did not finish").arg(tool),
                tr("%1 reported this shot's web spin made, but wrote nothing of it into the "
                   "folder \"%2\" (a full disk, or a folder it could not write).\nPlease check "
                   "%1 and the disk, then start the web-spin processing again.")
                    .arg(tool, get_path_name(path_type::temp_html_360)),
                QMessageBox::Ok, QMessageBox::Ok);
        } else {
            exports->made(job, index_now);
            emit korvelle_done();
        }
    }
    send_korvelle_exports();
}

void file_copier::hold_korvelle_exports_behind_output()
{
    qWarning("file_copier: the web-spin export of a shot that has ended could not be set aside; "
             "no export is made over it");
    const bool own = exports->of_shot() > 0;
    exports->clear();
    if (!own)
        return;
    emit korvelle_failed();
    const QString tool = korvelle_tool.display_name();
    ov::message_box::warning(nullptr, tr("%1 did not finish").arg(tool),
        tr("The web spin of a shot that has ended lies in the folder \"%1\" and could not be "
           "moved into the folder \"%2\".\nThis shot's web spin is not made over it: please move "
           "what the folder \"%1\" holds away, then start the web-spin processing again.")
            .arg(get_path_name(path_type::temp_html_360), get_path_name(path_type::cleanup)),
        QMessageBox::Ok, QMessageBox::Ok);
}

void file_copier::on_korvelle_export_reported()
{
    // Only the front export is ever in the program.
    if (exports->front() && exports->front()->sent_on != 0) {
        end_front_korvelle_export(korvelle_end::reported);
        return;
    }
    qInfo("file_copier: %s reported an export that was not handed to it",
        qUtf8Printable(korvelle_tool.display_name()));
    if (exports->empty())
        emit korvelle_done();
}

void file_copier::on_korvelle_report_overdue(quint64 id)
{
    web_spin_exports::record* job = exports->find(id);
    if (!job || job->overdue)
        return;
    // Waiting behind an earlier export: its bound runs from when the program has it (armed as it
    // is sent).
    if (job->sent_on == 0)
        return;
    if (job->taken.isValid() && job->taken.elapsed() < korvelle_report_limit_ms) {
        QTimer::singleShot(int(korvelle_report_limit_ms - job->taken.elapsed()), this,
            [this, id] { on_korvelle_report_overdue(id); });
        return;
    }
    if (settle_korvelle_export_made())
        return;
    // An ended shot's export that hangs holds the next shot's no longer.
    if (!exports->of_shot(*job)) {
        job->overdue = true;
        end_front_korvelle_export(korvelle_end::bound);
        return;
    }
    // Without a bound a program that hangs in its export would hold the shot's Finalize for good.
    // It stays under way: a late report still ends it.
    job->overdue = true;
    const QString tool = korvelle_tool.display_name();
    qWarning("file_copier: %s has not reported the web-spin export within %d ms; it counts as not "
             "answering",
        qUtf8Printable(tool), korvelle_report_limit_ms);
    emit korvelle_not_answering();
    ov::message_box::warning(nullptr, tr("%1 does not answer").arg(tool),
        tr("%1 has not reported the end of the web-spin export within %2 and may hang.\nPlease "
           "check %1 and restart it if it hangs. Finalize lets you wait for the web spin or "
           "finalize the shot without it.")
            .arg(tool, korvelle_report_limit_text()),
        QMessageBox::Ok, QMessageBox::Ok);
}
