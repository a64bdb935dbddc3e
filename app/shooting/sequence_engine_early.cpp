// The least of the panels, post-processing and camera-command methods that the sequence engine
// calls, until their own implementations join the window. Delete this file when they have.

#include "mainwindow/main_window.h"

#include "hardware/hardware_interface.h"
#include "ov/widgets/button_dark.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>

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

