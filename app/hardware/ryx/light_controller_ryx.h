#pragma once

#include "hardware/light_controller_interface.h"
#include "hardware/ryx/light_controller_ryx_impl.h"

// The ryx light controller behind the light-controller interface; it looks for its serial port
// by itself from construction on.
class light_controller_ryx : public light_controller_interface {
    Q_OBJECT

public:
    light_controller_ryx();
    ~light_controller_ryx() override;

    bool can_auto_connect() const override;
    bool can_discover() const override;
    void set_parameters(const QSettings& settings) override;
    void start_discovery() override;
    void set_auto_connect(bool on) override;
    void connect_to_device() override;
    void reconnect_to_device() override;
    void disconnect_from_device() override;
    bool is_connected() const override;
    bool has_commands_pending() const override;

    light_scene* load_light_scene(const component_map& map) const override;
    QString get_scene_identifier() const override;
    light_scene_editor* create_scene_editor(int scene_count) const override;
    void reset_all_channels() override;
    void set_scene(light_scene* scene) override;
    bool is_active() const override;

    // The port object, for diagnostics and tests.
    light_controller_ryx_impl& impl() { return port; }
    const light_controller_ryx_impl& impl() const { return port; }

private:
    light_controller_ryx_impl port;
    bool connected_state = false;
    bool scene_active = false;
};
