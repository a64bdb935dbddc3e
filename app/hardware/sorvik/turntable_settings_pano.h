#pragma once

#include "hardware/turntable_settings_base.h"

// The panorama turntable's settings: the common turntable settings under its own identifier.
class turntable_settings_pano : public turntable_settings_base {
public:
    QString get_identifier() const override;
};
