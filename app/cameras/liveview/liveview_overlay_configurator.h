#pragma once

#include "cameras/liveview/liveview_display_overlay_item.h"

#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace ov {
class button_dark;
class combobox;
class lineedit;
} // namespace ov
// The toolkit's dark slider lives outside its namespace.
class slider;

namespace gphoto {

// The editor row of one live-view overlay.
class liveview_overlay_configuration_item : public QWidget {
    Q_OBJECT

public:
    explicit liveview_overlay_configuration_item(QWidget* parent = nullptr);

    void load(const liveview_display_overlay_item& item);
    liveview_display_overlay_item save() const;
    void configure_widgets(liveview_display_overlay_item::type kind);
    void update_background_color();

    ov::combobox* type_box = nullptr;
    QStackedWidget* pages = nullptr;
    QLabel* position_x_label = nullptr;
    QLabel* position_y_label = nullptr;
    QDoubleSpinBox* position_x = nullptr;
    QDoubleSpinBox* position_y = nullptr;
    QPushButton* color_button = nullptr;
    ov::button_dark* open_button = nullptr;
    ov::lineedit* image_file = nullptr;
    QLabel* opacity_label = nullptr;
    ::slider* opacity_slider = nullptr;
    ov::button_dark* delete_button = nullptr;
    QColor color = Qt::white;

signals:
    void deleted(::gphoto::liveview_overlay_configuration_item* item);

private slots:
    void on_type_changed(int index);
    void on_slider_value_changed(int value);
    void on_select_file_clicked();
    void on_delete_clicked();
    void on_background_color_select_clicked();
};

// The dialog in which the operator edits the overlay list of one camera role. "Ok" and closing
// the window keep the edits (exec() answers Accepted); "Cancel" and Escape discard them
// (Rejected), and the caller then stores nothing.
class liveview_overlay_configurator : public QDialog {
    Q_OBJECT

public:
    explicit liveview_overlay_configurator(
        QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void populate(const QVariant& stored);
    QVariant save() const;

    QVBoxLayout* rows = nullptr;
    ov::button_dark* add_button = nullptr;
    ov::button_dark* delete_all_button = nullptr;
    ov::button_dark* ok_button = nullptr;
    ov::button_dark* cancel_button = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    liveview_overlay_configuration_item* insert_row();
    void delete_row(liveview_overlay_configuration_item* row);
    void delete_all_rows();
};

} // namespace gphoto
