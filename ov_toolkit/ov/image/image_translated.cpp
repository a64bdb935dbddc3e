#include "ov/image/exception.h"
#include "ov/image/image_threaded_process.h"
#include "ov/image/image_unified.h"
#include "ov/image/pixel_rows.h"
#include "ov/image/pixel_view.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace ov {

template <class Impl>
image_unified<Impl> image_unified<Impl>::translated(int dx, int dy, pixel_type colour) const
{
    if (dx == 0 && dy == 0)
        return *this;
    const detail::pixel_view source = detail::view_of(image);
    if (source.empty())
        return image_unified();
    if constexpr (std::is_same<Impl, image_freeimage>::value) {
        // The rows are copied as 32-bit pixels into a 32-bit result; refused here rather than
        // half-done on the workers.
        if (source.bpp != 4)
            throw exception("ERROR: only 4 BPP supported");
    }
    image_unified result(source.width, source.height, false);
    const detail::pixel_view target = detail::view_of(result.image);
    if (target.empty())
        return result;

    // 64 bits: |dx| of the most negative int does not fit an int.
    const std::int64_t shift_x = dx;
    const std::int64_t shift_y = dy;
    const std::int64_t overlap
        = std::max<std::int64_t>(0, std::int64_t(source.width) - std::llabs(shift_x));
    const int source_column = overlap > 0 && shift_x > 0 ? int(shift_x) : 0;
    const int target_column = overlap > 0 && shift_x < 0 ? int(-shift_x) : 0;
    const int copied = int(overlap);
    const std::array<unsigned char, 4> bytes = detail::colour_bytes(colour);
    // One pass, each row written once: the colour where nothing of the source lands and the
    // overlap as one block copy. The same pixels as filling the whole image first and copying
    // over it, without writing the overlap twice.
    image_threaded_process<Impl>(
        result, QRect(0, 0, target.width, target.height),
        [source, target, shift_y, source_column, target_column, copied, bytes](
            image_unified&, QRect strip) {
            const int bpp = target.bpp;
            for (int y = strip.top(); y <= strip.bottom(); ++y) {
                unsigned char* row = target.row(y);
                const std::int64_t from = y - shift_y;
                if (copied == 0 || from < 0 || from >= source.height) {
                    detail::fill_row(row, target.width, bpp, bytes);
                    continue;
                }
                detail::fill_row(row, target_column, bpp, bytes);
                std::memcpy(row + std::ptrdiff_t(target_column) * bpp,
                    source.at(source_column, int(from)), std::size_t(copied) * std::size_t(bpp));
                const int right = target_column + copied;
                detail::fill_row(
                    row + std::ptrdiff_t(right) * bpp, target.width - right, bpp, bytes);
            }
            detail::store_fence();
        },
        false);
    return result;
}

template image_unified<image_simple<1, unsigned char>>
image_unified<image_simple<1, unsigned char>>::translated(int, int, pixel<1, unsigned char>) const;
template image_unified<image_simple<3, unsigned char>>
image_unified<image_simple<3, unsigned char>>::translated(int, int, pixel<3, unsigned char>) const;
template image_unified<image_simple<4, unsigned char>>
image_unified<image_simple<4, unsigned char>>::translated(int, int, pixel<4, unsigned char>) const;
template image_unified<image_crossbreed> image_unified<image_crossbreed>::translated(
    int, int, pixel_argb) const;
template image_unified<image_freeimage> image_unified<image_freeimage>::translated(
    int, int, pixel_argb) const;

} // namespace ov
