#pragma once

namespace ov {

// Where a platform keeps its settings somewhere other than the native store, this points
// QSettings there. On Linux the native store is already the right one.
void install_qsettings_global_redirect();

} // namespace ov
