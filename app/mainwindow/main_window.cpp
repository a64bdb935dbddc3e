#include "mainwindow/main_window.h"

#include <QtWidgets/QWidget>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , log_(this)
{
    log_.install();
    setCentralWidget(new QWidget(this));
    qInfo("MainWindow: constructed");
}

MainWindow::~MainWindow()
{
    // Standard output and standard error must be their own again before anything else goes.
    log_.uninstall();
}

bool MainWindow::event(QEvent* e)
{
    return QMainWindow::event(e);
}
