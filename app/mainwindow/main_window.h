#pragma once

#include "ov/core/app_nap_manager.h"
#include "ov/widgets/application_log.h"

#include <QtWidgets/QMainWindow>

// The one main window. It owns every long-lived component of the application, the
// application log first of all.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    bool event(QEvent* e) override;

    ov::application_log& application_log() { return log_; }
    const ov::app_nap_manager& app_nap() const { return app_nap_; }
    // False when the product profile could not be loaded: the window then stays empty and the
    // application quits at the first turn of its event loop.
    bool constructed() const { return constructed_; }

private:
    ov::application_log log_;
    ov::app_nap_manager app_nap_;
    bool constructed_ = false;
};
