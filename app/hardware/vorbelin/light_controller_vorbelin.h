#pragma once

#include "hardware/light_controller_interface.h"

#include <QtCore/QByteArray>

#include <functional>
#include <memory>

namespace vorbelin {
class device;
} // namespace vorbelin

// The lights of the vorbelin studio controller: its DMX output (command 0x14 to the DMX module
// address, four channels per command) and its laser (command 0x13). It shares the controller
// with the vorbelin turntable driver and never owns it; the turntable driver chooses the port.
//
// Firmware before 1.9.4 takes a scene as all 128 channel groups followed by 0x81 (show) or just
// 0x82 (all dark); newer firmware takes 0x83 (clear), the groups with light and 0x84 (show).
class light_controller_vorbelin : public light_controller_interface {
    Q_OBJECT

public:
    static constexpr quint8 command_laser = 0x13;
    static constexpr quint8 command_dmx = 0x14;
    static constexpr quint8 dmx_show_stored = 0x81; // before 1.9.4
    static constexpr quint8 dmx_all_dark = 0x82; // before 1.9.4
    static constexpr quint8 dmx_clear_stored = 0x83; // from 1.9.4
    static constexpr quint8 dmx_show = 0x84; // from 1.9.4
    static constexpr int dmx_groups = 128;

    explicit light_controller_vorbelin(
        std::shared_ptr<vorbelin::device> device, QObject* parent = nullptr);
    ~light_controller_vorbelin() override;

    bool can_auto_connect() const override;
    bool can_discover() const override;
    // The turntable driver reads the connection settings.
    void set_parameters(const QSettings& settings) override;
    void start_discovery() override;
    void set_auto_connect(bool on) override;
    void connect_to_device() override;
    void reconnect_to_device() override;
    void disconnect_from_device() override;
    bool is_connected() const override;
    // Counts the turntable's commands too: both share the controller's queue.
    bool has_commands_pending() const override;
    bool needs_reconnect() const override;

    light_scene* load_light_scene(const component_map& map) const override;
    QString get_scene_identifier() const override;
    light_scene_editor* create_scene_editor(int scene_count) const override;
    void reset_all_channels() override;
    // Ends in action_done once the controller has answered the scene's last command; a scene
    // of another controller sends nothing and emits nothing.
    void set_scene(light_scene* scene) override;
    bool is_active() const override;

    vorbelin::device* get_device() const { return device.get(); }

private:
    void on_device_connected();
    bool firmware_before_1_9_4() const;
    void queue_dmx(quint8 sub, quint8 b4, quint8 b5, quint8 b6, quint8 b7,
        std::function<void(QByteArray)> on_reply, std::function<void()> on_done, bool at_front,
        bool notify);

    std::function<void(QByteArray)> ignore_answer;
    std::function<void()> emit_ready;
    std::function<void()> emit_busy;
    std::shared_ptr<vorbelin::device> device;
    bool active = false;
};
