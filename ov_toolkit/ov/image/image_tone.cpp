/*
 * Tone changes made in place on the first three channels of each pixel, with the fourth left as it
 * was: a power curve, and a linear stretch between a black and a white level found in the
 * picture's own brightness histogram. Both operations choose 8-bit or 16-bit channels by the bytes
 * per pixel and finish their table or levels before any pixel is written. The pixel pass then runs
 * over strips of rows on several threads, which only read what was prepared. Pixel sizes without
 * support produce a message on standard output and leave the image unchanged.
 */
#include "ov/image/image_threaded_process.h"
#include "ov/image/image_unified.h"
#include "ov/image/scoped_timer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <mutex>
#include <type_traits>
#include <vector>

namespace ov {

namespace {

// A FreeImage image has to be asked for its depth at run time; for the other types the depth
// follows from the type alone.
template <class Impl> int bytes_per_pixel_of(const Impl& image)
{
    if constexpr (std::is_same<Impl, image_freeimage>::value)
        return image.bytes_per_pixel();
    else
        return Impl::bytes_per_pixel();
}

// Only images of 4 bytes per pixel, and FreeImage ones of 8, go through the strips.
template <class Impl> constexpr bool has_tone_operations()
{
    // Has to be a compile-time answer: the strip code refuses three-channel images with a
    // static_assert, so for those the calls must be discarded, not just skipped.
    return std::is_same<Impl, image_freeimage>::value || std::is_same<Impl, image_crossbreed>::value
        || std::is_same<Impl, image_simple<4, unsigned char>>::value;
}

void unsupported(const char* operation, int bytes_per_pixel)
{
    std::cout << operation << " does not support images with " << bytes_per_pixel
              << " bytes per pixel. Only 4 or 8 bytes per pixel are supported." << std::endl;
}

// A curve value as a channel value. Exponents of 0 or below send values out of the channel
// range (or to infinity); they end at the range's limits instead of wrapping around.
template <typename T, typename F> T to_channel(F value, F top)
{
    // Written as a negated comparison so that NaN ends at 0 as well. Both range tests must come
    // before the cast, because converting an out-of-range float to an integer is undefined.
    if (!(value > F(0)))
        return T(0);
    if (value >= top)
        return T(top);
    return T(value);
}

// Channel must be a quarter of the pixel size, since the loop steps four channels per pixel.
// Strips run at the same time on copies of per_pixel, so whatever it points to must not be written
// without a lock. The threads are joined before this returns, which lets per_pixel refer to the
// caller's locals.
template <typename Channel, class Impl, typename F>
void for_each_pixel(image_unified<Impl>& img, F per_pixel)
{
    image_threaded_process<Impl>(img,
        [per_pixel](image_unified<Impl>&, unified_pixel_iterator<Impl> begin,
            unified_pixel_iterator<Impl> end, unsigned int) {
            // Pixels of 4 and 8 bytes leave no gaps between rows.
            auto* p = reinterpret_cast<Channel*>(begin.address());
            auto* stop = reinterpret_cast<Channel*>(end.address());
            for (; p < stop; p += 4)
                per_pixel(p);
        });
}

// (v - black) * scale truncated toward zero and clipped to the channel range; compared as a
// float first, since a steep stretch of a 16-bit value does not fit an int.
template <typename T> inline T stretched(T value, float black, float scale)
{
    // One past the largest channel value, 256 or 65536: a result of 255.9 still truncates to 255,
    // and only from 256 on is clipping needed.
    constexpr float limit = float(T(~T(0))) + 1.0f;
    const float v = (float(value) - black) * scale;
    if (!(v >= 1.0f))
        return T(0);
    if (v >= limit)
        return T(~T(0));
    return T(v);
}

template <class Impl> unsigned char* row_of(Impl& image, int y)
{
    return reinterpret_cast<unsigned char*>(image.data_row(y));
}

} // namespace

template <class Impl> void image_unified<Impl>::gamma(float exponent)
{
    scoped_timer timer("gamma");
    const int bpp = bytes_per_pixel_of(image);
    if constexpr (has_tone_operations<Impl>()) {
        if (bpp == 4) {
            // One entry per channel value, so the power is computed 256 times and not per pixel.
            // With exponent 0.5, value 64 gives sqrt(64 / 255) * 255 = 127.75, stored as 128.
            std::array<std::uint8_t, 256> table {};
            for (int i = 0; i < 256; ++i)
                table[std::size_t(i)] = to_channel<std::uint8_t>(
                    std::roundf(std::pow(float(i) / 255.0f, exponent) * 255.0f), 255.0f);
            timer.checkpoint("calc gamma lut 8bit");
            for_each_pixel<std::uint8_t>(*this, [&table](std::uint8_t* p) {
                p[0] = table[p[0]];
                p[1] = table[p[1]];
                p[2] = table[p[2]];
            });
            timer.checkpoint("apply lut");
            return;
        }
        if (bpp == 8) {
            std::vector<std::int32_t> table(65536);
            const double g = exponent;
            for (int i = 0; i < 65536; ++i)
                table[std::size_t(i)] = to_channel<std::int32_t>(
                    std::round(std::pow(double(i) / 65535.0, g) * 65535.0), 65535.0);
            timer.checkpoint("calc gamma lut 16bit");
            const std::int32_t* t = table.data();
            for_each_pixel<std::uint16_t>(*this, [t](std::uint16_t* p) {
                p[0] = std::uint16_t(t[p[0]]);
                p[1] = std::uint16_t(t[p[1]]);
                p[2] = std::uint16_t(t[p[2]]);
            });
            timer.checkpoint("apply lut");
            return;
        }
    }
    unsupported("gamma", bpp);
}

template <class Impl> void image_unified<Impl>::adjust_black_white(float percent)
{
    scoped_timer timer("adjust_black_white");
    const int bpp = bytes_per_pixel_of(image);
    if constexpr (has_tone_operations<Impl>()) {
        if (bpp != 4 && bpp != 8) {
            unsupported("adjust_black_white", bpp);
            return;
        }
        const bool wide = bpp == 8;
        // Brightness is the sum of three channels, and the last bin takes the two highest sums:
        // for 8 bits, 764 and 765 both count in bin 764.
        const int top = wide ? 196604 : 764;
        std::vector<std::int32_t> histogram(std::size_t(top) + 1, 0);
        const int w = image.width();
        const int h = image.height();
        if (!wide) {
            for (int y = 0; y < h; ++y) {
                const unsigned char* p = row_of(image, y);
                for (int x = 0; x < w; ++x, p += 4)
                    ++histogram[std::size_t(std::min(int(p[0]) + p[1] + p[2], top))];
            }
        } else {
            std::mutex merge;
            std::vector<std::int32_t>* shared = &histogram;
            image_threaded_process<Impl>(*this,
                [shared, &merge, top](image_unified<Impl>&, unified_pixel_iterator<Impl> begin,
                    unified_pixel_iterator<Impl> end, unsigned int) {
                    // Each strip counts into its own histogram and takes the lock once, to add it
                    // to the total; counting straight into the shared one would need a lock for
                    // every pixel.
                    std::vector<std::int32_t> own(std::size_t(top) + 1, 0);
                    const auto* p = reinterpret_cast<const std::uint16_t*>(begin.address());
                    const auto* stop = reinterpret_cast<const std::uint16_t*>(end.address());
                    for (; p < stop; p += 4)
                        ++own[std::size_t(std::min(int(p[0]) + p[1] + p[2], top))];
                    std::lock_guard<std::mutex> guard(merge);
                    for (std::size_t i = 0; i < own.size(); ++i)
                        (*shared)[i] += own[i];
                });
        }
        timer.checkpoint("count pixel brightness");

        // How many pixels may be passed over at each end. The product is formed in 64 bits because
        // width times height can exceed an int.
        const std::int64_t clip = std::int64_t(percent / 100.0f * float(std::int64_t(w) * h));
        int black_index = top;
        std::int64_t total = 0;
        for (int k = 0; k <= top; ++k) {
            total += histogram[std::size_t(k)];
            if (total > clip) {
                // The level just below the first bin that takes the count past clip. With 8 pixels
                // and 25 percent, clip is 2, so the third darkest pixel decides: a sum of 90 gives
                // index 89.
                black_index = k == 0 ? 0 : k - 1;
                break;
            }
        }
        int white_index = 0;
        total = 0;
        for (int k = top; k >= 0; --k) {
            total += histogram[std::size_t(k)];
            if (total > clip) {
                // The mirror case from the bright end, one level above the deciding bin and never
                // beyond top.
                white_index = k == top ? top : k + 1;
                break;
            }
        }
        // Back from a sum of three channels to the scale of a single one, keeping the fraction.
        const float black = float(black_index) / 3.0f;
        const float white = float(white_index) / 3.0f;
        timer.checkpoint("calculate black and white point");
        // A picture of one brightness has no range to stretch.
        if (white == black) {
            std::cout << "adjust_black_white: black and white level are both " << black
                      << "; image left as it is" << std::endl;
            return;
        }
        if (!wide) {
            // The divisor is not zero, as equal levels have returned above. With black 50 and
            // white 200 the scale is 1.7, so 100 becomes 85 and values up to 50 become 0.
            const float scale = 255.0f / (white - black);
            for_each_pixel<std::uint8_t>(*this, [black, scale](std::uint8_t* p) {
                for (int c = 0; c < 3; ++c)
                    p[c] = stretched<std::uint8_t>(p[c], black, scale);
            });
        } else {
            const float scale = 65535.0f / (white - black);
            for_each_pixel<std::uint16_t>(*this, [black, scale](std::uint16_t* p) {
                for (int c = 0; c < 3; ++c)
                    p[c] = stretched<std::uint16_t>(p[c], black, scale);
            });
        }
        timer.checkpoint("adjust image");
        return;
    }
    unsupported("adjust_black_white", bpp);
}

// Variadic because the comma in image_simple<1, unsigned char> would otherwise split the type into
// two macro arguments.
#define OV_IMAGE_TONE(...)                                                                         \
    template void image_unified<__VA_ARGS__>::gamma(float);                                        \
    template void image_unified<__VA_ARGS__>::adjust_black_white(float);

// Types without tone operations are instantiated too; their calls compile down to the message.
OV_IMAGE_TONE(image_freeimage)
OV_IMAGE_TONE(image_simple<1, unsigned char>)
OV_IMAGE_TONE(image_simple<3, unsigned char>)
OV_IMAGE_TONE(image_simple<4, unsigned char>)
OV_IMAGE_TONE(image_crossbreed)

#undef OV_IMAGE_TONE

} // namespace ov
