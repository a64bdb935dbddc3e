/*
 * Resizes images by copying, for each target pixel, one source pixel without blending. Both
 * methods first compute a table of source columns and a table of source rows, then let map_rows
 * copy the pixels strip by strip on the workers, which share the tables. scaled_fast stretches the
 * whole source over the target and limits positions to the source, while
 * scaled_and_translated_fast shows a scaled and shifted part of it and marks positions outside
 * with -1, so that the background stays. The background must therefore be in place before the
 * copying starts.
 */
#include "ov/image/exception.h"
#include "ov/image/image_threaded_process.h"
#include "ov/image/image_unified.h"
#include "ov/image/pixel_rows.h"
#include "ov/image/pixel_view.h"
#include "ov/image/scoped_timer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace ov {

namespace {

// Source position of each target position in 1/1024 pixel steps, starting one and a half
// pixels in, limited to the source.
std::vector<int> fixed_point_positions(int source_length, int target_length)
{
    // 64 bits: 1024 times a source length above two million does not fit 32.
    const std::int64_t step = std::int64_t(1024) * source_length / target_length;
    // Going from 100 to 50 the step is 2048, which gives positions 1, 3, 5 and finally 99. Going
    // from 4 to 8 the step is 512, which gives 1, 2, 2, 3, 3 and then 4, limited to 3. Both
    // lengths must be at least 1, for the division and for the limits.
    std::vector<int> positions(std::size_t(target_length), 0);
    for (int i = 0; i < target_length; ++i)
        positions[std::size_t(i)]
            = int(std::clamp<std::int64_t>((i * step + 1536) / 1024, 0, source_length - 1));
    return positions;
}

// The one-byte FreeImage form: a single-precision ratio, half a pixel added in double.
std::vector<int> ratio_positions(int source_length, int target_length)
{
    // This picks other pixels than the fixed-point form: from 100 to 50 the ratio is 2 and the
    // positions are 0, 2, 4 up to 98.
    const float ratio = float(source_length) / float(target_length);
    std::vector<int> positions(std::size_t(target_length), 0);
    for (int i = 0; i < target_length; ++i) {
        const float product = float(i) * ratio;
        const double position = double(product) + 0.5;
        // The upper limit is tested on the double, before the conversion to int.
        positions[std::size_t(i)]
            = position >= double(source_length - 1) ? source_length - 1 : int(position);
    }
    return positions;
}

// Source index of `value` truncated toward zero, or -1 when that lies outside 0 .. length - 1.
// Compared before converting, so that no huge or undefined float reaches an int.
int truncated_index(float value, int length)
{
    // Truncation makes -0.5 the index 0, while -1.0 is already outside. With length 5, 4.9 gives 4
    // and 5.0 gives -1. NaN fails both comparisons and gives -1 too.
    return value > -1.0f && value < float(length) ? int(value) : -1;
}

// Column sources of scaled_and_translated_fast, -1 where the canvas shows the background.
std::vector<int> mapped_positions(int target_length, float scale, int offset, int source_length)
{
    // The scale is in source pixels per target pixel and the offset in source pixels. With scale
    // 0.5 and offset 10, target 3 reads source 11 (11.5 truncated), so the picture appears twice
    // as large.
    std::vector<int> positions(std::size_t(target_length), -1);
    for (int i = 0; i < target_length; ++i)
        positions[std::size_t(i)]
            = truncated_index(float(i) * scale + float(offset), source_length);
    return positions;
}

// Converts to int with limits, since converting a float outside the int range is undefined in C++.
// NaN becomes 0.
int truncated_int(float value)
{
    // Written as a negation so that NaN, which fails every ordered comparison, enters this branch
    // as well.
    if (!(value > -2147483648.0f))
        return value != value ? 0 : INT32_MIN;
    // A float cannot hold INT32_MAX exactly; the next float above it is 2147483648, which is the
    // first value that no longer fits.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    return int(value);
}

void copy_pixel(unsigned char* to, const unsigned char* from, int bpp)
{
    if (bpp == 4)
        std::memcpy(to, from, 4);
    else if (bpp == 1)
        *to = *from;
    else
        std::memcpy(to, from, std::size_t(bpp));
}

// Target rows y1 .. y2 from the source by the column and row tables (-1: leave as is).
void map_rows(const detail::pixel_view& target, const detail::pixel_view& source,
    const std::vector<int>& columns, const std::vector<int>& rows, int y1, int y2)
{
    // The source's pixel size is used for both sides, so the two views must agree on it.
    const int bpp = source.bpp;
    for (int y = y1; y <= y2; ++y) {
        const int sy = rows[std::size_t(y)];
        // The whole target row lies above or below the source and keeps its background.
        if (sy < 0)
            continue;
        const unsigned char* in = source.row(sy);
        unsigned char* out = target.row(y);
        // The pixel size is tested once per row, and the copy of 4 bytes then has a constant
        // length inside the loop.
        if (bpp == 4) {
            for (int x = 0; x < target.width; ++x) {
                const int sx = columns[std::size_t(x)];
                if (sx >= 0)
                    std::memcpy(out + 4 * x, in + 4 * sx, 4);
            }
        } else {
            for (int x = 0; x < target.width; ++x) {
                const int sx = columns[std::size_t(x)];
                if (sx >= 0)
                    copy_pixel(out + std::ptrdiff_t(x) * bpp, in + std::ptrdiff_t(sx) * bpp, bpp);
            }
        }
    }
}

} // namespace

// Scales to the requested size through the two tables. A source that is empty, or a FreeImage
// picture below 3 pixels in either direction, is returned as a copy in its own size, so callers
// cannot rely on getting the requested one.
template <class Impl>
image_unified<Impl> image_unified<Impl>::scaled_fast(int width, int height) const
{
    static_assert(!std::is_same<Impl, image_simple<3, unsigned char>>::value,
        "scaled_fast takes images of 1 or 4 bytes per pixel");
    const detail::pixel_view source = detail::view_of(image);
    constexpr bool freeimage = std::is_same<Impl, image_freeimage>::value;
    if constexpr (freeimage) {
        // 3 x 3 is the smallest FreeImage picture that is scaled.
        if (source.empty() || source.width < 3 || source.height < 3)
            return *this;
        if (source.bpp != 1 && source.bpp != 4)
            throw exception("ERROR: only 1 and 4 BPP supported");
    } else {
        if (source.empty())
            return *this;
    }
    // Besides giving a usable picture, the fallback keeps the table functions from dividing by
    // zero.
    if (width <= 0)
        width = 10;
    if (height <= 0)
        height = 10;

    // FreeImage: 32 bits with every byte 0, which the one-byte form converts.
    image_unified result(width, height, false);
    std::vector<int> columns;
    std::vector<int> rows;
    if constexpr (freeimage) {
        if (source.bpp == 1) {
            // This has to happen before the target view is taken, as the view must describe the
            // one-byte pixels.
            result.image.set_bytes_per_pixel(1);
            columns = ratio_positions(source.width, width);
            rows = ratio_positions(source.height, height);
        }
    }
    // Still empty means that the ratio form was not used; a filled table has at least one entry
    // because the width is positive by now.
    if (columns.empty()) {
        columns = fixed_point_positions(source.width, width);
        rows = fixed_point_positions(source.height, height);
    }
    const detail::pixel_view target = detail::view_of(result.image);
    // Without matching pixel sizes map_rows would step wrongly through the target, so the result
    // is returned as created.
    if (target.empty() || target.bpp != source.bpp)
        return result;
    image_threaded_process<Impl>(result,
        [source, target, &columns, &rows](image_unified&, unified_pixel_iterator<Impl> begin,
            unified_pixel_iterator<Impl> end, unsigned int) {
            // Every strip is whole rows: from the begin's row up to the end's.
            if (begin == end)
                return;
            map_rows(target, source, columns, rows, begin.y(), end.y() - 1);
        });
    return result;
}

// Shows the source through a canvas of the given size, where source = target * scale + offset on
// each axis. Target pixels that fall outside the source keep the background.
template <class Impl>
image_unified<Impl> image_unified<Impl>::scaled_and_translated_fast(
    int ox, int oy, int width, int height, float scale, bool centre) const
{
    static_assert(!std::is_same<Impl, image_simple<3, unsigned char>>::value,
        "scaled_and_translated_fast takes images of 1 or 4 bytes per pixel");
    const detail::pixel_view source = detail::view_of(image);
    if constexpr (std::is_same<Impl, image_freeimage>::value) {
        // Counts the larger of source and target in each direction, in 64 bits so that big
        // pictures do not overflow.
        const std::int64_t bytes = std::int64_t(std::max(source.width, width))
            * std::max(source.height, height) * source.bpp;
        const scoped_timer timer(std::string(__PRETTY_FUNCTION__) + " " + std::to_string(width)
                + "x" + std::to_string(height),
            true, bytes);
        if (width <= 0)
            width = 10;
        if (height <= 0)
            height = 10;
        if (source.empty() || source.width < 3 || source.height < 3)
            return image_unified(width, height, true); // opaque black
        // The offsets passed in are replaced. With a source 1000 wide, a target 400 wide and scale
        // 2, ox becomes 500 - 200 * 2 = 100, and target column 200 then reads 200 * 2 + 100 = 500,
        // the source's middle.
        if (centre) {
            // The target's middle shows the source's middle: source = target * scale + offset.
            // (Target half minus scaled source half, the other way round, moved the picture
            // away from the middle instead.)
            ox = truncated_int(float(source.width / 2) + float(-(width / 2)) * scale);
            oy = truncated_int(float(source.height / 2) + float(-(height / 2)) * scale);
        }
        if (source.bpp != 1 && source.bpp != 4)
            throw exception("ERROR: only 1 and 4 BPP supported");
        image_unified result(width, height, false);
        if (source.bpp == 1)
            result.image.set_bytes_per_pixel(1);
        const detail::pixel_view target = detail::view_of(result.image);
        if (target.empty() || target.bpp != source.bpp)
            return result;
        // Made after centring, as the tables depend on the final ox and oy.
        const std::vector<int> columns = mapped_positions(width, scale, ox, source.width);
        const std::vector<int> rows = mapped_positions(height, scale, oy, source.height);
        image_threaded_process<Impl>(
            result, QRect(0, 0, width, height),
            [source, target, &columns, &rows](image_unified&, QRect strip) {
                map_rows(target, source, columns, rows, strip.top(), strip.bottom());
            },
            false);
        return result;
    } else {
        (void)centre;
        // The fallback size is 2 here, not 10 as in the FreeImage branch.
        if (width <= 0)
            width = 2;
        if (height <= 0)
            height = 2;
        // The canvas is cleared to zero bytes first, because map_rows skips the entries of -1 and
        // whatever was there stays visible.
        image_unified result(width, height, false);
        pixel_type zero;
        std::memset(static_cast<void*>(&zero), 0, sizeof zero);
        result.fill(zero);
        const detail::pixel_view target = detail::view_of(result.image);
        // An empty source gives the plain background in the requested size.
        if (source.empty() || target.empty())
            return result;
        const std::vector<int> columns = mapped_positions(width, scale, ox, source.width);
        const std::vector<int> rows = mapped_positions(height, scale, oy, source.height);
        image_threaded_process<Impl>(
            result, QRect(0, 0, width, height),
            [source, target, &columns, &rows](image_unified&, QRect strip) {
                map_rows(target, source, columns, rows, strip.top(), strip.bottom());
            },
            false);
        return result;
    }
}

using simple1 = image_simple<1, unsigned char>;
using simple4 = image_simple<4, unsigned char>;
// The templates are defined in this .cpp, so each image class that uses them has to be
// instantiated here.
template image_unified<simple1> image_unified<simple1>::scaled_fast(int, int) const;
template image_unified<simple4> image_unified<simple4>::scaled_fast(int, int) const;
template image_unified<image_crossbreed> image_unified<image_crossbreed>::scaled_fast(
    int, int) const;
template image_unified<image_freeimage> image_unified<image_freeimage>::scaled_fast(int, int) const;
template image_unified<simple1> image_unified<simple1>::scaled_and_translated_fast(
    int, int, int, int, float, bool) const;
template image_unified<simple4> image_unified<simple4>::scaled_and_translated_fast(
    int, int, int, int, float, bool) const;
template image_unified<image_crossbreed>
image_unified<image_crossbreed>::scaled_and_translated_fast(int, int, int, int, float, bool) const;
template image_unified<image_freeimage> image_unified<image_freeimage>::scaled_and_translated_fast(
    int, int, int, int, float, bool) const;

} // namespace ov
