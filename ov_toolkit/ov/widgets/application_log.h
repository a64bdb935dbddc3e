#pragma once

#include "ov/widgets/console_capture.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include <memory>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QWidget;

namespace ov {

// Keeps everything written to standard output and standard error, plus the output of the
// companion programs, and shows it in a window of its own, one tab per source.
class application_log : public QObject {
    Q_OBJECT

public:
    struct category {
        QString name;
        QTextEdit* view = nullptr;
        QString text;
        int tab_index = -1;
    };

    explicit application_log(QWidget* main_window);
    ~application_log() override;

    // Copies std::cout and std::cerr into the log and adds the two shortcuts. Only the first
    // call in the process, on the first instance, does anything. The program's own capture
    // (console_capture::program_scope), when there is one, is taken over with what it holds.
    void install();
    // Closes the window and stops the refresh. A capture of the log's own goes, giving both
    // streams their own buffers back; the program's capture stays with the program.
    void uninstall();

    void append(const QString& category_name, const QString& text);
    category& tab_for(const QString& name);
    QString filtered(const QString& text) const;

    QString log_name() const;
    QString report_text();
    QString mail_url();
    // Writes the report to `path` and tells the operator how it went; true when the whole
    // report reached the file.
    bool save_to(const QString& path);

    // How many characters each category keeps; older lines are dropped beyond it.
    void set_text_limit(int characters);
    bool is_installed() const { return installed_; }
    // Output of standard output and standard error that did not reach the console because it
    // was not read in time; the log itself keeps it.
    std::size_t console_dropped_bytes() const;
    QWidget* window() const { return window_.get(); }
    QLineEdit* filter() const { return filter_; }
    QTabWidget* tabs() const { return tabs_; }
    QPushButton* send_button() const { return send_; }
    QPushButton* save_button() const { return save_; }
    QPushButton* clear_button() const { return clear_; }

    static QString support_address();

public slots:
    void open_log_window();

private:
    void refresh();
    void refilter(int index);
    void send();
    void save();
    void clear();
    void trim(category& record);
    QString category_of_view(QWidget* view) const;

    std::unique_ptr<QWidget> window_;
    QLineEdit* filter_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* clear_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QTimer refresh_timer_;
    bool installed_ = false;
    // The capture the log reads: its own, or the program's.
    std::unique_ptr<console_capture> own_capture_;
    console_capture* capture_ = nullptr;
    QMap<QString, category> categories_;
    int text_limit_;
};

} // namespace ov
