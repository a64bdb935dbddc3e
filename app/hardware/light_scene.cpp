/*
 * Holds the out-of-line destructor of the abstract light scene.
 */
#include "hardware/light_scene.h"

light_scene::~light_scene() = default;
