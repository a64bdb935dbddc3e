#pragma once

#include <set>
#include <string_view>
#include <vector>

// Tables of ExifTool names that the metadata write-back needs. They are built by static
// initialisation, point into constant text of the program and live until exit.
namespace ov::exiftool_data {

// Tags ExifTool reads but cannot write, sorted by byte value, without duplicates.
extern const std::vector<std::string_view> forbidden_tags;

// Lower-case file-name extensions (without the dot) of the formats ExifTool can write.
extern const std::set<std::string_view> writable_file_extensions;

// The file system's own time stamps as ExifTool names them.
extern const std::vector<std::string_view> filesystem_tags;

} // namespace ov::exiftool_data
