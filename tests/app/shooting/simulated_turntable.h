#pragma once

// The simulated vorbelin controller as the studio's turntable and light controller, over TCP on
// 127.0.0.1 and found by discovery on the loopback broadcast address, and the camera double on
// the box's camera output, as the studio's trigger cable: one real JPEG per trigger into the
// folder it is given.

#include "app/hardware/vorbelin/vorbelin_test_network.h"
#include "sim/camera_double/trigger_camera.h"
#include "sim/vorbelin/vorbelin_controller.h"

#include <QtCore/QList>
#include <QtNetwork/QHostAddress>

#include <memory>

namespace shooting_test {

class simulated_turntable {
public:
    sim::vorbelin_controller box;
    std::unique_ptr<sim::trigger_camera> camera;

    // Call once the application's names are set: the box listens and answers discovery, and the
    // application's discovery is kept on loopback, pointed at the box.
    bool start()
    {
        if (!box.listen_tcp(QHostAddress(QHostAddress::LocalHost), 0)
            || !box.start_discovery(0, QHostAddress(QHostAddress::LocalHost)))
            return false;
        // Answers go back to the port the application asked from.
        box.set_discovery_answer_port(0);
        keep_discovery_on_loopback();
        // A quick table: a full turn in a tenth of a second at full speed.
        box.turntable().set_degrees_per_second(3600);
        return true;
    }

    // Again after the settings store was cleared: the broadcast address is a setting.
    void keep_discovery_on_loopback() const
    {
        vorbelin_test::keep_discovery_on_loopback(box.discovery_port());
    }

    // A camera writing into `folder` on the trigger output.
    bool attach_camera(const QString& folder, int width = 320, int height = 240)
    {
        camera = std::make_unique<sim::trigger_camera>(folder);
        camera->set_picture_size(width, height);
        return camera->listen()
            && box.set_trigger_output(QHostAddress(QHostAddress::LocalHost), camera->port());
    }

    void detach_camera()
    {
        box.set_trigger_output(QHostAddress(QHostAddress::LocalHost), 0);
        camera.reset();
    }

    // The targets of the box's move commands, in the order the box received them.
    QList<int> move_targets() const
    {
        QList<int> targets;
        for (const QByteArray& frame : box.requests(4))
            targets << ((quint8(frame[6]) << 8) | quint8(frame[7]));
        return targets;
    }
};

} // namespace shooting_test
