#pragma once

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

private:
    ov::application_log log_;
};
