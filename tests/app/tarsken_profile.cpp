// Linked into the tarsken build of the program that the tests start: the product profile is
// chosen before main runs, as a build with that profile would have it.
#include "config/profile_loader.h"

namespace {

const bool tarsken_profile_chosen
    = (set_application_profile_resource(QStringLiteral(":/config/tarsken.json")), true);

} // namespace
