// The action panel: shot buttons, folder buttons, camera triggers, manual turntable movement and
// the standby light. Which columns exist is decided once from the product profile and the drivers.

#include "mainwindow/main_window.h"

#include "cameras/gphoto/camera.h"
#include "config/application_config.h"
#include "config/settings_keys.h"
#include "hardware/hardware_interface.h"
#include "mainwindow/trigger_plan.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/message_box.h"

#include <algorithm>
#include <iostream>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QTime>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QShortcut>

namespace {

constexpr ov::pixel_argb icon_colour { 0xFFF0F0F0u };
constexpr ov::pixel_argb tarsken_icon_colour { 0xFFFF7400u };
constexpr ov::pixel_argb icon_highlight { 0xFF818885u };

// The button is created without a parent. The layout that takes it provides one later, and
// setup_layout_action() collects the buttons that no layout took.
ov::button_dark* make_folder_button(const QString& icon, const QString& tooltip)
{
    auto* button = new ov::button_dark();
    button->setFixedSize(22, 23);
    button->set_type(QStringLiteral("blank"));
    button->set_icon(icon, -1, -1, icon_colour, icon_highlight);
    button->setToolTip(tooltip);
    return button;
}

// A shortcut in every window of the program that clicks the button; a disabled button ignores it.
void add_click_shortcut(QWidget* window, int key, QAbstractButton* button)
{
    auto* shortcut = new QShortcut(QKeySequence(key), window);
    shortcut->setContext(Qt::ApplicationShortcut);
    QObject::connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
}

ov::button_dark* make_shot_button()
{
    auto* button = new ov::button_dark();
    button->setFixedSize(153, 46);
    return button;
}

// Without margins of its own the box lines up with plain widgets placed in the same grid.
QHBoxLayout* make_box()
{
    auto* box = new QHBoxLayout();
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    return box;
}

void print_time_line(const QString& text)
{
    // std::endl flushes, so the line is visible at once even if the program stops right after it.
    std::cout << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")).toStdString() << ' '
              << text.toStdString() << std::endl;
}

} // namespace

// What trigger_camera() needs to know about one camera. `camera` points to a member of the window
// and not to a camera, so the button's handler finds the camera present at the time of the click,
// not the one from when the panel was built. A null `missing_warning` means that a missing camera
// is passed over silently.
struct MainWindow::trigger_role {
    camera_role role;
    std::shared_ptr<gphoto::camera> MainWindow::*camera;
    const char* missing_warning;
};

// Builds the panel in three steps: every shot and folder button is created whatever the profile
// says, place_action_columns() places and connects those the profile wants, and the rest are kept
// aside. Other methods can thus enable or disable these buttons without asking about the profile.
// `hardware_` must be set before the call, since labels, visibility and columns are derived from
// it here and not updated later.
void MainWindow::setup_layout_action()
{
    const std::shared_ptr<application_config> config = application_config::instance();
    turntable_interface* turntable = hardware_ ? hardware_->turntable.get() : nullptr;
    light_controller_interface* lights = hardware_ ? hardware_->light_controller.get() : nullptr;

    auto* panel = new QWidget();
    panel->setObjectName(QStringLiteral("panel_action"));
    panel->setStyleSheet(QStringLiteral("#panel_action {border-style:solid; border-width:3px; "
                                        "border-image:url(:/images/border.png) 3 stretch;}"));
    panel->setFixedHeight(150);
    // The row counter is raised first, so the panel goes into the row below the last one used.
    main_layout_->addWidget(panel, ++layout_row_, 0);

    const name_panel_labels labels = labels_for_specialization(config->product_specialization);
    const ov::pixel_argb shot_colour
        = config->branding_id == QLatin1String("tarsken") ? tarsken_icon_colour : icon_colour;
    const auto shot_icon = [&](ov::button_dark* button, const QString& icon) {
        button->set_icon(icon, -1, -1, shot_colour, icon_highlight);
    };

    button_single_shot_ = make_shot_button();
    shot_icon(button_single_shot_, labels.single_shot_icon);
    button_single_shot_->setToolTip(tr("Single Shot"));
    button_double_shot_ = make_shot_button();
    shot_icon(button_double_shot_, QStringLiteral(":/images/icon_double.png"));
    button_double_shot_->setToolTip(tr("Double Shot (Front & Back)"));
    button_360_shot_ = make_shot_button();
    shot_icon(button_360_shot_, labels.shot_360_icon);
    button_360_shot_->setToolTip(tr("360° Shot"));
    button_manual_shot_ = make_shot_button();
    button_manual_shot_->setText(turntable ? tr("Manual\nMode") : tr("Start\nShooting"));
    button_details_ = make_shot_button();
    if (config->details_only)
        button_details_->setText(tr("Start"));
    else
        shot_icon(button_details_, QStringLiteral(":/images/icon_details.png"));
    button_interior_360_ = make_shot_button();
    shot_icon(button_interior_360_, QStringLiteral(":/images/icon_360interior.png"));

    const QString open_icon = QStringLiteral(":/images/icon_open.png");
    const QString outline_icon = QStringLiteral(":/images/icon_open_outline.png");
    const QString trash_icon = QStringLiteral(":/images/icon_trash.png");
    button_open_single_ = make_folder_button(open_icon, tr("Open folder"));
    button_open_double_ = make_folder_button(open_icon, tr("Open folder"));
    button_open_360_ = make_folder_button(open_icon, tr("Open folder"));
    button_open_manual_ = make_folder_button(open_icon, tr("Open folder"));
    button_open_details_ = make_folder_button(open_icon, tr("Open folder"));
    button_open_interior_ = make_folder_button(open_icon, tr("Open folder"));
    button_open_360_extracted_ = make_folder_button(outline_icon, tr("Open folder"));
    button_open_details_extracted_ = make_folder_button(outline_icon, tr("Open folder"));
    button_clean_360_ = make_folder_button(trash_icon, tr("Clear folder contents"));
    button_clean_details_ = make_folder_button(trash_icon, tr("Clear folder contents"));

    // The list must hold exactly four buttons from index 0: the index is what
    // on_turntable_move_clicked() receives, the button's place from left to right, and the fixed
    // subscript in the list of created widgets below.
    buttons_turntable_move_.clear();
    for (int index = 0; index < 4; ++index) {
        auto* button = new ov::button_dark();
        button->setFixedSize(60, 46);
        connect(button, &QAbstractButton::clicked, this,
            [this, index] { on_turntable_move_clicked(index); });
        buttons_turntable_move_ << button;
    }

    // Asked once, at build time. A turntable that cannot run continuously still gets the three
    // buttons, but hidden, so that enable_turntable_buttons() needs no special case.
    const bool continuous = turntable && turntable->can_run_continuously();
    const auto make_turn_button = [&](const char* icon, int key, auto handler) {
        auto* button = new ov::button_dark();
        button->setFixedSize(60, 46);
        button->set_icon(QString::fromLatin1(icon), -1, -1, icon_colour, icon_highlight);
        button->setVisible(continuous);
        connect(button, &QAbstractButton::clicked, this, handler);
        add_click_shortcut(this, key, button);
        return button;
    };
    button_turntable_left_ = make_turn_button(
        ":/images/icon_ff_left.png", 0x0A000033, [this] { on_turntable_continuous(false); });
    button_turntable_stop_
        = make_turn_button(":/images/icon_stop.png", 0x0A000034, [this] { on_turntable_stop(); });
    button_turntable_right_ = make_turn_button(
        ":/images/icon_ff_right.png", 0x0A000035, [this] { on_turntable_continuous(true); });

    button_light_ = new ov::button_dark();
    button_light_->setFixedSize(46, 46);
    button_light_->set_icon(
        QStringLiteral(":/images/lamp.png"), -1, -1, icon_colour, icon_highlight);
    // Only the state at build time; later changes come through enable_light_buttons() and
    // disable_light_buttons().
    button_light_->setEnabled(lights && lights->is_connected());
    connect(button_light_, &QAbstractButton::clicked, this, &MainWindow::on_light_clicked);

    const auto make_mark = [] {
        auto* mark = new QLabel();
        mark->setPixmap(QPixmap(QStringLiteral(":/images/icon_check_green.png")));
        // The mark keeps its room while it is hidden: the window's width is fixed, and a mark
        // that appeared later would take its room from the heading beside it ("Plateau
        // tourna").
        QSizePolicy policy = mark->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        mark->setSizePolicy(policy);
        mark->hide();
        return mark;
    };
    label_positions_ = new QLabel();
    label_positions_->setFont(heading_font_);
    mark_360_complete_ = make_mark();
    mark_detail_complete_ = make_mark();
    mark_interior_complete_ = make_mark();

    auto* outer = new QGridLayout();
    outer->setContentsMargins(25, 15, 25, 5);
    outer->setSpacing(6);
    auto* grid = new QGridLayout();
    // This box is placed in cell (0, 0) before the columns are, because a details column at 0
    // looks for it there and joins it.
    auto* heading = make_box();
    auto* turntable_label = new QLabel(tr("Turntable"));
    turntable_label->setFont(heading_font_);
    heading->addWidget(turntable_label);
    heading->addWidget(label_positions_);
    heading->addWidget(mark_360_complete_);
    grid->addLayout(heading, 0, 0);
    grid->setRowMinimumHeight(0, 20);

    place_action_columns(grid);

    // Row 3 takes the spare height, which keeps headings, shot buttons and folder buttons together
    // at the top.
    grid->setRowStretch(3, 1);
    outer->addLayout(grid, 0, 0);
    // Only now do the placed widgets get the panel as their parent; widgets added to a layout that
    // belongs to no widget yet stay without one. The parent check below would otherwise take
    // placed widgets for unplaced ones.
    panel->setLayout(outer);

    // Widgets the profile leaves out are kept (every operation may call them) but never shown.
    const QList<QWidget*> created { button_single_shot_, button_double_shot_, button_360_shot_,
        button_manual_shot_, button_details_, button_interior_360_, button_open_single_,
        button_open_double_, button_open_360_, button_open_manual_, button_open_details_,
        button_open_interior_, button_open_360_extracted_, button_open_details_extracted_,
        button_clean_360_, button_clean_details_, buttons_turntable_move_[0],
        buttons_turntable_move_[1], buttons_turntable_move_[2], buttons_turntable_move_[3],
        button_turntable_left_, button_turntable_stop_, button_turntable_right_, button_light_,
        label_positions_, mark_360_complete_, mark_detail_complete_, mark_interior_complete_ };
    // A widget without a parent has no place in Qt's ownership tree, so nothing there would ever
    // delete it; the list takes hold of it instead. The camera trigger buttons are missing from
    // `created` because they are made only where they are also placed.
    for (QWidget* widget : created) {
        if (!widget->parent())
            unplaced_action_widgets_.emplace_back(widget);
    }
}

// Fills the grid from left to right: row 0 holds headings, row 1 the main buttons, row 2 the
// folder buttons. `last` is the last column in use, and each enabled block takes the next ones.
// Example: single shot, 360° shot with trigger and details with one trigger take columns 0, 1, 2,
// 3 and 4; column 5 is the gap, the turntable's move buttons take 6 to 9 and the light takes 10.
void MainWindow::place_action_columns(QGridLayout* grid)
{
    const std::shared_ptr<application_config> config = application_config::instance();
    const bool tarsken = config->branding_id == QLatin1String("tarsken");
    // The tarsken branding gets no trigger buttons even where camera support is enabled.
    const bool triggers = config->enable_gphoto_support && !tarsken;
    const bool turntable = hardware_ && hardware_->turntable;
    const bool lights = hardware_ && hardware_->light_controller;
    const auto make_trigger = [this](const QString& icon, const QString& tooltip) {
        auto* button = new ov::button_dark();
        button->setFixedSize(55, 46);
        button->set_icon(icon, -1, -1, icon_colour, icon_highlight);
        button->setToolTip(tooltip);
        // A trigger starts disabled and is not enabled anywhere in the panel's construction.
        button->setEnabled(false);
        return button;
    };
    // The type is captured by value, since the handler runs long after this function has returned.
    // The single, double, 360° and manual shots all start through start_regular_shot(); details
    // and interior have handlers of their own.
    const auto connect_shot = [this](QAbstractButton* button, shot_type type) {
        connect(
            button, &QAbstractButton::clicked, this, [this, type] { start_regular_shot(type); });
    };
    const auto heading_label = [this](const QString& text) {
        auto* label = new QLabel(text);
        label->setFont(heading_font_);
        return label;
    };

    // No column is in use yet. With -1, the first enabled block lands in column 0 whichever block
    // it is.
    int last = -1;
    if (config->enable_single_shot) {
        last = 0;
        grid->addWidget(button_single_shot_, 1, 0);
        grid->addWidget(button_open_single_, 2, 0);
        connect_shot(button_single_shot_, shot_type::single);
        connect(button_open_single_, &QAbstractButton::clicked, this, &MainWindow::open_camera_dir);
    }
    if (config->enable_double_shot) {
        ++last;
        grid->addWidget(button_double_shot_, 1, last);
        grid->addWidget(button_open_double_, 2, last);
        connect_shot(button_double_shot_, shot_type::double_shot);
        connect(button_open_double_, &QAbstractButton::clicked, this, &MainWindow::open_camera_dir);
    }
    if (config->enable_360deg_shot) {
        // Kept apart from `last`, which moves on when the trigger takes the column beside it.
        const int c = last + 1;
        grid->addWidget(button_360_shot_, 1, c);
        auto* folders = make_box();
        folders->addWidget(button_open_360_);
        folders->addWidget(button_open_360_extracted_);
        folders->addWidget(button_clean_360_);
        folders->addStretch();
        grid->addLayout(folders, 2, c);
        connect_shot(button_360_shot_, shot_type::shot_360);
        connect(button_open_360_, &QAbstractButton::clicked, this, &MainWindow::open_camera_dir);
        connect(button_open_360_extracted_, &QAbstractButton::clicked, this,
            &MainWindow::open_temp_extracted_dir);
        // `false` names the turntable part, so a clean-up here clears the 360° mark and leaves the
        // details mark alone.
        connect(button_clean_360_, &QAbstractButton::clicked, this,
            [this] { clean_up_folders(path_type::temp_camera, path_type::temp_extracted, false); });
        last = c;
        if (triggers) {
            button_trigger_360_camera_ = make_trigger(
                QStringLiteral(":/images/icon_camera.png"), tr("Trigger 360° camera"));
            connect(button_trigger_360_camera_, &QAbstractButton::clicked, this, [this] {
                // No warning text: a click without a 360° camera does nothing and logs nothing.
                trigger_camera({ camera_role::camera_360, &MainWindow::camera_360_, nullptr });
            });
            add_click_shortcut(this, 0x06000048, button_trigger_360_camera_);
            grid->addWidget(button_trigger_360_camera_, 1, c + 1);
            last = c + 1;
        }
    }
    if (config->enable_manual_shot) {
        ++last;
        grid->addWidget(button_manual_shot_, 1, last);
        grid->addWidget(button_open_manual_, 2, last);
        connect_shot(button_manual_shot_, shot_type::manual);
        connect(button_open_manual_, &QAbstractButton::clicked, this, &MainWindow::open_camera_dir);
    }
    if (config->enable_detail_shot) {
        const int d = last + 1;
        // Up to this point the only layout in row 0 is the turntable heading from make_box(),
        // which is why the cast to QHBoxLayout below is valid.
        auto* heading = make_box();
        heading->addWidget(heading_label(config->details_only ? tr("Photos") : tr("Details")));
        heading->addWidget(mark_detail_complete_);
        // A details-only profile has its detail column at 0, where the turntable heading sits:
        // the two headings share that cell's row side by side.
        if (auto* shared = grid->itemAtPosition(0, d); shared && shared->layout())
            static_cast<QHBoxLayout*>(shared->layout())->addLayout(heading);
        else
            grid->addLayout(heading, 0, d);
        grid->addWidget(button_details_, 1, d);
        auto* folders = make_box();
        folders->addWidget(button_open_details_);
        folders->addWidget(button_open_details_extracted_);
        folders->addWidget(button_clean_details_);
        folders->addStretch();
        grid->addLayout(folders, 2, d);
        connect(button_details_, &QAbstractButton::clicked, this, &MainWindow::on_details_clicked);
        connect(
            button_open_details_, &QAbstractButton::clicked, this, &MainWindow::open_detail_dir);
        connect(button_open_details_extracted_, &QAbstractButton::clicked, this,
            &MainWindow::open_temp_extracted_details_dir);
        connect(button_clean_details_, &QAbstractButton::clicked, this, [this] {
            clean_up_folders(path_type::temp_details, path_type::temp_extracted_details, true);
        });
        last = d;
        if (triggers) {
            // The ov_photobox branding tells its two detail cameras apart by a top and a bottom
            // icon; other brandings use the same camera icon for both.
            button_trigger_details_camera_ = make_trigger(
                QString::fromLatin1(config->branding_id == QLatin1String("ov_photobox")
                        ? ":/images/icon_camera_top.png"
                        : ":/images/icon_camera.png"),
                config->details_only ? tr("Trigger camera") : tr("Trigger details camera"));
            connect(button_trigger_details_camera_, &QAbstractButton::clicked, this, [this] {
                trigger_camera({ camera_role::details, &MainWindow::camera_details_,
                    "Can' trigger details camera: Not present" });
            });
            add_click_shortcut(this, 0x0600004A, button_trigger_details_camera_);
            grid->addWidget(button_trigger_details_camera_, 1, d + 1);
            last = d + 1;
            // Nested in the trigger block, so a second trigger exists only beside a first one.
            if (config->enable_detail_cam2) {
                button_trigger_details2_camera_ = make_trigger(
                    QString::fromLatin1(config->branding_id == QLatin1String("ov_photobox")
                            ? ":/images/icon_camera_bottom.png"
                            : ":/images/icon_camera.png"),
                    config->details_only ? tr("Trigger 2nd camera")
                                         : tr("Trigger 2nd details camera"));
                connect(button_trigger_details2_camera_, &QAbstractButton::clicked, this, [this] {
                    trigger_camera({ camera_role::details2, &MainWindow::camera_details2_,
                        "Can' trigger details camera 2: Not present" });
                });
                add_click_shortcut(this, 0x0600004B, button_trigger_details2_camera_);
                grid->addWidget(button_trigger_details2_camera_, 1, d + 2);
                last = d + 2;
            }
        }
    }
    if (config->enable_interior_mode) {
        const int i = last + 1;
        auto* heading = make_box();
        heading->addWidget(heading_label(tr("Interior")));
        heading->addWidget(mark_interior_complete_);
        grid->addLayout(heading, 0, i);
        grid->addWidget(button_interior_360_, 1, i);
        grid->addWidget(button_open_interior_, 2, i);
        connect(button_interior_360_, &QAbstractButton::clicked, this,
            &MainWindow::start_interior_panorama_shot);
        connect(
            button_open_interior_, &QAbstractButton::clicked, this, &MainWindow::open_interior_dir);
        last = i;
    }
    // An empty column that takes all the spare width and pushes the movement and light controls to
    // the right edge. The minimum of 30 pixels keeps the two groups apart when there is no width
    // to spare.
    grid->setColumnStretch(last + 1, 1);
    grid->setColumnMinimumWidth(last + 1, 30);

    // Without a turntable the light comes directly after the gap. With one it moves four columns
    // on, past the move buttons.
    int light_column = last + 2;
    if (turntable) {
        grid->addWidget(heading_label(tr("Manual Movement")), 0, last + 2, 1, 4,
            Qt::AlignLeft | Qt::AlignHCenter);
        for (int index = 0; index < 4; ++index)
            grid->addWidget(buttons_turntable_move_[index], 1, last + 2 + index);
        // These buttons are 46 pixels high and span rows 2 and 3; in row 2 alone they would
        // stretch the row of the 23 pixel folder buttons.
        grid->addWidget(button_turntable_left_, 2, last + 2, 2, 1);
        grid->addWidget(button_turntable_stop_, 2, last + 3, 2, 1);
        grid->addWidget(button_turntable_right_, 2, last + 4, 2, 1);
        light_column = last + 6;
    }
    if (lights) {
        grid->addWidget(heading_label(tr("Light")), 0, light_column);
        grid->addWidget(button_light_, 1, light_column);
    }
}

bool MainWindow::shot_sequence_busy() const
{
    return shot_.sequence_busy();
}

// Brings the buttons in line with the two wanted flags. During a shot it changes nothing and the
// flags keep their values, so it must be called again after the sequence has ended for them to
// take effect.
void MainWindow::apply_turntable_state_to_buttons()
{
    if (shot_sequence_busy())
        return;
    if (turntable_buttons_wanted_)
        enable_turntable_buttons();
    else
        disable_turntable_buttons();
    if (button_settings_)
        button_settings_->setEnabled(settings_button_wanted_);
}

// Starts a turn that nothing here ends; on_turntable_stop() does that.
void MainWindow::on_turntable_continuous(bool right)
{
    turntable_interface* turntable = hardware_ ? hardware_->turntable.get() : nullptr;
    if (!turntable)
        return;
    // The buttons are disabled during a shot; their shortcuts reach this all the same.
    if (shot_sequence_busy()) {
        print_time_line(QStringLiteral("MainWindow::on_turntable_continuous -- a shot is running, "
                                       "not moving"));
        return;
    }
    const int axis = turntable->get_default_axis();
    const bool forward = turntable->get_axis_direction(axis) == turntable_interface::normal;
    // The buttons mean what the user sees, so a reversed axis swaps the value sent. Right on a
    // normal axis gives 1 and left gives 0; on a reversed axis right gives 0 and left gives 1.
    turntable->start_continuous_motion(axis, (right ? forward : !forward) ? 1 : 0);
}

// Stops the table and makes the place where it rests the new 0 degrees.
void MainWindow::on_turntable_stop()
{
    turntable_interface* turntable = hardware_ ? hardware_->turntable.get() : nullptr;
    if (!turntable)
        return;
    // Stopping would leave the running step without its answer and redefine 0 degrees under
    // the sequence; a shot is stopped with its Cancel button.
    if (shot_sequence_busy()) {
        print_time_line(
            QStringLiteral("MainWindow::on_turntable_stop -- a shot is running, not stopping"));
        return;
    }
    const int axis = turntable->get_default_axis();
    // The motion is asked about before the stop is sent, and a wait is requested only if the table
    // turns. In the vorbelin driver a waited stop holds the queue until the motor has come to
    // rest, so the zero command that follows applies to the resting position and not to one in
    // mid-turn.
    turntable->stop_motor(turntable->is_in_motion());
    turntable->set_current_position_to(0.0f, axis);
}

void MainWindow::on_light_clicked()
{
    if (!hardware_ || !hardware_->light_controller)
        return;
    print_time_line(QStringLiteral("Toggling standby light scene from front GUI"));
    set_light_test_mode(!light_test_mode_);
}

// The one button both starts and ends the details mode, depending on `detail_mode_active_`.
// Starting has no conditions here. Ending is refused, with the mode left active, while the
// background removal tool or a camera is still at work.
void MainWindow::on_details_clicked()
{
    if (!detail_mode_active_) {
        start_detail_shot();
        return;
    }
    // With background removal disabled the tool is not asked at all, so it cannot hold the mode
    // open.
    if (!application_config::instance()->disable_background_removal_support
        && !background_removal_tool_lets(tr("Can't stop details mode"),
            tr("Can't stop details mode: %1 is busy.\nPlease wait for %1 to finish and try again.")
                .arg(copier_.get_background_removal_tool_name())))
        return;
    // Ending the mode now would change it under a sequence that is still taking pictures.
    if (cam_sequence_running_) {
        ov::message_box::information(this, tr("Can't stop details mode"),
            tr("Can't stop details mode: A camera is busy.\nPlease wait for pending actions to "
               "finish before trying again."),
            QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    stop_detail_shot();
    // Not forced, so the usual conditions apply: the turntable shots come back only if the
    // turntable can be used.
    enable_action_panel(false);
    enable_postprocess_panel();
    // Restored only if it was enabled earlier; a button that was disabled for another reason stays
    // so.
    if (korvelle_button_was_enabled_ && button_start_360korvelle_)
        button_start_360korvelle_->setEnabled(true);
}

// Empties a camera folder together with the folder of pictures extracted from it. `details` does
// not choose the folders, it only says which part loses its complete mark, so callers must pass a
// value that fits the two paths.
void MainWindow::clean_up_folders(path_type camera_folder, path_type extracted_folder, bool details)
{
    QString list;
    for (const path_type type : { camera_folder, extracted_folder })
        list += QStringLiteral("- ") + copier_.get_path_name(type) + QLatin1Char('\n');
    const QMessageBox::StandardButton answer = ov::message_box::question(this, tr("Clean up?"),
        tr("Do you really want to clean up all images in the following folders:\n%1").arg(list),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    // Only an explicit Yes empties the folders: a box closed or escaped keeps every picture.
    if (answer != QMessageBox::Yes)
        return;
    const bool cleaned = copier_.cleanup({ camera_folder, extracted_folder });
    // Cleared before the result is looked at: a clean-up that failed halfway may already have
    // removed pictures, so the set can no longer count as complete.
    shot_.set_part_complete(details ? shot_part::details : shot_part::turntable, false);
    if (!cleaned) {
        ov::message_box::warning(this, tr("Clean up failed"),
            tr("Some files could not be cleaned up from the following folders:\n%1\nPlease check "
               "the folders and the workspace's \"Cleanup\" folder.")
                .arg(list),
            QMessageBox::Ok, QMessageBox::NoButton);
    }
}

// Takes a photo outside the regular shots. The checks run one after another and the first that
// fails ends the call, before any state has changed: camera present, background removal tool free,
// tethering alive, battery accepted.
void MainWindow::trigger_camera(const trigger_role& role)
{
    // A copy of the shared pointer, not a reference to the member. The message boxes below run an
    // event loop, during which the window's member may be replaced; the copy keeps this camera
    // alive until the call ends.
    const std::shared_ptr<gphoto::camera> camera = this->*role.camera;
    if (!camera) {
        if (role.missing_warning)
            qWarning("%s", role.missing_warning);
        return;
    }
    const std::shared_ptr<application_config> config = application_config::instance();
    // The detail setting applies to the detail cameras and also to the 360° camera while the
    // details mode is active. Only a 360° camera outside that mode uses the general setting.
    const int method = (role.role != camera_role::camera_360 || detail_mode_active_)
        ? settings_keys::postprocessing_method_detail.value(settings_).toInt()
        : settings_keys::postprocessing_method.value(settings_).toInt();
    // Made before the checks, because the plan itself says whether the background removal tool has
    // to be free. The brush loaded at present goes into it.
    const trigger_plan plan
        = make_trigger_plan(role.role, method, loaded_brush_, detail_mode_active_);
    if (plan.busy_check) {
        // A details-only profile has no other kind of camera to tell apart, so the word "Details"
        // is left out of the name.
        const QString name = role.role == camera_role::camera_360 ? tr("360°")
            : role.role == camera_role::details
            ? (config->details_only ? tr("1st") : tr("1st Details"))
            : (config->details_only ? tr("2nd") : tr("2nd Details"));
        if (!background_removal_tool_lets(tr("Can't take a photo"),
                tr("Can't take a photo with the %2 camera: %1 is busy processing images.\nPlease "
                   "wait for %1 to finish and try again.")
                    .arg(copier_.get_background_removal_tool_name(), name)))
            return;
    }
    // Refused before anything is triggered, so that no picture is taken that would not reach the
    // computer.
    if (tether_failed(camera)) {
        ov::message_box::information(this, tr("Can't take a photo"),
            tr("Can't take a photo with %1: its tethering has ended, so the picture would stay on "
               "the camera.\nPlease check the camera and connect it again.")
                .arg(camera->format_description(true)),
            QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    if (!check_camera_battery_level(camera, true))
        return;
    // Updated only after all checks have passed. A refused photo leaves the old value, so the next
    // plan still starts from the brush that is really loaded.
    loaded_brush_ = plan.own_brush;
    cam_sequence_build_and_start(camera, plan.first_scene, plan.second_scene, plan.brush_key);
}

// Enables the shot buttons that can be used now and leaves the others as they are; it never
// disables one. With `force` both the running sequence and the state of the turntable are ignored.
void MainWindow::enable_action_panel(bool force)
{
    // Until the sequence has ended (its return move included) no other shot may start: it would
    // declare the table's position 0 in the middle of the move.
    if (shot_sequence_busy() && !force)
        return;
    turntable_interface* turntable = hardware_ ? hardware_->turntable.get() : nullptr;
    // A controller that takes no more commands until it is reconnected is connected, but of no
    // use to a shot.
    const bool connected = turntable && turntable->is_connected() && !turntable->needs_reconnect();
    // These three shots need a usable turntable. With one that is present but disconnected, and
    // without `force`, they are left alone, and so is the manual button below, while details are
    // enabled all the same.
    if (connected || force) {
        button_single_shot_->setEnabled(true);
        button_double_shot_->setEnabled(true);
        button_360_shot_->setEnabled(true);
    }
    // The manual shot also works in a setup that has no turntable at all; a turntable that exists
    // must be usable.
    if (!turntable || connected || force)
        button_manual_shot_->setEnabled(true);
    button_details_->setEnabled(true);
    enable_interior_360(force);
}

// Unconditional, unlike enable_action_panel(): it works during a sequence too. The folder and
// trigger buttons are not touched.
void MainWindow::disable_action_panel()
{
    for (ov::button_dark* button : { button_single_shot_, button_double_shot_, button_360_shot_,
             button_manual_shot_, button_details_, button_interior_360_ })
        button->setEnabled(false);
}

// Does not look for a running shot itself. Callers that may run during one should go through
// apply_turntable_state_to_buttons(), which does.
void MainWindow::enable_turntable_buttons()
{
    for (ov::button_dark* button : buttons_turntable_move_)
        button->setEnabled(true);
    for (ov::button_dark* button :
        { button_turntable_left_, button_turntable_stop_, button_turntable_right_ })
        button->setEnabled(true);
}

void MainWindow::disable_turntable_buttons()
{
    // Both groups go together, the stop button included, so no manual movement control stays
    // enabled by itself.
    for (ov::button_dark* button : buttons_turntable_move_)
        button->setEnabled(false);
    for (ov::button_dark* button :
        { button_turntable_left_, button_turntable_stop_, button_turntable_right_ })
        button->setEnabled(false);
}

void MainWindow::enable_light_buttons()
{
    button_light_->setEnabled(true);
}

void MainWindow::disable_light_buttons()
{
    button_light_->setEnabled(false);
}

// Expects the settings button to exist already; apply_turntable_state_to_buttons() is the one that
// allows for its absence.
void MainWindow::enable_settings_dialog()
{
    button_settings_->setEnabled(true);
}

void MainWindow::disable_settings_dialog()
{
    button_settings_->setEnabled(false);
}

// Fits the window to its content in three passes, because the size hint is right only after the
// layouts have dealt with widgets just shown or hidden. The first pass runs at once, the second
// when the event loop comes round again, and the last fixes the size 10 ms later.
void MainWindow::maybe_resize_window()
{
    adjustSize();
    // Lets pending layout events run now. User input stays queued, so no click can start an action
    // in the middle of the resize.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // With `this` as the context object the call is dropped if the window is destroyed before the
    // timer fires.
    QTimer::singleShot(0, this, [this] {
        adjustSize();
        QTimer::singleShot(10, this, [this] {
            const QSize hint = sizeHint();
            // The width never falls below 750 pixels: a hint of 690 x 400 gives a fixed width of
            // 750, a hint of 900 x 400 one of 900. The height is only capped, at 400 in both
            // cases.
            setFixedWidth(std::max(hint.width(), 750));
            setMaximumHeight(hint.height());
        });
    });
}
