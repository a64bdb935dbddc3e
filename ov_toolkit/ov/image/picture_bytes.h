#pragma once

#include <QtCore/QByteArray>

namespace ov::detail {

// The picture's bytes without the embedded EXIF and IPTC blocks of JPEG files (APP1, APP13), the
// EXIF chunk of PNG files (eXIf), and with the links of a TIFF file's first directory to its
// EXIF and GPS directories made unknown; everything else, the ICC profile among it, stays. The
// loader reads metadata through ExifTool, and FreeImage's own readers of these blocks crash on
// some damaged ones and misuse freed memory on TIFF files with a profile. Bytes it cannot follow
// are kept as they are.
QByteArray without_embedded_metadata(const QByteArray& bytes);

} // namespace ov::detail
