/*
 * Builds test images from known or seeded bytes, reads their pixels back as one packed byte
 * vector, and says where two such vectors first differ. Both directions go through a pixel_view,
 * which hides row padding, so a failing test compares pixels only. The worker count and the forced
 * vector path live outside the test's own objects: the first has to be erased by hand, the second
 * is reset by a destructor.
 */
#pragma once

#include "ov/image/image_unified.h"
#include "ov/image/pixel_view.h"
#include "ov/image/simd_path.h"

#include "zbk/global_storage.h"

#include <QtCore/QString>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace pixel_test {

using simple1 = ov::image_simple<1, unsigned char>;
using simple3 = ov::image_simple<3, unsigned char>;
using simple4 = ov::image_simple<4, unsigned char>;
using freeimage = ov::image_freeimage;
using crossbreed = ov::image_crossbreed;

// Types other than simple1 and simple3 count as four bytes, so a new one- or three-channel class
// needs its own branch here.
template <class Impl> constexpr int bpp_of()
{
    if constexpr (std::is_same<Impl, simple1>::value)
        return 1;
    else if constexpr (std::is_same<Impl, simple3>::value)
        return 3;
    else
        return 4;
}

inline void set_workers(int n)
{
    zbk::global_storage<std::string, int>::set("custom_core_count", n);
}

inline void clear_workers()
{
    using store = zbk::global_storage<std::string, int>;
    // The entry is erased straight from the store's map, so its lock must be held here.
    std::lock_guard<std::mutex> guard(store::lock());
    store::data().erase("custom_core_count");
}

// A new image of the class's natural depth (FreeImage: 32 bits), every byte from `bytes`
// taken row by row, pixel by pixel.
template <class Impl>
ov::image_unified<Impl> image_of(int w, int h, const std::vector<unsigned char>& bytes)
{
    ov::image_unified<Impl> img(w, h, false);
    const ov::detail::pixel_view v = ov::detail::view_of(img.image);
    // `bytes` must hold at least w * h * n bytes, as the copy does not check. Its rows are packed:
    // with w = 3 and n = 3, row 2 starts at byte 18.
    const int n = bpp_of<Impl>();
    for (int y = 0; y < h; ++y)
        std::memcpy(v.row(y), bytes.data() + std::size_t(y) * w * n, std::size_t(w) * n);
    return img;
}

inline std::vector<unsigned char> random_bytes(std::size_t count, std::uint32_t seed)
{
    // The standard fixes the output of mt19937, so a seed gives the same bytes on each platform.
    std::mt19937 generator(seed);
    std::vector<unsigned char> bytes(count);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(generator() >> 24);
    return bytes;
}

template <class Impl> ov::image_unified<Impl> random_image(int w, int h, std::uint32_t seed)
{
    return image_of<Impl>(w, h, random_bytes(std::size_t(w) * h * bpp_of<Impl>(), seed));
}

// The pixel bytes row by row, without any row padding.
template <class Impl> std::vector<unsigned char> bytes_of(const ov::image_unified<Impl>& img)
{
    const ov::detail::pixel_view v = ov::detail::view_of(img.image);
    std::vector<unsigned char> bytes;
    // An empty image gives an empty vector, without asking for a row.
    if (v.empty())
        return bytes;
    bytes.resize(std::size_t(v.width) * v.height * v.bpp);
    for (int y = 0; y < v.height; ++y)
        std::memcpy(bytes.data() + std::size_t(y) * v.width * v.bpp, v.row(y),
            std::size_t(v.width) * v.bpp);
    return bytes;
}

// Empty when both match; otherwise where they first differ.
inline QString first_difference(
    const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int width, int bpp)
{
    // Equal sizes let one index serve both vectors below.
    if (a.size() != b.size())
        return QString("sizes %1 and %2").arg(a.size()).arg(b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) {
            // With width 4 and 3 bytes per pixel, byte 17 is in pixel 5: position (1, 1), byte 2.
            const std::size_t pixel = i / std::size_t(bpp);
            return QString("pixel (%1, %2) byte %3: %4 against %5")
                .arg(pixel % std::size_t(width))
                .arg(pixel / std::size_t(width))
                .arg(i % std::size_t(bpp))
                .arg(a[i])
                .arg(b[i]);
        }
    return QString();
}

// Forces one vectorised path while it lives.
class forced_path {
public:
    // Needs a named variable, as a temporary would reset the path at the end of its statement.
    explicit forced_path(ov::simd_path path)
        : ok_(ov::force_image_simd_path(path))
    {
    }
    ~forced_path() { ov::reset_image_simd_path(); }
    bool ok() const { return ok_; }

private:
    bool ok_;
};

} // namespace pixel_test
