#pragma once

#include <QtCore/QStringList>

namespace gphoto {

// Points libgphoto2 at the port and camera drivers shipped beside the program,
// <program folder>/../Libraries/iolibs and <program folder>/../Libraries/camlibs, where they
// exist, through the environment variables the library reads when it loads its driver lists
// (IOLIBS, CAMLIBS); otherwise the environment is left alone and the library takes the system's
// drivers. Must run before the library is first used. Returns the variables it set.
QStringList use_bundle_driver_folders(const QString& program_dir);

} // namespace gphoto
