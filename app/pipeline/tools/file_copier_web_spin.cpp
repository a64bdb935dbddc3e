// The web-spin export: the finished pictures of a 360-degree shot, with their metadata, the
// interior panorama and the settings packet's values, handed to the web-spin tool.
#include "pipeline/tools/hotspot_source.h"
#include "pipeline/workspace/file_copier.h"

#include "config/settings_keys.h"
#include "config/settings_packet.h"
#include "ov/core/exiftool_leftover.h"
#include "ov/widgets/message_box.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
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
    // Files of the export folder that are no result of the shot would be frames of its web spin.
    if (input_type == path_type::temp_extracted)
        set_aside_strays(settings_keys::pictures_per_position(
            settings_keys::postprocessing_method.value(settings).toInt()));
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

    const QString output = checked_tool_folder(path_type::temp_html_360, "the web-spin output");
    if (output.isEmpty())
        return false;
    const int vertical_layers = settings_keys::korvelle_vertical_layers.value(settings).toInt();

    korvelle_export job;
    job.id = next_korvelle_export++;
    job.round = korvelle_round;
    job.build = [this, input, output, with_interior, with_spb_data, tour, vertical_layers] {
        QList<ipc_command> commands {
            { QStringLiteral("DoAction"), action("Reset") },
            { QStringLiteral("SetPath"),
                { { QStringLiteral("Name"), QStringLiteral("ExportLocation") },
                    { QStringLiteral("Value"), output } } },
            { QStringLiteral("SetPath"),
                { { QStringLiteral("Name"), QStringLiteral("OutputFolder") },
                    { QStringLiteral("Value"), QStringLiteral("korvelle") } } },
            { QStringLiteral("LoadFiles"), { { QStringLiteral("Files"), QStringList { input } } } },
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
    };
    korvelle_exports.push_back(std::move(job));
    // From its start: a program that never connects, or never answers, is bounded as well.
    const quint64 id = korvelle_exports.back().id;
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
    korvelle_exports.clear();
    korvelle_tool.quit(quit_timeout_ms);
}

int file_copier::korvelle_exports_of_shot() const
{
    return int(std::count_if(korvelle_exports.begin(), korvelle_exports.end(),
        [this](const korvelle_export& job) { return job.round == korvelle_round; }));
}

int file_copier::korvelle_exports_of_shot_overdue() const
{
    return int(std::count_if(korvelle_exports.begin(), korvelle_exports.end(),
        [this](const korvelle_export& job) { return job.round == korvelle_round && job.overdue; }));
}

QString file_copier::korvelle_report_limit_text() const
{
    const int seconds = korvelle_report_limit_ms / 1000;
    return seconds >= 60 && seconds % 60 == 0 ? tr("%n minutes", nullptr, seconds / 60)
                                              : tr("%n seconds", nullptr, seconds);
}

void file_copier::send_korvelle_exports()
{
    if (!korvelle_tool.is_connected() || korvelle_tool.quit_sent())
        return;
    const quint64 connection = korvelle_tool.connection_number();
    for (korvelle_export& job : korvelle_exports) {
        // ready() comes again at every start() on the same connection; what went out on it is
        // answered on it, or fails with it.
        if (job.sent_on == connection)
            continue;
        if (job.sent_on == 0)
            job.commands = job.build();
        else if (job.replied < job.commands.size())
            qInfo("file_copier: the connection to %s closed before it replied to %d commands of a "
                  "web-spin export; they are sent again",
                qUtf8Printable(korvelle_tool.display_name()),
                int(job.commands.size()) - job.replied);
        job.sent_on = connection;
        const quint64 id = job.id;
        for (int i = job.replied; i < job.commands.size(); ++i) {
            korvelle_tool.call_async_void(job.commands.at(i).command, job.commands.at(i).arguments,
                [this, id, i](bool replied) {
                    if (!replied)
                        return;
                    for (korvelle_export& owner : korvelle_exports) {
                        if (owner.id == id)
                            owner.replied = std::max(owner.replied, i + 1);
                    }
                });
        }
    }
}

void file_copier::on_korvelle_export_reported()
{
    // A report names no export. The one the window waits for is the oldest of the shot under way;
    // without one, the oldest of a shot finalised or cancelled since.
    auto job = std::find_if(korvelle_exports.begin(), korvelle_exports.end(),
        [this](const korvelle_export& next) { return next.round == korvelle_round; });
    if (job == korvelle_exports.end())
        job = korvelle_exports.begin();
    if (job != korvelle_exports.end()) {
        if (job->overdue)
            qInfo("file_copier: %s has reported a web-spin export after its report limit",
                qUtf8Printable(korvelle_tool.display_name()));
        korvelle_exports.erase(job);
    }
    emit korvelle_done();
}

void file_copier::on_korvelle_report_overdue(quint64 id)
{
    const auto job = std::find_if(korvelle_exports.begin(), korvelle_exports.end(),
        [id](const korvelle_export& next) { return next.id == id; });
    if (job == korvelle_exports.end() || job->overdue)
        return;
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
