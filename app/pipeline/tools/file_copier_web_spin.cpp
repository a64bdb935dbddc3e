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

    ++korvelle_pending;
    korvelle_tool.start_and_run(
        [this, input, output, with_interior, with_spb_data, tour, vertical_layers] {
            korvelle_tool.call_async_void(QStringLiteral("DoAction"), action("Reset"));
            korvelle_tool.call_async_void(QStringLiteral("SetPath"),
                { { QStringLiteral("Name"), QStringLiteral("ExportLocation") },
                    { QStringLiteral("Value"), output } });
            korvelle_tool.call_async_void(QStringLiteral("SetPath"),
                { { QStringLiteral("Name"), QStringLiteral("OutputFolder") },
                    { QStringLiteral("Value"), QStringLiteral("korvelle") } });
            korvelle_tool.call_async_void(QStringLiteral("LoadFiles"),
                { { QStringLiteral("Files"), QStringList { input } } });
            if (with_interior) {
                const QFileInfoList panoramas
                    = list_files(get_path(path_type::temp_interior_360), true);
                if (!panoramas.isEmpty())
                    korvelle_tool.call_async_void(QStringLiteral("LoadFiles"),
                        { { QStringLiteral("InteriorPanorama"),
                            panoramas.first().absoluteFilePath() } });
            }
            if (with_spb_data) {
                korvelle_tool.call_async_void(QStringLiteral("DoAction"),
                    { { QStringLiteral("Name"), QStringLiteral("SetSPBData") },
                        { QStringLiteral("JSON"),
                            settings_packet_text(settings_packet::instance.get(), tour) } });
            }
            korvelle_tool.call_async_void(QStringLiteral("DoAction"),
                { { QStringLiteral("Name"), QStringLiteral("Export") },
                    { QStringLiteral("VLayers"), vertical_layers } });
        });
    return true;
}

void file_copier::shutdown_korvelle()
{
    if (!korvelle_tool.check_program_exists(false, nullptr) || !korvelle_tool.is_connected())
        return;
    // Its end is expected now; it is no failed export.
    korvelle_pending = 0;
    korvelle_tool.quit(quit_timeout_ms);
}
