#pragma once

#include "ov/widgets/fader.h"

namespace ov {

// A vertical fader drawn from a film strip of 121 pictures, 22 by 230 pixels, with or without
// a mark at the centre of its travel.
class fader_normal_vertical : public fader {
    Q_OBJECT
public:
    fader_normal_vertical(
        double min, double max, double default_value, bool logarithmic, bool centre_mark);

    // The film-strip frame that shows the current position (0 at the minimum, 120 at the
    // maximum).
    int frame() const;

    static const char* const style;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ov
