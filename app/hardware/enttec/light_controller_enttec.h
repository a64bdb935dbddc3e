#pragma once

#include "hardware/enttec/enttec_port_finder.h"
#include "hardware/enttec/enttec_sender.h"
#include "hardware/light_controller_interface.h"

#include <QtCore/QThread>
#include <QtCore/QTimer>

// Studio lights on a DMX512 line behind an Enttec Open DMX USB interface. The interface only
// converts USB to a serial line, so the host produces the DMX signal itself: the controller
// keeps the levels of the universe and its sender writes them to the line every 200 ms on a
// thread of its own ("Enttec DMX Sender"). The line is write-only; the lights answer nothing.
//
// A scene reaches the lights with the next packet, and `action_done` follows that packet.
class light_controller_enttec : public light_controller_interface {
    Q_OBJECT

public:
    // `port_path` names the interface's serial line instead of looking for its USB ids.
    explicit light_controller_enttec(const QString& port_path = QString());
    ~light_controller_enttec() override;

    bool can_auto_connect() const override { return true; }
    bool can_discover() const override { return false; }
    void set_parameters(const QSettings& settings) override;
    void start_discovery() override { }
    void set_auto_connect(bool on) override;
    void connect_to_device() override;
    void reconnect_to_device() override;
    void disconnect_from_device() override;
    bool is_connected() const override { return port_connected_; }
    bool has_commands_pending() const override { return false; }

    light_scene* load_light_scene(const component_map& map) const override;
    QString get_scene_identifier() const override;
    light_scene_editor* create_scene_editor(int scene_count) const override;
    void reset_all_channels() override;
    void set_scene(light_scene* scene) override;
    bool is_active() const override { return active_; }

    // The packet the lights get: start code 0, then the level of channel n in byte n.
    const enttec_sender::packet& dmx_buffer() const { return dmx_buffer_; }
    enttec_sender* dmx_sender() const { return sender_; }
    QThread* sender_thread() { return &sender_thread_; }
    bool auto_connect_enabled() const { return auto_connect_timer_.isActive(); }
    // Counts the changes of the buffer handed to the sender.
    quint64 buffer_generation() const { return buffer_generation_; }

signals:
    void configure_port(const QString& location, QPrivateSignal);

private slots:
    void on_sender_data_sent(quint64 generation);
    void on_sender_connected(const QString& port);
    void on_sender_disconnected();

private:
    void hand_over_buffer();

    enttec_sender::packet dmx_buffer_ {};
    bool active_ = false;
    bool port_connected_ = false;
    QTimer auto_connect_timer_;
    QThread sender_thread_;
    enttec_sender* sender_;
    bool action_pending_ = false;
    // Every change of the buffer is a new generation; a scene is done once a packet of its
    // generation or a later one has gone out, never on a packet that left before it was set.
    quint64 buffer_generation_ = 0;
    quint64 pending_generation_ = 0;

    enttec_port_finder finder_;
    // A connection was asked for and not given up since; a late answer to an attempt that was
    // cancelled is not taken for a connection.
    bool connection_wanted_ = false;
    // The port this controller opened last; while the sender closes it, it looks busy.
    QString own_port_;
};
