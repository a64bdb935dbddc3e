/*
 * Lets the operator tick which groups of settings a preset will include, and keeps those choices
 * as flags in the settings. The constructor lays out a fixed left column and a right column that
 * depends on the product profile; add_box loads each box from its flag and records the pair in
 * m_boxes. Save walks m_boxes and writes the states back before accepting, whereas Cancel writes
 * nothing. The profile is read during construction only, so it has to be filled beforehand.
 */
#include "config/preset_content_selector.h"

#include "config/application_config.h"
#include "config/settings_keys.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/checkbox.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <vector>

namespace {

// Profile name of the upload provider whose record carries the S3 secret key.
const char* const amazon_s3_provider = "amazon_s3";

// Empty unless a test installs an answer; an empty one makes run() show the dialog.
preset_content_selector::responder& test_responder()
{
    static preset_content_selector::responder answer;
    return answer;
}

// One box of the right column. `flag` is a plain pointer, so the entry it names must outlive the
// table.
struct box_spec {
    QString text;
    const ov::settings_key::entry* flag;
    bool shown;
};

// A group that is not shown drops its boxes too, whatever their own `shown` says.
struct group_spec {
    QString heading;
    bool shown;
    std::vector<box_spec> boxes;
};

} // namespace

preset_content_selector::preset_content_selector(QWidget* parent)
    : QDialog(parent)
{
    namespace p = settings_keys::preset;
    const auto config = application_config::instance();

    // XOR toggles the flag, so this removes the title bar's help button where QDialog starts with
    // the flag set.
    setWindowFlags(windowFlags() ^ Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("Include in preset"));
    setStyleSheet(QStringLiteral("*{ color: rgb(198,213,210); } QDialog{ background-color: "
                                 "rgb(47,47,47);} QLabel{font-weight: bold; font-size: 13pt;}"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setHorizontalSpacing(40);
    grid->setVerticalSpacing(6);

    // The left column does not depend on the profile and uses fixed rows 0 to 17. A row added here
    // also has to raise the 17 in the computation of `last` below.
    add_heading(grid, 0, 0, tr("General"));
    add_box(grid, 1, 0, tr("EXIF"), p::store_exif);
    add_box(grid, 2, 0, tr("Cleanup"), p::store_cleanup);
    add_box(grid, 3, 0, tr("Workspace directory"), p::store_workspace);
    add_heading(grid, 4, 0, tr("Turntable"));
    add_box(grid, 5, 0, tr("Return to position"), p::store_return_to_position);
    add_box(grid, 6, 0, tr("Continuous mode"), p::store_continuos_mode);
    add_box(grid, 7, 0, tr("Photos per rotation"), p::store_photos_per_rotation);
    add_box(grid, 8, 0, tr("Camrea trigger times"), p::store_camera_trigger_times);
    add_box(grid, 9, 0, tr("Manual movement parameters"), p::store_manual_movement);
    add_box(grid, 10, 0, tr("Movement speed"), p::store_speed);
    add_box(grid, 11, 0, tr("Movement direction"), p::store_direction);
    add_heading(grid, 12, 0, tr("Software Integration"));
    add_box(grid, 13, 0, tr("Paths to OV Software"), p::store_ov_software);
    add_box(grid, 14, 0, tr("Auto 360 Korvelle"), p::store_auto_kv);
    add_box(grid, 15, 0, tr("DM/FK Brush files"), p::store_brushes);
    add_box(grid, 16, 0, tr("Post-processing settings"), p::store_post_processing_settings);
    add_box(grid, 17, 0, tr("Vasquill post-processing"), p::store_vql);

    const bool gphoto = config->enable_gphoto_support;
    // Detail camera settings need gphoto support as well as detail shots, and the second camera's
    // box builds on this value in turn.
    const bool details = gphoto && config->enable_detail_shot;
    const QString vorbelin = QStringLiteral("vorbelin");
    // Each group is tied to the profile features that make its settings meaningful. A box left out
    // here never enters m_boxes, so Save leaves its stored flag as it was.
    const std::vector<group_spec> groups {
        { tr("Camera"), config->enable_ricoh_theta_support || gphoto,
            {
                { tr("Selection and connection"), &p::store_cam_selection_and_connection, true },
                { tr("Settings for Ricoh Theta"), &p::store_cam_settings_ricoh,
                    config->enable_ricoh_theta_support },
                { tr("Settings for 360° camera"), &p::store_cam_settings_360, gphoto },
                { tr("Settings for details camera"), &p::store_cam_settings_details, details },
                { tr("Settings for 2nd details camera"), &p::store_cam_settings_details2,
                    details && config->enable_detail_cam2 },
                { tr("Live-view overlays"), &p::store_cam_liveview_overlays, gphoto },
            } },
        { tr("Tarsken Media Service API"),
            config->branding_id == settings_keys::profile::branding_tarsken,
            {
                { tr("Tarsken API Environment"), &p::store_tarsken_env, true },
                { tr("Dealer country"), &p::store_tarsken_country, true },
            } },
        { tr("Vorbelin"),
            config->turntable_driver == vorbelin || config->light_controller_driver == vorbelin,
            { { tr("Connection details"), &p::store_vorbelin, true } } },
        { tr("Brandmoor"), config->turntable_driver == QLatin1String("brandmoor"),
            { { tr("Connection details"), &p::store_brandmoor, true } } },
        { tr("Lighting"), !config->light_controller_driver.isEmpty(),
            { { tr("Light scenes"), &p::store_light_scenes, true } } },
        { tr("Interior panorama settings"), config->enable_interior_mode,
            {
                { tr("Process manually taken panoramas"), &p::store_manual_panoramas, true },
                { tr("Initial view angle"), &p::store_panorama_view_angle, true },
            } },
        { tr("Car version"),
            config->product_specialization == settings_keys::profile::specialization_car,
            { { tr("VIN Validation"), &p::store_vin, true } } },
        { tr("Video"), config->enable_video_support, { { tr("Settings"), &p::video, true } } },
        // The S3 record carries the secret key; it goes into a preset only when this box,
        // which says so, is ticked.
        { tr("Amazon S3"), config->upload_provider == QLatin1String(amazon_s3_provider),
            { { tr("Access data, including the secret key"), &p::store_amazon_s3_data, true } } },
    };

    // Raised before each use, so the first visible heading lands on row 0 and hidden groups leave
    // no gap. With Ricoh Theta support but no gphoto, the camera group takes rows 0 to 2: heading,
    // connection, Theta settings.
    int right_row = -1;
    for (const group_spec& group : groups) {
        if (!group.shown)
            continue;
        add_heading(grid, ++right_row, 1, group.heading);
        for (const box_spec& box : group.boxes) {
            if (box.shown)
                add_box(grid, ++right_row, 1, box.text, *box.flag);
        }
    }

    auto* save = new ov::button_dark(tr("Save"), this);
    auto* cancel = new ov::button_dark(tr("Cancel"), this);
    auto* all = new ov::button_dark(tr("Check All"), this);
    auto* none = new ov::button_dark(tr("Check None"), this);
    for (ov::button_dark* button : { save, cancel, all, none }) {
        button->setFixedHeight(30);
        button->set_extra_padding(10);
    }
    // Enter in the dialog triggers Save.
    save->setDefault(true);

    // The roles place the buttons; the actions hang on the clicked connections below, as the box's
    // own accepted and rejected signals are not connected here.
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(save, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    buttons->addButton(all, QDialogButtonBox::ActionRole);
    buttons->addButton(none, QDialogButtonBox::ActionRole);

    // The buttons go below the longer column. If the right one ends at row 5, `last` is 17, the
    // spacer is row 18 and the buttons are in row 19; if it ends at row 20, they are in row 22.
    const int last = std::max(17, right_row);
    grid->setRowMinimumHeight(last + 1, 20);
    grid->addWidget(buttons, last + 2, 0, 1, 2);

    // Save must go through store_and_accept; connected straight to accept, the dialog would close
    // without writing the flags.
    connect(save, &QPushButton::clicked, this, &preset_content_selector::store_and_accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(all, &QPushButton::clicked, this, [this] { check_all(true); });
    connect(none, &QPushButton::clicked, this, [this] { check_all(false); });
}

preset_content_selector::~preset_content_selector() = default;

// Returns the dialog result, or the test's answer in its place without opening a modal loop. It
// stores nothing itself; that happens in the Save handler.
int preset_content_selector::run()
{
    if (const responder& answer = test_responder())
        return answer(*this);
    return exec();
}

void preset_content_selector::set_test_responder(responder answer)
{
    test_responder() = std::move(answer);
}

void preset_content_selector::add_heading(
    QGridLayout* grid, int row, int column, const QString& text)
{
    grid->addWidget(new QLabel(text, this), row, column);
}

// The box opens in the state its flag has in the settings. Registering it in m_boxes is what makes
// Save and the two check buttons reach it.
void preset_content_selector::add_box(QGridLayout* grid, int row, int column, const QString& text,
    const ov::settings_key::entry& flag)
{
    auto* box = new ov::checkbox(text, this, flag.value(m_settings).toBool());
    grid->addWidget(box, row, column);
    m_boxes.insert(box, flag);
}

void preset_content_selector::store_and_accept()
{
    // Unticked boxes are written as false too, so an earlier true does not survive.
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        it.value().set_value(m_settings, it.key()->isChecked());
    // Comes after the loop so that whoever sees the dialog accepted already finds the new flags in
    // the settings.
    accept();
}

// Changes the boxes on screen only; the settings follow when Save is pressed, and Cancel still
// discards the change.
void preset_content_selector::check_all(bool checked)
{
    for (QCheckBox* box : m_boxes.keys())
        box->setChecked(checked);
}
