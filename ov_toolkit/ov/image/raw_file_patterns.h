#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace ov {

// The file patterns ("*.cr2", ...) of camera-raw pictures, built once.
const QStringList& raw_file_patterns();

// Whether a lower-case file suffix (without the dot) is one of the camera-raw patterns.
bool is_raw_suffix(const QString& suffix);

// The correction number for correct_orientation that puts upright a picture whose
// "Orientation" tag ExifTool prints as `text`; 0 when the text names none.
int orientation_correction_for(const std::string& text);

} // namespace ov
