/*
 * Keeps the DMX levels and steers the sender, which lives on its own thread, by queued calls and
 * signals. A scene becomes a whole packet, is handed over under a new generation number and is
 * reported done when the sender names that generation or a later one. Connecting is only a
 * request: the open and the timer start are queued, and the connection counts once the sender's
 * answer has come back.
 */
#include "hardware/enttec/light_controller_enttec.h"

#include "hardware/dmx/light_scene_editor_dmx.h"
#include "hardware/enttec/light_scene_enttec.h"

#include <algorithm>

namespace {

bool any_light(const enttec_sender::packet& bytes)
{
    // Byte 0 is the start code, not a level, so the search begins at channel 1.
    return std::any_of(
        bytes.begin() + 1, bytes.end(), [](std::uint8_t level) { return level > 0; });
}

} // namespace

light_controller_enttec::light_controller_enttec(const QString& port_path)
    : sender_(new enttec_sender())
    , finder_(port_path)
{
    qRegisterMetaType<QSerialPort::SerialPortError>("QSerialPort::SerialPortError");

    auto_connect_timer_.setInterval(1000);
    connect(
        &auto_connect_timer_, &QTimer::timeout, this, &light_controller_enttec::connect_to_device);

    sender_thread_.setObjectName(QStringLiteral("Enttec DMX Sender"));
    // The serial port is the sender's child and moves along. As the two objects now live on
    // different threads, the signals connected below are queued to the receiver's thread.
    sender_->moveToThread(&sender_thread_);
    connect(
        sender_, &enttec_sender::data_sent, this, &light_controller_enttec::on_sender_data_sent);
    connect(
        sender_, &enttec_sender::connected, this, &light_controller_enttec::on_sender_connected);
    connect(sender_, &enttec_sender::disconnected, this,
        &light_controller_enttec::on_sender_disconnected);
    connect(
        this, &light_controller_enttec::configure_port, sender_, &enttec_sender::configure_port);
    sender_thread_.start();
}

light_controller_enttec::~light_controller_enttec()
{
    auto_connect_timer_.stop();
    // The sender stops its timer and closes the port in its destructor, on its own thread,
    // which ends right after.
    sender_->deleteLater();
    sender_thread_.quit();
    // A QThread must not be destroyed while it runs, so its end is awaited.
    sender_thread_.wait();
}

void light_controller_enttec::set_parameters(const QSettings&)
{
}

void light_controller_enttec::set_auto_connect(bool on)
{
    if (on && !auto_connect_timer_.isActive()) {
        auto_connect_timer_.start();
        // Tries at the next pass of the event loop instead of a second later; with no port in
        // sight the timer alone does it.
        if (finder_.any_port())
            QTimer::singleShot(0, this, &light_controller_enttec::connect_to_device);
    } else if (!on && auto_connect_timer_.isActive()) {
        auto_connect_timer_.stop();
    }
}

void light_controller_enttec::connect_to_device()
{
    if (port_connected_)
        return;
    const std::optional<enttec_port_finder::port> port = finder_.find();
    if (!port)
        return;
    if (port->busy && port->system_location != own_port_) {
        qDebug("%s: Found port '%s'. It cannot be used because it is busy right now.", Q_FUNC_INFO,
            qUtf8Printable(port->system_location));
        return;
    }
    connection_wanted_ = true;
    emit configure_port(port->system_location, QPrivateSignal());
    // Queued without waiting for the open to succeed: a tick on a closed port sends nothing, and
    // the next attempt does not add a second timer.
    QMetaObject::invokeMethod(sender_, &enttec_sender::start, Qt::QueuedConnection);
}

void light_controller_enttec::reconnect_to_device()
{
    if (port_connected_)
        disconnect_from_device();
    // The stop and close queued by the disconnect reach the sender before this open and start,
    // since queued calls to one receiver keep their order.
    connect_to_device();
}

void light_controller_enttec::disconnect_from_device()
{
    const bool was_connected = port_connected_;
    active_ = false;
    port_connected_ = false;
    connection_wanted_ = false;
    QMetaObject::invokeMethod(sender_, &enttec_sender::stop, Qt::QueuedConnection);
    QMetaObject::invokeMethod(sender_, &enttec_sender::close_port, Qt::QueuedConnection);
    // Callers follow the connection by the signals alone.
    if (was_connected)
        emit disconnected();
}

light_scene* light_controller_enttec::load_light_scene(const component_map& map) const
{
    return load_scene_of<light_scene_enttec>(map);
}

QString light_controller_enttec::get_scene_identifier() const
{
    return light_scene_enttec::identifier;
}

light_scene_editor* light_controller_enttec::create_scene_editor(int scene_count) const
{
    return new light_scene_editor_dmx(scene_count);
}

void light_controller_enttec::reset_all_channels()
{
    dmx_buffer_.fill(0);
    active_ = false;
    hand_over_buffer();
}

void light_controller_enttec::set_scene(light_scene* scene)
{
    const auto* enttec = dynamic_cast<const light_scene_enttec*>(scene);
    if (!enttec)
        return;

    // Starting from zeros turns off every channel the scene does not name. Channel 0 is refused
    // below because it would overwrite the start code.
    enttec_sender::packet bytes {};
    for (const quint32 entry : enttec->channels) {
        const quint16 channel = light_scene_dmx::channel_of(entry);
        if (channel >= 1 && channel <= light_scene_dmx::max_channel)
            bytes[channel] = light_scene_dmx::level_of(entry);
    }
    active_ = any_light(bytes);
    dmx_buffer_ = bytes;
    hand_over_buffer();
    action_pending_ = true;
    pending_generation_ = buffer_generation_;
}

void light_controller_enttec::hand_over_buffer()
{
    ++buffer_generation_;
    sender_->hand_over(dmx_buffer_, buffer_generation_);
}

void light_controller_enttec::on_sender_data_sent(quint64 generation)
{
    // For a scene set as generation 5, a packet of generation 4 still under way is ignored; 5
    // completes it, and so does 6 if the buffer changed again before the next tick.
    if (action_pending_ && generation >= pending_generation_) {
        action_pending_ = false;
        emit action_done();
    }
}

void light_controller_enttec::on_sender_connected(const QString& port)
{
    // An attempt given up before the sender got to it, or a second one that met the open port.
    if (!connection_wanted_ || port_connected_)
        return;
    port_connected_ = true;
    own_port_ = port;
    // The buffer outlives a disconnect, which only clears the flag, so levels kept or set
    // meanwhile count again from here.
    active_ = any_light(dmx_buffer_);
    qInfo("%s: Connected to port '%s'.", Q_FUNC_INFO, qUtf8Printable(port));
    emit connected();
    emit ready();
}

void light_controller_enttec::on_sender_disconnected()
{
    // The controller let go of the port itself already.
    if (!port_connected_ && !connection_wanted_)
        return;
    qInfo("%s: Port disconnected.", Q_FUNC_INFO);
    active_ = false;
    // With this cleared, a running auto connect timer tries the line again at its next tick.
    port_connected_ = false;
    connection_wanted_ = false;
    emit disconnected();
}
