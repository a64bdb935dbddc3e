/*
 * Fills whole images with one colour, splitting the rows into strips through
 * image_threaded_process. fill() turns the colour into bytes once; each strip then writes its rows
 * with fill_row() and ends with store_fence(). On x86-64 fill_row() uses streaming stores for the
 * aligned middle of 1- and 4-byte rows. Those are weakly ordered, so whoever calls fill_row() must
 * fence before another thread relies on the pixels.
 */
#include "ov/image/exception.h"
#include "ov/image/image_threaded_process.h"
#include "ov/image/image_unified.h"
#include "ov/image/pixel_rows.h"
#include "ov/image/pixel_view.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace ov {

namespace detail {

void fill_row(unsigned char* p, int count, int bpp, const std::array<unsigned char, 4>& pixel)
{
    if (count <= 0)
        return;
    unsigned char* const end = p + std::ptrdiff_t(count) * bpp;
    if (bpp == 1 || bpp == 4) {
        // One word serves both depths: a one-byte value of 0x7F becomes 0x7F7F7F7F, and a 4-byte
        // pixel is taken in memory order.
        std::uint32_t word;
        if (bpp == 1)
            word = 0x01010101u * pixel[0];
        else
            std::memcpy(&word, pixel.data(), 4);
        // A 4-byte pixel row that does not start on a 4-byte boundary never reaches a 16-byte
        // one pixel by pixel.
        const bool alignable = bpp == 1 || (reinterpret_cast<std::uintptr_t>(p) & 3) == 0;
        if (alignable) {
            // Streaming stores need addresses that are multiples of 16. A 4-byte row whose address
            // ends in hex 4 writes three pixels here first.
            while (p < end && (reinterpret_cast<std::uintptr_t>(p) & 15) != 0) {
                std::memcpy(p, &word, std::size_t(bpp));
                p += bpp;
            }
#if defined(__x86_64__)
            const __m128i block = _mm_set1_epi32(static_cast<int>(word));
            while (end - p >= 16) {
                _mm_stream_si128(reinterpret_cast<__m128i*>(p), block);
                p += 16;
            }
#endif
        }
        // Writes the tail shorter than 16 bytes, or the whole row where it could not be aligned or
        // the platform has no streaming path.
        while (p < end) {
            std::memcpy(p, &word, std::size_t(bpp));
            p += bpp;
        }
        return;
    }
    for (; p < end; p += bpp)
        std::memcpy(p, pixel.data(), std::size_t(bpp));
}

void store_fence()
{
#if defined(__x86_64__)
    _mm_sfence();
#endif
}

} // namespace detail

template <class Impl> void image_unified<Impl>::fill(pixel_type colour)
{
    const detail::pixel_view view = detail::view_of(image);
    if (view.empty())
        return;
    if (view.bpp != 1 && view.bpp != 3 && view.bpp != 4)
        throw exception("ERROR: fill only available for a bpp of 1, 3 or 4.");
    // A one-byte FreeImage bitmap takes the colour's low byte, a 24-bit one blue, green, red.
    const std::array<unsigned char, 4> bytes = detail::colour_bytes(colour);
    image_threaded_process<Impl>(
        *this, QRect(0, 0, view.width, view.height),
        [view, bytes](image_unified&, QRect strip) {
            // QRect's bottom() is the last row itself, top + height - 1, hence the <=.
            for (int y = strip.top(); y <= strip.bottom(); ++y)
                detail::fill_row(view.row(y), view.width, view.bpp, bytes);
            detail::store_fence();
        },
        false);
}

template void image_unified<image_simple<1, unsigned char>>::fill(pixel<1, unsigned char>);
template void image_unified<image_simple<3, unsigned char>>::fill(pixel<3, unsigned char>);
template void image_unified<image_simple<4, unsigned char>>::fill(pixel<4, unsigned char>);
template void image_unified<image_crossbreed>::fill(pixel_argb);
template void image_unified<image_freeimage>::fill(pixel_argb);

} // namespace ov
