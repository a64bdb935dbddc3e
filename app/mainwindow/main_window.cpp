#include "mainwindow/main_window.h"

#include "config/application_information_box.h"
#include "config/profile_loader.h"
#include "config/settings_file.h"
#include "config/settings_packet.h"
#include "config/settings_preset.h"

#include <QtCore/QSettings>
#include <QtWidgets/QWidget>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , log_(this)
{
    log_.install();
    setCentralWidget(new QWidget(this));

    settings_preset::register_metatype();
    if (!load_application_profile(this))
        return;
    {
        // The store holds secrets: its file is the operator's alone before the first is written.
        QSettings store;
        restrict_settings_file(store);
    }

    ov::application_information_box::install(this);

    app_nap_.start_user(tr("Monitoring filesystem and controlling hardware"));
    settings_packet::init();
    constructed_ = true;
    qInfo("MainWindow: constructed");
}

MainWindow::~MainWindow()
{
    // Standard output and standard error must be their own again before anything else goes.
    log_.uninstall();
    app_nap_.stop_user();
}

bool MainWindow::event(QEvent* e)
{
    return QMainWindow::event(e);
}
