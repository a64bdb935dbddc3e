// Methods the construction and the shortcuts call whose owners (camera roles, detail shots, the
// action panel, the extra menu) build them in their own sources. Until theirs are part of the
// window these do nothing; this file goes when they are.

#include "mainwindow/main_window.h"

void MainWindow::enable_action_panel(bool)
{
}

void MainWindow::enable_turntable_buttons()
{
}

void MainWindow::enable_light_buttons()
{
}

void MainWindow::abort_guided_tour()
{
}
