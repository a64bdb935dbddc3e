#pragma once

#include <cstdint>

namespace ov {

// The Adobe RGB (1998) profile from the toolkit's resources (":/data/icc/AdobeRGB1998.icc"),
// as a new Little CMS profile handle that the caller closes; null when the resource is missing.
void* load_adobe_rgb_profile();

// Byte order of a 32-bit value turned around (ICC files are big-endian).
std::uint32_t cmsAdjustEndianess32(std::uint32_t value);
// An ICC s15Fixed16 number as a double, and back (rounded to the nearest 1/65536).
double cms15Fixed16toDouble(std::int32_t value);
std::int32_t cmsDoubleTo15Fixed16(double value);

} // namespace ov
