#pragma once

#include <QtCore/QString>

namespace ov {

// `path` with "_<n>" before its suffix ("a/b.jpg", 2 -> "a/b_2.jpg"; "a/b", 2 -> "a/b_2"): the
// n-th alternative to a file name that is taken. Tethered downloads and the clean-up both name
// newcomers this way, so a picture is never written over one kept under the same name.
QString numbered_name(const QString& path, int n);

} // namespace ov
