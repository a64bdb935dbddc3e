#pragma once

#include "ov/image/pixel_argb.h"

namespace ov {

// The N channels of one pixel of an image_simple, in the byte order of the image it belongs to.
// Handed around by value.
template <int N, typename T = unsigned char> struct pixel {
    static_assert(N > 0, "a pixel has at least one channel");

    T channels[N];

    T& operator[](int i) { return channels[i]; }
    const T& operator[](int i) const { return channels[i]; }

    bool operator==(const pixel& other) const
    {
        for (int i = 0; i < N; ++i)
            if (channels[i] != other.channels[i])
                return false;
        return true;
    }
    bool operator!=(const pixel& other) const { return !(*this == other); }
};

static_assert(sizeof(pixel<1>) == 1 && sizeof(pixel<3>) == 3 && sizeof(pixel<4>) == 4,
    "pixels are packed channel bytes");

} // namespace ov
