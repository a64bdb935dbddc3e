#pragma once

#include <cstdint>

namespace ov {

// One 32-bit pixel with its channels stored blue, green, red and alpha from the lowest byte up,
// which is the memory layout of Qt's 32-bit ARGB images. Read as one 32-bit integer (on the
// little-endian machines the toolkit runs on) the value is 0xAARRGGBB, so callers write colours
// as such literals: 0xFF000000 is opaque black.
struct pixel_argb {
    std::uint8_t b = 0;
    std::uint8_t g = 0;
    std::uint8_t r = 0;
    std::uint8_t a = 255;

    constexpr pixel_argb() = default;
    // Implicit on purpose: colours are handed around as 0xAARRGGBB values.
    constexpr pixel_argb(std::uint32_t argb)
        : b(static_cast<std::uint8_t>(argb & 0xFF))
        , g(static_cast<std::uint8_t>((argb >> 8) & 0xFF))
        , r(static_cast<std::uint8_t>((argb >> 16) & 0xFF))
        , a(static_cast<std::uint8_t>((argb >> 24) & 0xFF))
    {
    }
    constexpr pixel_argb(
        std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha = 255)
        : b(blue)
        , g(green)
        , r(red)
        , a(alpha)
    {
    }

    constexpr std::uint32_t value() const
    {
        return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8)
            | std::uint32_t(b);
    }

    constexpr bool operator==(pixel_argb other) const { return value() == other.value(); }
    constexpr bool operator!=(pixel_argb other) const { return value() != other.value(); }
};

static_assert(sizeof(pixel_argb) == 4, "pixel_argb must be exactly one 32-bit pixel");

} // namespace ov
