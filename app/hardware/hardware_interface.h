#pragma once

#include "hardware/light_controller_interface.h"
#include "hardware/turntable_interface.h"

#include <QtCore/QString>

#include <memory>

namespace vorbelin {
class device;
} // namespace vorbelin

// The turntable and light-controller drivers that the product profile names ("drivers":
// "turntable" and "light_controller"). Names are compared case-sensitively; a name without a
// driver leaves its member null and is logged: the application then runs without that device.
// The vorbelin controller serves both when the profile names it for both; the two drivers then
// share one vorbelin::device.
class hardware_interface {
public:
    hardware_interface(const QString& turntable_driver, const QString& light_controller_driver);
    // The light controller goes first, then the turntable.
    ~hardware_interface();

    hardware_interface(const hardware_interface&) = delete;
    hardware_interface& operator=(const hardware_interface&) = delete;

    std::unique_ptr<turntable_interface> turntable;
    std::unique_ptr<light_controller_interface> light_controller;

private:
    void create_turntable(const QString& name, const QString& light_controller_driver);
    void create_light_controller(const QString& name, const QString& turntable_driver);
};
