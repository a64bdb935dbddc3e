#pragma once

namespace ov {

// A position in pixel units, column first.
struct point_2d {
    int x = 0;
    int y = 0;

    constexpr bool operator==(const point_2d& other) const { return x == other.x && y == other.y; }
    constexpr bool operator!=(const point_2d& other) const { return !(*this == other); }
};

} // namespace ov
