#pragma once

#include "ov/image/pixel.h"
#include "ov/image/pixel_argb.h"
#include "ov/image/pixel_view.h"

#include <array>
#include <cstring>

namespace ov {
namespace detail {

// The bytes of a colour as they lie in memory: the channels of an image_simple pixel in its
// order, blue, green, red, alpha for a 32-bit colour.
template <int N> std::array<unsigned char, 4> colour_bytes(pixel<N, unsigned char> colour)
{
    std::array<unsigned char, 4> bytes {};
    std::memcpy(bytes.data(), colour.channels, N);
    return bytes;
}
inline std::array<unsigned char, 4> colour_bytes(pixel_argb colour)
{
    return { colour.b, colour.g, colour.r, colour.a };
}

// Writes `count` pixels of `bpp` bytes (1 to 4) from `row` on; for 1 and 4 bytes per pixel
// the 16-byte aligned middle goes out with non-temporal stores, which leave the cache to the
// caller. A strip that used it ends with store_fence().
void fill_row(unsigned char* row, int count, int bpp, const std::array<unsigned char, 4>& pixel);

// Makes this thread's non-temporal stores visible before the strip reports itself done.
void store_fence();

} // namespace detail
} // namespace ov
