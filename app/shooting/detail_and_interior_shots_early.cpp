// Declared early for camera roles and detail shots: the least of other topics' methods that the
// detail mode, the interior panorama and the camera roles call, until those topics land.

#include "mainwindow/main_window.h"

#include "ov/widgets/message_box.h"

void MainWindow::set_postprocess_panel_mode(postprocess_panel_mode)
{
}

void MainWindow::check_auto_kv_trigger()
{
}

void MainWindow::set_finalize_waiting_for(const QString&)
{
}

void MainWindow::reset_finalize_waiting_for()
{
}

void MainWindow::disable_name_panel()
{
}

bool MainWindow::do_vin_check(const QString&, const QString&)
{
    return true;
}

bool MainWindow::check_camera_battery_level(gphoto::camera_ptr, bool)
{
    return true;
}

void MainWindow::clean_up_old_completed_uploads(bool)
{
}

QMessageBox::StandardButton MainWindow::show_cleanup_message_box()
{
    return ov::message_box::question(this, tr("Cleanup needed"),
        tr("There is some data left over from a previous, not yet finalized, processing run.\nTo "
           "continue that data must be deleted."),
        tr("Clean up and continue"), tr("Continue without cleaning up"), tr("Cancel"),
        QMessageBox::NoButton);
}
