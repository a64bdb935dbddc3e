#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QtGlobal>

namespace ov {

// The viewer settings of one tile run, written into its "config.json". The member names are
// the viewer's own keys.
struct pannellum_settings {
    // Start direction of the viewer, in degrees.
    qint32 yaw = 0;
    qint32 pitch = 0;
    // 0: the viewer does not turn by itself.
    qint32 autoRotate = 0;
    bool autoLoad = true;
};

} // namespace ov

Q_DECLARE_METATYPE(ov::pannellum_settings)
