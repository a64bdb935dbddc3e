/*
 * Does nothing here, so QSettings keeps using the native store.
 */
#include "ov/application/qsettings_redirect.h"

namespace ov {

void install_qsettings_global_redirect()
{
}

} // namespace ov
