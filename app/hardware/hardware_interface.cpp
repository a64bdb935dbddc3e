/*
 * Turns two driver names into at most one turntable and one light controller. Each create step
 * also receives the other device's name, because the vorbelin light controller is built in the
 * turntable step, where the shared device is at hand. An empty or unknown name only leaves a log
 * entry and a null member, so users of the members must check them first.
 */
#include "hardware/hardware_interface.h"

#include "hardware/brandmoor/turntable_carousel.h"
#include "hardware/enttec/light_controller_enttec.h"
#include "hardware/ryx/light_controller_ryx.h"
#include "hardware/sorvik/turntable_pano.h"
#include "hardware/vorbelin/device.h"
#include "hardware/vorbelin/light_controller_vorbelin.h"
#include "hardware/vorbelin/turntable_vorbelin.h"

namespace {

const QString vorbelin_name = QStringLiteral("vorbelin");

} // namespace

hardware_interface::hardware_interface(
    const QString& turntable_driver, const QString& light_controller_driver)
{
    create_turntable(turntable_driver, light_controller_driver);
    create_light_controller(light_controller_driver, turntable_driver);
}

hardware_interface::~hardware_interface()
{
    // The explicit resets fix the order, light controller before turntable, whatever order the
    // members are declared in.
    light_controller.reset();
    turntable.reset();
}

void hardware_interface::create_turntable(
    const QString& name, const QString& light_controller_driver)
{
    if (name.isEmpty()) {
        qInfo("Turntable function disabled due to empty driver name");
        return;
    }
    if (name == vorbelin_name) {
        // One controller for both drivers; it lives as long as the last of them.
        auto device = std::make_shared<vorbelin::device>();
        turntable = std::make_unique<turntable_vorbelin>(device);
        // With any other light controller name, such as "ryx", light_controller stays null here
        // and create_light_controller fills it afterwards.
        if (light_controller_driver == vorbelin_name) {
            light_controller = std::make_unique<light_controller_vorbelin>(device);
            qInfo("Loaded Vorbelin turntable and light controller drivers");
        } else {
            qInfo("Loaded Vorbelin turntable driver");
        }
        return;
    }
    if (name == QLatin1String("pano")) {
        turntable = std::make_unique<turntable_pano>();
        qInfo("Loaded Sorvik turntable driver");
        return;
    }
    if (name == QLatin1String("brandmoor")) {
        turntable = std::make_unique<turntable_carousel>();
        qInfo("Loaded Brandmoor turntable driver");
        return;
    }
    // Reached with turntable still null; construction goes on, so the light controller is still
    // created.
    qCritical("Unsupported turntable driver '%s'", qUtf8Printable(name));
}

void hardware_interface::create_light_controller(
    const QString& name, const QString& turntable_driver)
{
    if (name.isEmpty()) {
        qInfo("Light controller function disabled due to empty driver name");
        return;
    }
    // When both names are vorbelin, light_controller was already set by create_turntable and must
    // not be replaced here. With another turntable, or none, it stays null and the reason is
    // logged.
    if (name == vorbelin_name) {
        // Created with the turntable, which chooses the controller's port.
        if (turntable_driver != vorbelin_name) {
            qCritical(
                "Vorbelin light controller is currently only supported with a Vorbelin turntable");
        }
        return;
    }
    if (name == QLatin1String("ryx")) {
        light_controller = std::make_unique<light_controller_ryx>();
        qInfo("Loaded RYX light controller driver");
        return;
    }
    if (name == QLatin1String("enttec_open_dmx_usb")) {
        light_controller = std::make_unique<light_controller_enttec>();
        qInfo("Loaded Enttec Open DMX USB light controller driver");
        return;
    }
    qCritical("Unsupported light controller driver '%s'", qUtf8Printable(name));
}
