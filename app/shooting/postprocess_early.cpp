// Stand-ins for methods that the sequence engine, shot start and cancel, detail shots and the
// name and action panels bring with them; each does only what post-processing and finalisation
// rely on until the full one is part of the window.
#include "mainwindow/main_window.h"

#include "config/application_config.h"
#include "config/settings_keys.h"
#include "ov/widgets/button_dark.h"

void MainWindow::setup_component_connections()
{
    connect(&copier_, &file_copier::dolmarin_done, this, &MainWindow::dm_fk_action_done);
    connect(&copier_, &file_copier::fendrake_done, this, &MainWindow::dm_fk_action_done);
    connect(&copier_, &file_copier::korvelle_done, this, &MainWindow::on_korvelle_done);
    connect(&copier_, &file_copier::pannellum_multires_done, this,
        &MainWindow::on_pannellum_multires_done);
}

void MainWindow::cancel_shot(bool full)
{
    print_line("MainWindow::cancel_shot");
    first_shot_since_finalize_ = true;
    ask_existing_shot_ = true;
    if (!full)
        return;
    copier_.stop_signal_on_camera_image_count();
    copier_.reset_camera_count();
    disable_postprocess_panel();
    reset_finalize_waiting_for();
    if (detail_mode_active_)
        stop_detail_shot();
    current_shot_type_ = shot_type::none;
    dm_fk_action_pending_ = false;
    reset_completion_indicators();
    loaded_brush_ = 0;
    last_brush_preset_id_ = 0;
}

void MainWindow::disable_action_panel()
{
}

void MainWindow::disable_postprocess_panel()
{
    if (button_start_360korvelle_)
        button_start_360korvelle_->setEnabled(false);
}

void MainWindow::maybe_resize_window()
{
}

void MainWindow::reset_name_panel()
{
}

void MainWindow::reset_progress_panel()
{
}

void MainWindow::enable_name_panel()
{
}
