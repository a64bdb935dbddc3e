// The least of the panels, post-processing and camera-command methods that the sequence engine
// calls, until their own implementations join the window. Delete this file when they have.

#include "mainwindow/main_window.h"

#include "hardware/hardware_interface.h"
#include "ov/widgets/button_dark.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>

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

void MainWindow::reset_completion_indicators()
{
    part_360_complete_ = false;
    if (mark_360_complete_)
        mark_360_complete_->hide();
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

