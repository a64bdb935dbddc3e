// The status panel: progress of the running shot, the detail count, and one status line per
// device and camera role. It is the one place where the devices' state signals meet the window.

#include "mainwindow/main_window.h"

#include "config/application_config.h"
#include "config/settings_keys.h"
#include "hardware/hardware_interface.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/led_indicator.h"
#include "ov/widgets/message_box.h"

#include <algorithm>
#include <iostream>

#include <QtCore/QTime>
#include <QtCore/QTimer>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>

namespace {

// One style object, made at the first call and kept for the life of the program, because setStyle
// does not take ownership and the progress bar must not outlive its style. The result is null when
// Qt has no style of that name, which is why the caller tests it.
QStyle* fusion_style()
{
    static QStyle* const style = QStyleFactory::create(QStringLiteral("fusion"));
    return style;
}

// Turns the state words the camera sends into translated text. A word outside the three known ones
// is passed on as it came, so a new state still shows, only untranslated.
QString battery_state_text(const QString& state)
{
    if (state == QLatin1String("charging"))
        return MainWindow::tr("Charging");
    if (state == QLatin1String("charged"))
        return MainWindow::tr("Charged");
    if (state == QLatin1String("disconnect"))
        return MainWindow::tr("Not Charging");
    return state;
}

} // namespace

// Creates the widgets first, then places them and connects the signals, since the handlers use the
// status lines and buttons without testing them for null. The main layout, the heading font and
// the hardware must be set up before this runs; a turntable or light controller that is null here
// gets neither a status line nor connections.
void MainWindow::setup_layout_status()
{
    const std::shared_ptr<application_config> config = application_config::instance();
    turntable_interface* turntable = hardware_ ? hardware_->turntable.get() : nullptr;
    light_controller_interface* lights = hardware_ ? hardware_->light_controller.get() : nullptr;

    auto* panel = new QWidget();
    panel->setObjectName(QStringLiteral("panel_status"));
    panel->setStyleSheet(
        QStringLiteral("#panel_status {border-style:solid; border-width:3px; "
                       "border-image:url(:/images/border_topless.png) 3 stretch;}"));
    // The row counter moves on before it is used, so the panel takes a fresh row, across both
    // columns, below what was placed last.
    main_layout_->addWidget(panel, ++layout_row_, 0, 1, 2);
    auto* box = new QHBoxLayout(panel);
    box->setContentsMargins(25, 5, 0, 5);
    box->setSpacing(6);

    progress_360_ = new QProgressBar();
    if (fusion_style())
        progress_360_->setStyle(fusion_style());
    progress_360_->setStyleSheet(QStringLiteral(
        "QProgressBar{    color: rgb(198,213,210);    background-color: rgb(47,47,47);    border: "
        "2px solid rgb(55,63,61);    border-radius: 4px;    text-align: "
        "center;}QProgressBar::chunk{    background-color: rgb(91,91,91);    width: 5px}"));
    progress_360_->setFixedSize(200, 20);

    label_progress_360_ = new QLabel();
    label_progress_360_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_progress_360_->setStyleSheet(QStringLiteral("margin-right: 0.5em;"));
    // The counter's line is kept from the start: an empty label is lower than one with text, and
    // the panels below would move down when the first count appears.
    label_progress_360_->ensurePolished();
    label_progress_360_->setText(QStringLiteral("0/0"));
    label_progress_360_->setMinimumHeight(label_progress_360_->sizeHint().height());
    label_progress_360_->setText(QString());
    label_detail_count_ = new QLabel(QStringLiteral("0"));
    label_detail_count_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_detail_count_->setStyleSheet(
        QStringLiteral("font-size: 18pt; font-weight: bold; font-family: FreeSans,sans-serif;"));
    label_detail_count_->setVisible(config->enable_detail_shot);

    led_turntable_ = new led_indicator(tr("Turntable"));
    led_light_controller_ = new led_indicator(tr("Light Controller"));
    led_ricoh_theta_ = new led_indicator(tr("Ricoh Theta"));
    const bool details_only = config->details_only;
    // A camera line is created only for a role that the configuration turns on. The pointers of
    // the other roles must stay null, because the loop that places the lines skips them by that
    // test.
    if (config->enable_gphoto_support) {
        if (!details_only)
            led_camera_360_ = new led_indicator(tr("360° Camera"));
        if (config->enable_detail_shot) {
            if (config->enable_detail_cam2) {
                led_camera_details_
                    = new led_indicator(details_only ? tr("Camera 1") : tr("Details Camera 1"));
                led_camera_details2_
                    = new led_indicator(details_only ? tr("Camera 2") : tr("Details Camera 2"));
            } else {
                led_camera_details_
                    = new led_indicator(details_only ? tr("Camera") : tr("Details Camera"));
            }
        }
        if (config->enable_video_support)
            led_camera_video_ = new led_indicator(QStringLiteral("Video Camera"));
    }

    auto* progress = new QGridLayout();
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setVerticalSpacing(4);
    progress->setHorizontalSpacing(20);
    if (!details_only) {
        auto* heading = new QLabel(QStringLiteral("360°"));
        heading->setFont(heading_font_);
        progress->addWidget(heading, 0, 0);
        progress->addWidget(progress_360_, 1, 0);
        progress->addWidget(label_progress_360_, 2, 0);
    }
    auto* detail_heading = new QLabel(details_only ? tr("Photos") : tr("Details"));
    detail_heading->setFont(heading_font_);
    detail_heading->setVisible(config->enable_detail_shot);
    progress->addWidget(detail_heading, 0, 1);
    // Spans rows 1 and 2, beside both the progress bar and its counter, so the large digits do not
    // stretch the bar's row.
    progress->addWidget(label_detail_count_, 1, 1, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    progress->setRowStretch(2, 1);

    auto* status = new QGridLayout();
    status->setContentsMargins(0, 0, 0, 0);
    status->setVerticalSpacing(0);
    status->setHorizontalSpacing(12);
    auto* status_heading = new QLabel(tr("Status"));
    status_heading->setFont(heading_font_);
    status->addWidget(status_heading, 0, 0);
    // The two columns count their rows separately: devices go in column 0 from here, cameras in
    // column 1 with row1. Both start at 1 because the heading takes row 0.
    int row0 = 1;
    if (turntable) {
        status->addWidget(led_turntable_, row0++, 0);
        connect(turntable, &device_interface::connected, this, &MainWindow::on_turntable_connected);
        // A connection that came up anew ends the notice of a stopped controller.
        connect(turntable, &device_interface::connected, this,
            [this] { reconnect_notice_told_ = false; });
        // The handler only records in the two flags what the table's state asks for and leaves the
        // buttons to apply_turntable_state_to_buttons. The flags have to be set before that call.
        connect(turntable, &device_interface::busy, this, [this] {
            led_turntable_->set_busy();
            turntable_buttons_wanted_ = false;
            settings_button_wanted_ = false;
            apply_turntable_state_to_buttons();
        });
        // During a shot the table is busy and ready at every position: the buttons stay as the
        // shot set them until it ends.
        connect(turntable, &device_interface::ready, this, [this] {
            led_turntable_->set_ready();
            turntable_buttons_wanted_ = true;
            settings_button_wanted_ = true;
            apply_turntable_state_to_buttons();
        });
        // This signal carries no text, so the handler runs with its default arguments; the
        // overload below passes on the title and message.
        connect(turntable, qOverload<>(&device_interface::error), this,
            [this] { on_turntable_error(); });
        connect(turntable, qOverload<bool, QString, QString>(&device_interface::error), this,
            &MainWindow::on_turntable_error);
    }
    if (lights) {
        status->addWidget(led_light_controller_, row0++, 0);
        // Unlike the turntable's handlers, these two switch the light button directly, with no
        // flag in between.
        connect(lights, &device_interface::busy, this, [this] {
            led_light_controller_->set_busy();
            button_light_->setEnabled(false);
        });
        connect(lights, &device_interface::ready, this, [this] {
            led_light_controller_->set_ready();
            button_light_->setEnabled(true);
        });
        connect(lights, &device_interface::disconnected, led_light_controller_,
            &led_indicator::set_not_connected);
        connect(lights, qOverload<>(&device_interface::error), led_light_controller_,
            &led_indicator::set_error);
        // A second handler for the same signal: the one above colours the status line at any
        // error, this one queues the notice only when the controller takes no more commands.
        connect(lights, qOverload<>(&device_interface::error), this, [this, lights] {
            if (lights->needs_reconnect())
                note_device_needs_reconnect();
        });
        connect(
            lights, &device_interface::connected, this, [this] { reconnect_notice_told_ = false; });
    }
    // Remembers a cancelled shot only while a notice is waiting to be shown, so that the notice
    // can open by saying so. A shot cancelled with no notice due leaves the flag as it is.
    connect(&shot_, &shot_controller::shot_ended, this, [this](shot_end how) {
        if (reconnect_notice_due_ && how == shot_end::cancelled)
            shot_cancelled_for_device_ = true;
    });
    if (config->enable_interior_mode && config->enable_ricoh_theta_support) {
        status->addWidget(led_ricoh_theta_, row0++, 0);
        connect(&ricoh_theta_, &device_interface::connected, this, [this] {
            led_ricoh_theta_->set_ready();
            enable_action_panel(false);
        });
        connect(
            &ricoh_theta_, &device_interface::ready, led_ricoh_theta_, &led_indicator::set_ready);
        connect(&ricoh_theta_, &device_interface::busy, led_ricoh_theta_, &led_indicator::set_busy);
        // An error and a lost connection differ only in what the status line shows; both take away
        // the interior button unless panoramas taken by hand are processed.
        connect(&ricoh_theta_, qOverload<>(&device_interface::error), this, [this] {
            led_ricoh_theta_->set_error();
            disable_interior_unless_manual_panoramas();
        });
        connect(&ricoh_theta_, &device_interface::disconnected, this, [this] {
            led_ricoh_theta_->set_not_connected();
            disable_interior_unless_manual_panoramas();
        });
        connect(&ricoh_theta_, qOverload<bool, QString, QString>(&device_interface::error), this,
            &MainWindow::on_ricoh_theta_error);
        connect(&ricoh_theta_, &ricoh_theta_connector::status_update, this,
            &MainWindow::on_ricoh_theta_status_update);
    }
    int row1 = 1;
    if (config->enable_gphoto_support) {
        // A missing line leaves no gap: with only a details and a video camera these take rows 1
        // and 2.
        for (led_indicator* line :
            { led_camera_360_, led_camera_details_, led_camera_details2_, led_camera_video_ }) {
            if (line)
                status->addWidget(line, row1++, 1);
        }
    }
    // The first row below the longer column takes the spare height, which keeps the lines together
    // at the top. With two device lines and one camera line row0 is 3 and row1 is 2, so row 3
    // stretches.
    status->setRowStretch(std::max(row0, row1), 1);

    box->addLayout(progress);
    if (turntable || lights) {
        box->addSpacing(60);
        box->addLayout(status);
    } else {
        // Without turntable and light controller no status line shows; the unplaced lines go
        // with the panel.
        auto* hidden = new QWidget(panel);
        hidden->hide();
        hidden->setLayout(status);
    }
    box->addStretch();
    // Lines created but not placed still belong to the window, so they are deleted with it.
    for (led_indicator* line : { led_turntable_, led_light_controller_, led_ricoh_theta_ }) {
        // A widget in a layout gets its parent only when that layout is installed on a widget,
        // which addLayout or setLayout has done above. The test therefore works only after both
        // branches; earlier, placed lines would look unplaced and be hidden.
        if (!line->parent()) {
            line->setParent(panel);
            line->hide();
        }
    }
}

// Cuts the device connections that have the window as receiver, the lambdas with the window as
// context included. Connections that lead straight to a status line are not touched; Qt drops
// those when the line is deleted.
void MainWindow::disconnect_status_panel()
{
    if (hardware_) {
        if (hardware_->turntable)
            hardware_->turntable->disconnect(this);
        if (hardware_->light_controller)
            hardware_->light_controller->disconnect(this);
    }
    ricoh_theta_.disconnect(this);
}

// Panoramas taken by hand need no connected camera, so with that setting on the button is left
// alone. This only ever disables; it never turns the button back on.
void MainWindow::disable_interior_unless_manual_panoramas()
{
    if (!settings_keys::ricoh_theta_process_manually_taken_interior_panoramas.value(settings_)
             .toBool())
        button_interior_360_->setEnabled(false);
}

void MainWindow::on_ricoh_theta_error(bool show, const QString& title, const QString& message)
{
    if (show)
        ov::message_box::critical(this, title, message, QMessageBox::Ok, QMessageBox::NoButton);
    led_ricoh_theta_->set_error();
    disable_interior_unless_manual_panoramas();
    ricoh_theta_.disconnect_from_device();
    // The finalisation no longer waits for an interior panorama that cannot come.
    if (button_finalize_ && button_finalize_->text().contains(QLatin1String("Ricoh")))
        reset_finalize_waiting_for();
}

// The battery is mentioned only when it is low or charging. A level of 24.9 with "charged" shows
// "(Battery: 24.9%, Charged)", 80 with "charging" shows too, and 25 with "disconnect" clears the
// text.
void MainWindow::on_ricoh_theta_status_update(float battery_level, const QString& battery_state)
{
    if (battery_level < 25.0f || battery_state == QLatin1String("charging")) {
        // Six significant digits hide the noise of the float: 24.9 is held as about 24.8999996 and
        // still prints as 24.9. Both values go into one arg call, so a percent sign in an unknown
        // state word is not taken for a placeholder.
        led_ricoh_theta_->set_extra_text(
            tr("(Battery: %1%, %2)")
                .arg(QString::number(battery_level, 'g', 6), battery_state_text(battery_state)));
    } else {
        led_ricoh_theta_->clear_extra_text();
    }
}

void MainWindow::on_turntable_connected()
{
    std::cout << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")).toStdString()
              << " Turntable Device Detected. Enabling UI." << std::endl;
    enable_action_panel(false);
}

// Handles both error signals of the turntable. In either case the turntable and action buttons go
// off while the settings button stays wanted; only a controller that needs to be reconnected also
// gets the notice.
void MainWindow::on_turntable_error(bool show_message, const QString& title, const QString& message)
{
    turntable_interface* turntable = hardware_ ? hardware_->turntable.get() : nullptr;
    // A controller that answers, but takes no more commands, is in error, not gone.
    const bool stopped = turntable && turntable->needs_reconnect();
    if (stopped)
        led_turntable_->set_error();
    else
        led_turntable_->set_not_connected();
    turntable_buttons_wanted_ = false;
    settings_button_wanted_ = true;
    apply_turntable_state_to_buttons();
    disable_turntable_buttons();
    disable_action_panel();
    if (show_message)
        ov::message_box::critical(this, title, message, QMessageBox::Ok, QMessageBox::NoButton);
    if (stopped)
        note_device_needs_reconnect();
}

// Queues one notice per stop, however many devices report it. If the turntable and the lights fail
// together, the first call sets the due flag and the second returns here. Once the notice was
// told, further errors stay quiet until a connected signal clears that flag.
void MainWindow::note_device_needs_reconnect()
{
    if (reconnect_notice_due_ || reconnect_notice_told_)
        return;
    reconnect_notice_due_ = true;
    // Forgets an earlier cancellation; from here until the notice opens, the shot_ended handler
    // may set it again.
    shot_cancelled_for_device_ = false;
    // A timer of 0 ms fires from the event loop, not inside this call. The handlers of the current
    // error can finish first, and a shot that ends because of it can still be noted for the text.
    QTimer::singleShot(0, this, &MainWindow::tell_device_needs_reconnect);
}

// Runs from the timer, so it asks the devices again instead of relying on what was true when the
// notice was queued. If neither is stopped any more it returns without marking the notice as told,
// and a later stop can queue a new one.
void MainWindow::tell_device_needs_reconnect()
{
    reconnect_notice_due_ = false;
    turntable_interface* turntable = hardware_ ? hardware_->turntable.get() : nullptr;
    light_controller_interface* lights = hardware_ ? hardware_->light_controller.get() : nullptr;
    const bool table_stopped = turntable && turntable->needs_reconnect();
    const bool lights_stopped = lights && lights->needs_reconnect();
    // Opened anew meanwhile.
    if (!table_stopped && !lights_stopped)
        return;
    // Set before the dialog opens, because device signals can still arrive while it waits for its
    // answer and would otherwise queue a second notice. After "Not now" it stays set, so the
    // operator is not asked again at every error.
    reconnect_notice_told_ = true;
    // When both are stopped the turntable's error is the one reported. The casts give the two
    // branches a common type, which the conditional operator needs.
    const device_interface* stopped = table_stopped
        ? static_cast<const device_interface*>(turntable)
        : static_cast<const device_interface*>(lights);
    qWarning("%s: the controller stopped: %s", Q_FUNC_INFO,
        qUtf8Printable(stopped->last_error().isEmpty() ? QStringLiteral("no details given")
                                                       : stopped->last_error()));
    // The reason in the operator's language, the log line above in English.
    const QString detail = stopped->last_error_shown();
    QString text;
    // With a cancelled shot and no details, the text opens with "The shot was cancelled.", then an
    // empty line, then the message with "no details given" in the brackets.
    if (shot_cancelled_for_device_)
        text = tr("The shot was cancelled.") + QStringLiteral("\n\n");
    // The status lines show which of the controller's devices are in error.
    text += tr("The controller reported an error (%1) and takes no more commands until its "
               "connection is opened anew.\n\nPress \"Reconnect\" to open the connection anew "
               "now. With \"Not now\" the controller stays out of use until Tessaline is "
               "restarted.")
                .arg(detail.isEmpty() ? tr("no details given") : detail);
    // Used up by this text, so the next notice does not repeat it.
    shot_cancelled_for_device_ = false;
    // The button labels are our own, but the answer is a standard button: Yes stands for
    // "Reconnect", and any other value leaves the controller as it is.
    const QMessageBox::StandardButton answer = ov::message_box::critical(
        this, tr("Controller stopped"), text, tr("Reconnect"), tr("Not now"), QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        reconnect_stopped_devices();
}

void MainWindow::reconnect_stopped_devices()
{
    std::cout << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")).toStdString()
              << " Reconnecting the controller, as the operator asked." << std::endl;
    turntable_interface* turntable = hardware_ ? hardware_->turntable.get() : nullptr;
    light_controller_interface* lights = hardware_ ? hardware_->light_controller.get() : nullptr;
    // Both drivers may share one controller: the line is opened anew once.
    if (turntable && turntable->needs_reconnect())
        turntable->reconnect_to_device();
    // Asked only after the turntable's turn. If both share a controller and that call has reopened
    // it, the lights no longer need it and the line is not opened twice; reading both answers
    // beforehand would lose this.
    if (lights && lights->needs_reconnect())
        lights->reconnect_to_device();
}
