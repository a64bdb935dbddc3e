#pragma once

#include <QtCore/QByteArray>

namespace ov::detail {

// The picture's bytes without the embedded EXIF and IPTC blocks of JPEG files (APP1, APP13) and
// the EXIF chunk of PNG files (eXIf); everything else, the ICC profile among it, stays. The
// loader reads metadata through ExifTool, and FreeImage's own reader of these blocks crashes on
// some damaged ones. Bytes it cannot follow are kept as they are.
QByteArray without_embedded_metadata(const QByteArray& bytes);

} // namespace ov::detail
