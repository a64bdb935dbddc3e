#pragma once

#include <QtCore/QByteArray>

namespace ov::detail {

// The ICC profile of a PNG file's iCCP chunk, read with libpng (which checks the chunk's CRC,
// inflates the profile and refuses one that does not fit the picture's colour type); empty when
// the bytes are no PNG or hold no usable profile. FreeImage's PNG reader hands none over.
QByteArray png_icc_profile(const QByteArray& png);

} // namespace ov::detail
