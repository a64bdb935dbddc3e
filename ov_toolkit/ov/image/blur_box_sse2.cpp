// The blur's SSE2 kernels. SSE2 is part of every x86-64 processor, so no target attribute.

#include "ov/image/blur_box_kernels.h"

#if defined(__x86_64__)

#include <emmintrin.h>

#include <cstring>
#include <vector>

namespace ov {
namespace detail {

namespace {

// Four window sums as bytes in the low four bytes.
inline __m128i sums_to_bytes(__m128i sums, __m128 scale)
{
    // The conversion rounds to nearest with ties to even in the default mode, matching blur_byte,
    // so vector and scalar positions of one row agree. With radius 1 a sum of 110 becomes 36.67
    // and then 37.
    const __m128i v = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(sums), scale));
    const __m128i words = _mm_packs_epi32(v, v);
    return _mm_packus_epi16(words, words);
}

// Sixteen window sums (four vectors, in order) as sixteen bytes.
inline __m128i sums_to_16_bytes(__m128i s0, __m128i s1, __m128i s2, __m128i s3, __m128 scale)
{
    const __m128i c0 = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(s0), scale));
    const __m128i c1 = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(s1), scale));
    const __m128i c2 = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(s2), scale));
    const __m128i c3 = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(s3), scale));
    // The first packing saturates to signed 16 bits, the second to 0 .. 255. Both keep the order
    // of their inputs, so no reordering is needed as it is with 256-bit vectors.
    return _mm_packus_epi16(_mm_packs_epi32(c0, c1), _mm_packs_epi32(c2, c3));
}

// Signed 16-bit lanes 0-3 and 4-7 as 32-bit lanes.
inline __m128i widen_low(__m128i v)
{
    // Pairing a lane with itself puts a copy in the upper half of each 32-bit lane; the arithmetic
    // shift brings it down with its sign. SSE2 has no single instruction for this.
    return _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
}
inline __m128i widen_high(__m128i v)
{
    return _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
}

// Running totals of eight signed 16-bit lanes.
inline __m128i prefix_sum_16(__m128i v)
{
    // Shifting by one, two and four lanes doubles the reach each time: 1 2 3 4 becomes 1 3 5 7,
    // then 1 3 6 10. Eight byte differences total at most 2040 in magnitude, so 16 bits are
    // enough.
    v = _mm_add_epi16(v, _mm_slli_si128(v, 2));
    v = _mm_add_epi16(v, _mm_slli_si128(v, 4));
    return _mm_add_epi16(v, _mm_slli_si128(v, 8));
}

// One-byte rows: where the window lies wholly inside the row, sixteen positions at a time:
// the differences of the bytes entering and leaving the window, summed up along the row.
void rows_bpp1(const pixel_view& img, const pixel_view&, int y1, int y2, int radius, float scale)
{
    const int w = img.width;
    std::vector<unsigned char> line(std::size_t(w) * 1);
    const __m128 vscale = _mm_set1_ps(scale);
    const __m128i zero = _mm_setzero_si128();
    for (int y = y1; y <= y2; ++y) {
        std::memcpy(line.data(), img.row(y), line.size());
        const unsigned char* p = line.data();
        unsigned char* o = img.row(y);
        std::int32_t sum = blur_initial_sum(p, 1, w, radius);
        // Up to position radius the leaving index is clamped to 0. From radius + 1 on it is a real
        // position, and the vector loop can load it directly.
        const int head = std::min(radius + 1, w);
        blur_row_bytes_clamped(p, o, w, radius, scale, 0, head, sum);
        int x = head;
        // Every lane holds the window sum of position x - 1.
        __m128i carry = _mm_set1_epi32(sum);
        // The condition keeps the last entering byte, x + 15 + radius, inside the row. With w = 40
        // and radius 3, groups start at 4 and 20, and positions 36 to 39 are left to the clamped
        // loop.
        for (; x + 16 <= w - radius; x += 16) {
            const __m128i entering
                = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x + radius));
            const __m128i leaving
                = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x - radius - 1));
            const __m128i low = prefix_sum_16(
                _mm_sub_epi16(_mm_unpacklo_epi8(entering, zero), _mm_unpacklo_epi8(leaving, zero)));
            const __m128i high = prefix_sum_16(
                _mm_sub_epi16(_mm_unpackhi_epi8(entering, zero), _mm_unpackhi_epi8(leaving, zero)));
            // Totals within the group first, so that only one addition carries over from one
            // group to the next.
            const __m128i middle = _mm_shuffle_epi32(widen_high(low), 0xFF);
            // `middle` repeats the total of the first eight differences, which the upper eight
            // positions need on top of their own. t3 leaves out the carry, so its last lane is the
            // total of the whole group.
            const __m128i t3 = _mm_add_epi32(widen_high(high), middle);
            const __m128i s0 = _mm_add_epi32(widen_low(low), carry);
            const __m128i s1 = _mm_add_epi32(widen_high(low), carry);
            const __m128i s2 = _mm_add_epi32(_mm_add_epi32(widen_low(high), middle), carry);
            const __m128i s3 = _mm_add_epi32(t3, carry);
            carry = _mm_add_epi32(carry, _mm_shuffle_epi32(t3, 0xFF));
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(o + x), sums_to_16_bytes(s0, s1, s2, s3, vscale));
        }
        // All lanes are equal, so the lowest one will do. If no group ran, this gives back the sum
        // the head ended with.
        sum = _mm_cvtsi128_si32(carry);
        blur_row_bytes_clamped(p, o, w, radius, scale, x, w, sum);
    }
}

inline __m128i load_pixel(const unsigned char* p)
{
    std::int32_t word;
    // Copies exactly four bytes, so the last pixel of a row can be loaded without reading past it,
    // and the address needs no alignment.
    std::memcpy(&word, p, 4);
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
}

// Four-byte rows: each pixel's four channels together, each output pixel written past the
// cache.
void rows_bpp4(const pixel_view& img, const pixel_view&, int y1, int y2, int radius, float scale)
{
    const int w = img.width;
    std::vector<unsigned char> line(std::size_t(w) * 4);
    const __m128 vscale = _mm_set1_ps(scale);
    for (int y = y1; y <= y2; ++y) {
        std::memcpy(line.data(), img.row(y), line.size());
        const unsigned char* p = line.data();
        unsigned char* o = img.row(y);
        // One lane per channel: each starts from its own byte offset and is never mixed with the
        // others.
        __m128i sum = _mm_setr_epi32(blur_initial_sum(p, 4, w, radius),
            blur_initial_sum(p + 1, 4, w, radius), blur_initial_sum(p + 2, 4, w, radius),
            blur_initial_sum(p + 3, 4, w, radius));
        for (int x = 0; x < w; ++x) {
            const __m128i entering
                = load_pixel(p + 4 * std::ptrdiff_t(std::min(x + radius, w - 1)));
            const __m128i leaving = load_pixel(p + 4 * std::ptrdiff_t(std::max(x - radius - 1, 0)));
            sum = _mm_add_epi32(sum, _mm_sub_epi32(entering, leaving));
            // A streaming store is weakly ordered; blur_box_with issues the fence once the strip
            // is finished.
            _mm_stream_si32(reinterpret_cast<int*>(o + 4 * std::ptrdiff_t(x)),
                _mm_cvtsi128_si32(sums_to_bytes(sum, vscale)));
        }
    }
}

// Columns, row by row across the strip: sixteen bytes at a time, the rest one by one.
void columns_any(
    const pixel_view& img, const pixel_view& saved, int x1, int x2, int radius, float scale)
{
    const std::ptrdiff_t first = std::ptrdiff_t(x1) * img.bpp;
    const int count = (x2 - x1 + 1) * img.bpp;
    blur_column_rows rows(img, saved, first, count, radius);
    // The four spare elements leave room to move the start up to a 16-byte boundary, which takes
    // at most three steps.
    std::vector<std::int32_t> buffer(std::size_t(count) + 4);
    // 16-byte aligned sums.
    std::int32_t* sums = buffer.data();
    while (reinterpret_cast<std::uintptr_t>(sums) & 15)
        ++sums;
    blur_initial_column_sums(rows, img.height, count, radius, sums);
    const __m128 vscale = _mm_set1_ps(scale);
    const __m128i zero = _mm_setzero_si128();
    for (int y = 0; y < img.height; ++y) {
        // Must come before row y is written, since this call saves the original bytes of the row
        // that enters the window.
        const unsigned char* a = rows.entering(y);
        const unsigned char* d = rows.leaving(y);
        unsigned char* o = img.row(y) + first;
        int i = 0;
        for (; i + 16 <= count; i += 16) {
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
            const __m128i vd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            const __m128i low
                = _mm_sub_epi16(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vd, zero));
            const __m128i high
                = _mm_sub_epi16(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vd, zero));
            // i is a multiple of 16, so these four vectors stay aligned and the aligned loads and
            // stores are valid. The pixel rows may start at any byte and use unaligned ones.
            __m128i* s = reinterpret_cast<__m128i*>(sums + i);
            const __m128i s0 = _mm_add_epi32(_mm_load_si128(s), widen_low(low));
            const __m128i s1 = _mm_add_epi32(_mm_load_si128(s + 1), widen_high(low));
            const __m128i s2 = _mm_add_epi32(_mm_load_si128(s + 2), widen_low(high));
            const __m128i s3 = _mm_add_epi32(_mm_load_si128(s + 3), widen_high(high));
            // The exact integer sums are kept, not the rounded bytes, so rounding errors do not
            // build up down the column.
            _mm_store_si128(s, s0);
            _mm_store_si128(s + 1, s1);
            _mm_store_si128(s + 2, s2);
            _mm_store_si128(s + 3, s3);
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(o + i), sums_to_16_bytes(s0, s1, s2, s3, vscale));
        }
        // A strip of 40 bytes does 32 in vectors and 8 here, with the same results either way, so
        // the strip width does not show in the image.
        for (; i < count; ++i) {
            sums[i] += a[i] - d[i];
            o[i] = blur_byte(sums[i], scale);
        }
    }
}

} // namespace

// Just the row kernels depend on the pixel size, because horizontal neighbours of a channel lie
// bpp bytes apart. Vertically each byte is its own column, so one kernel serves both sizes.
blur_kernels blur_kernels_sse2(int bpp)
{
    return { bpp == 4 ? &rows_bpp4 : &rows_bpp1, &columns_any };
}

} // namespace detail
} // namespace ov

#endif
