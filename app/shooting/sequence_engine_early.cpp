// The least of the panels, post-processing and camera-command methods that the sequence engine
// calls, until their own implementations join the window. Delete this file when they have.

#include "mainwindow/main_window.h"

#include "hardware/hardware_interface.h"
#include "ov/widgets/button_dark.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>

void MainWindow::enable_action_panel(bool)
{
}

void MainWindow::disable_action_panel()
{
}

void MainWindow::disable_postprocess_panel()
{
}

void MainWindow::enable_turntable_buttons()
{
    for (ov::button_dark* button : buttons_turntable_move_)
        button->setEnabled(true);
}

void MainWindow::enable_light_buttons()
{
    if (button_light_)
        button_light_->setEnabled(true);
}

void MainWindow::disable_light_buttons()
{
    if (button_light_)
        button_light_->setEnabled(false);
}

void MainWindow::enable_name_panel()
{
}

void MainWindow::reset_name_panel()
{
}

void MainWindow::reset_progress_panel()
{
    if (progress_360_)
        progress_360_->reset();
    if (button_cancel_)
        button_cancel_->setEnabled(false);
}

bool MainWindow::do_vin_check(const QString&, const QString&)
{
    return true;
}

void MainWindow::enable_postprocess_panel()
{
}

void MainWindow::check_auto_kv_trigger()
{
}

void MainWindow::dm_fk_action_done()
{
}

void MainWindow::on_korvelle_done()
{
}

void MainWindow::on_pannellum_multires_done(bool)
{
}

void MainWindow::reset_finalize_waiting_for()
{
}

void MainWindow::reset_completion_indicators()
{
    part_360_complete_ = false;
    if (mark_360_complete_)
        mark_360_complete_->hide();
}

void MainWindow::set_light_test_mode(bool on)
{
    light_controller_interface* lights = hardware_ ? hardware_->light_controller.get() : nullptr;
    light_test_mode_ = on;
    if (!lights)
        return;
    if (!on) {
        lights->reset_all_channels();
        return;
    }
    if (light_scenes_.size() > 2 && light_scenes_[2])
        lights->set_scene(light_scenes_[2].get());
}

void MainWindow::update_progress_panel_360(int count, int total)
{
    if (!progress_360_)
        return;
    progress_360_->setMaximum(total);
    progress_360_->setValue(std::min(count, total));
}

void MainWindow::update_progress_panel_detail(int)
{
}

void MainWindow::stop_detail_shot()
{
}
