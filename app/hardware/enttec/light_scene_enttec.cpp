#include "hardware/enttec/light_scene_enttec.h"

// Stored scenes carry this tag; its last two words stand in another order than in the driver
// name of the product profile, and stay so for the scenes already stored.
const QString light_scene_enttec::identifier = QStringLiteral("enttec_open_usb_dmx");

light_scene_enttec::~light_scene_enttec() = default;
