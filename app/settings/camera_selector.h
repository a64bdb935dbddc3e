#pragma once

#include "config/settings_keys.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>

class QButtonGroup;
class QLabel;
class QSettings;
class camera_access;

namespace ov {
class button_dark;
class checkbox;
class radio;
} // namespace ov

// Which optional rows a camera selector shows. Travels as one 16-bit value: the transfer-mode
// row in the low byte, the three live-view rows in the high byte (1, 256, 257, 0).
struct camera_selector_options {
    bool show_transfer_mode = false;
    bool show_liveview = false;

    camera_selector_options() = default;
    camera_selector_options(std::uint16_t packed) // NOLINT: the dialog passes the packed value
        : show_transfer_mode((packed & 0x00FF) != 0)
        , show_liveview((packed & 0xFF00) != 0)
    {
    }
    std::uint16_t packed() const
    {
        return std::uint16_t((show_transfer_mode ? 0x0001 : 0) | (show_liveview ? 0x0100 : 0));
    }
};

// Edits one camera role of the settings dialog: which camera holds it, how its files arrive,
// and its live-view options. Every change goes straight into the role's keys of the store.
class camera_selector : public QWidget {
    Q_OBJECT

public:
    // Asked for every open camera before it is offered: false keeps it out of the list.
    using filter = std::function<bool(camera_selector* asking, const QString& manufacturer,
        const QString& model, const QString& serial)>;

    camera_selector(const QString& title, const settings_keys::camera_keys& keys,
        camera_selector_options options, QSettings* settings, camera_access* cameras,
        QWidget* parent);
    ~camera_selector() override;

    void refresh();
    bool is_selected(const QString& manufacturer, const QString& model, const QString& serial);
    void install_selection_filter(filter selection_filter);
    QString format_camera_details() const;

    const settings_keys::camera_keys& get_keys() const { return keys; }
    camera_selector_options get_options() const { return options; }

private slots:
    void on_button_select_camera_clicked();
    void on_button_clear_camera_clicked();
    void on_camera_transfer_mode_changed(int mode);
    void on_camera_liveview_enabled_changed(bool on);
    void on_camera_liveview_mode_changed(int mode);
    void on_button_configure_overlays_clicked();

private:
    QString title;
    settings_keys::camera_keys keys;
    camera_selector_options options;
    QSettings* settings;
    camera_access* cameras;
    QLabel* label_camera_details = nullptr;
    ov::button_dark* button_select = nullptr;
    ov::button_dark* button_clear = nullptr;
    QButtonGroup* group_transfer_mode = nullptr;
    ov::checkbox* check_liveview_standby = nullptr;
    QButtonGroup* group_liveview_mode = nullptr;
    ov::radio* radio_hdmi = nullptr;
    ov::button_dark* button_overlays = nullptr;
    filter selection_filter;
};
