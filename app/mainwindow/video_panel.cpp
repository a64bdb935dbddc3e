// The video panel (recording with the camera of the video role) and the folder openers of the
// action panel.

#include "mainwindow/main_window.h"

#include "cameras/gphoto/camera.h"
#include "config/settings_keys.h"
#include "mainwindow/desktop_opener.h"
#include "mainwindow/video_mode_control.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/panel.h"

#include <QtCore/QDir>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

// Needs heading_font_, main_layout_ and layout_row_ set up beforehand, and must run before the
// recording slots, which set texts on the buttons made here.
void MainWindow::setup_layout_video()
{
    auto* heading = new QLabel(tr("Video"));
    heading->setFont(heading_font_);

    button_record_endless_ = new ov::button_dark(tr("Record Video:\nEndless"));
    button_record_endless_->setFixedSize(153, 46);
    connect(
        button_record_endless_, &QAbstractButton::clicked, this, &MainWindow::on_record_endless);
    button_record_timed_ = new ov::button_dark(tr("Record Video:\n%n second(s)", nullptr, 0));
    button_record_timed_->setFixedSize(153, 46);
    connect(button_record_timed_, &QAbstractButton::clicked, this, &MainWindow::on_record_timed);
    // Shows the configured number of turns; a recording bound to turns has no action yet.
    button_record_turns_ = new ov::button_dark(tr("Record Video:\n%n turn(s)", nullptr, 0));
    button_record_turns_->setFixedSize(153, 46);

    auto* grid = new QGridLayout();
    grid->setContentsMargins(25, 15, 25, 15);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    grid->addWidget(heading, 0, 0);
    grid->addWidget(button_record_endless_, 1, 0);
    grid->addWidget(button_record_timed_, 1, 1);
    grid->addWidget(button_record_turns_, 1, 2);
    // Column 3 holds no widget and takes up the spare width, so the three fixed-size buttons stay
    // together on the left.
    grid->setColumnStretch(3, 1);

    panel_video_ = new ov::panel(grid, false);
    // The row counter is raised before its use, so the order in which panels are set up decides
    // their order on screen.
    main_layout_->addWidget(panel_video_, ++layout_row_, 0);
}

void MainWindow::on_record_endless()
{
    if (!camera_video_)
        return;
    // The state comes from video_mode_control, not from a flag kept here, so this button also
    // stops a recording that the timed button started.
    if (video_mode_control::is_on(*camera_video_)) {
        stop_video_recording();
        return;
    }
    // The label changes only after a successful start; after a failed one the button still offers
    // to record.
    if (video_mode_control::start(*camera_video_))
        button_record_endless_->setText(tr("Stop Endless\nRecording"));
}

void MainWindow::on_record_timed()
{
    if (!camera_video_)
        return;
    if (video_mode_control::is_on(*camera_video_)) {
        stop_video_recording();
        return;
    }
    if (!video_mode_control::start(*camera_video_))
        return;
    button_record_timed_->setText(tr("Stop Timed\nRecording"));
    // The setting counts seconds, the timer milliseconds: 20 becomes 20 * 1000 = 20000. It is read
    // at the start, so changing the setting later leaves the running recording's length alone.
    video_stop_timer_.setInterval(settings_keys::video_duration.value(settings_).toInt() * 1000);
    video_stop_timer_.start();
}

void MainWindow::stop_video_recording()
{
    // One recording state for both buttons: whichever button stops it, the timer of a timed
    // recording must not fire later and start a new recording.
    video_stop_timer_.stop();
    // The camera may be gone by now; the timer and both labels are reset all the same.
    if (camera_video_)
        video_mode_control::stop(*camera_video_);
    button_record_endless_->setText(tr("Record Video:\nEndless"));
    button_record_timed_->setText(tr("Record Video:\n%n second(s)", nullptr,
        settings_keys::video_duration.value(settings_).toInt()));
}

void MainWindow::open_folder(path_type type) const
{
    const QString path = copier_.get_path(type);
    // The empty path needs its own test: QDir reads it as the current directory, for which
    // exists() would be true. A missing folder is passed over without a message.
    if (!path.isEmpty() && QDir(path).exists())
        desktop_opener::open_url(QUrl::fromLocalFile(path));
}

void MainWindow::open_camera_dir() const
{
    open_folder(shot_.current_shot_type() != shot_type::none ? path_type::temp_camera
                                                             : path_type::project_root);
}

void MainWindow::open_temp_extracted_dir() const
{
    open_folder(path_type::temp_extracted);
}

void MainWindow::open_detail_dir() const
{
    open_folder(path_type::temp_details);
}

void MainWindow::open_temp_extracted_details_dir()
{
    open_folder(path_type::temp_extracted_details);
}

void MainWindow::open_interior_dir() const
{
    open_folder(path_type::temp_interior_360);
}
