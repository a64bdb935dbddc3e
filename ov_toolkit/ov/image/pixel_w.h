#pragma once

#include <cstdint>

namespace ov {

// The grey value of one pixel of an 8-bit image. Explicit, so that a plain number is never
// taken for a grey value where a 32-bit colour is meant.
struct pixel_w {
    std::uint8_t w = 0;

    constexpr pixel_w() = default;
    constexpr explicit pixel_w(std::uint8_t value)
        : w(value)
    {
    }

    constexpr bool operator==(pixel_w other) const { return w == other.w; }
    constexpr bool operator!=(pixel_w other) const { return w != other.w; }
};

} // namespace ov
