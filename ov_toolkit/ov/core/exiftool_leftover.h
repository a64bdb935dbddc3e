#pragma once

// ExifTool writing into a file in place goes through "<file>_exiftool_tmp" beside it; a write
// cut short (a kill) leaves that temporary behind. It is never a picture of a shot: not
// finalised, not uploaded, and in the way of ExifTool's next write into the file. Here because
// both the workspace and the upload packages must know it, and the uploads do not use ExifTool.

#include <QtCore/QString>

namespace ov {

// The temporary ExifTool writes beside `path`.
inline QString exiftool_leftover_of(const QString& path)
{
    return path + QLatin1String("_exiftool_tmp");
}

// Whether the file name (or path) is such a temporary.
inline bool is_exiftool_leftover(const QString& name)
{
    return name.endsWith(QLatin1String("_exiftool_tmp"));
}

} // namespace ov
