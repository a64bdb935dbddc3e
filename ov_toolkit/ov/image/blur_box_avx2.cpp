// The blur's AVX2 kernels: compiled for AVX2 function by function (target attributes), and only
// called when the processor and the operating system support it.

#include "ov/image/blur_box_kernels.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstring>
#include <vector>

#define OV_AVX2 __attribute__((target("avx2")))

namespace ov {
namespace detail {

namespace {

// 32 window sums (four vectors, in order) as 32 bytes.
OV_AVX2 inline __m256i sums_to_32_bytes(
    __m256i s0, __m256i s1, __m256i s2, __m256i s3, __m256 scale)
{
    const __m256i c0 = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(s0), scale));
    const __m256i c1 = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(s1), scale));
    const __m256i c2 = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(s2), scale));
    const __m256i c3 = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(s3), scale));
    // Packing works within each 128-bit half: the dwords come out as c0 c1 c2 c3 of the low
    // halves, then of the high halves.
    const __m256i bytes
        = _mm256_packus_epi16(_mm256_packs_epi32(c0, c1), _mm256_packs_epi32(c2, c3));
    return _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// Running totals of the eight 16-bit lanes in each 128-bit half.
OV_AVX2 inline __m256i prefix_sum_16_halves(__m256i v)
{
    v = _mm256_add_epi16(v, _mm256_slli_si256(v, 2));
    v = _mm256_add_epi16(v, _mm256_slli_si256(v, 4));
    return _mm256_add_epi16(v, _mm256_slli_si256(v, 8));
}

OV_AVX2 inline __m256i last_lane(__m256i v)
{
    return _mm256_permutevar8x32_epi32(v, _mm256_set1_epi32(7));
}

// One-byte rows: where the window lies wholly inside the row, 32 positions at a time.
OV_AVX2 void rows_bpp1(
    const pixel_view& img, const pixel_view&, int y1, int y2, int radius, float scale)
{
    const int w = img.width;
    std::vector<unsigned char> line(std::size_t(w) * 1);
    const __m256 vscale = _mm256_set1_ps(scale);
    for (int y = y1; y <= y2; ++y) {
        std::memcpy(line.data(), img.row(y), line.size());
        const unsigned char* p = line.data();
        unsigned char* o = img.row(y);
        std::int32_t sum = blur_initial_sum(p, 1, w, radius);
        const int head = std::min(radius + 1, w);
        blur_row_bytes_clamped(p, o, w, radius, scale, 0, head, sum);
        int x = head;
        __m256i carry = _mm256_set1_epi32(sum);
        for (; x + 32 <= w - radius; x += 32) {
            const unsigned char* e = p + x + radius;
            const unsigned char* l = p + x - radius - 1;
            const __m256i low = prefix_sum_16_halves(_mm256_sub_epi16(
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(e))),
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(l)))));
            const __m256i high = prefix_sum_16_halves(_mm256_sub_epi16(
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(e + 16))),
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(l + 16)))));
            __m256i s0 = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(low));
            __m256i s1 = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(low, 1));
            __m256i s2 = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(high));
            __m256i s3 = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(high, 1));
            // Totals within the group first, so that only one addition carries over from one
            // group to the next.
            s1 = _mm256_add_epi32(s1, last_lane(s0));
            s2 = _mm256_add_epi32(s2, last_lane(s1));
            s3 = _mm256_add_epi32(s3, last_lane(s2));
            const __m256i group = last_lane(s3);
            s0 = _mm256_add_epi32(s0, carry);
            s1 = _mm256_add_epi32(s1, carry);
            s2 = _mm256_add_epi32(s2, carry);
            s3 = _mm256_add_epi32(s3, carry);
            carry = _mm256_add_epi32(carry, group);
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(o + x), sums_to_32_bytes(s0, s1, s2, s3, vscale));
        }
        sum = _mm256_cvtsi256_si32(carry);
        blur_row_bytes_clamped(p, o, w, radius, scale, x, w, sum);
    }
}

OV_AVX2 inline __m128i load_pixel(const unsigned char* p)
{
    std::int32_t word;
    std::memcpy(&word, p, 4);
    return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(word));
}

// Positions from .. to - 1 of a four-byte row, each window clamped at the edges, one pixel
// (four channels) at a time; `sum` is the window of from - 1 and becomes that of to - 1.
OV_AVX2 inline void rows_bpp4_clamped(const unsigned char* p, unsigned char* o, int w, int radius,
    __m128 scale, int from, int to, __m128i& sum)
{
    for (int x = from; x < to; ++x) {
        const std::ptrdiff_t e = 4 * std::ptrdiff_t(std::min(x + radius, w - 1));
        const std::ptrdiff_t l = 4 * std::ptrdiff_t(std::max(x - radius - 1, 0));
        sum = _mm_add_epi32(sum, _mm_sub_epi32(load_pixel(p + e), load_pixel(p + l)));
        const __m128i v = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(sum), scale));
        const __m128i words = _mm_packs_epi32(v, v);
        _mm_stream_si32(reinterpret_cast<int*>(o + 4 * std::ptrdiff_t(x)),
            _mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    }
}

// Window sums times the reciprocal, rounded.
OV_AVX2 inline __m256i scaled(__m256i sums, __m256 scale)
{
    return _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(sums), scale));
}

// The high 128-bit half in both halves.
OV_AVX2 inline __m256i high_half(__m256i v)
{
    return _mm256_permute2x128_si256(v, v, 0x11);
}

// Four-byte rows. Where the window lies wholly inside the row, eight pixels at a time: the
// differences of the pixels entering and leaving the window, summed up along the row.
OV_AVX2 void rows_bpp4(
    const pixel_view& img, const pixel_view&, int y1, int y2, int radius, float scale)
{
    const int w = img.width;
    std::vector<unsigned char> line(std::size_t(w) * 4);
    const __m256 vscale = _mm256_set1_ps(scale);
    const __m128 scale4 = _mm_set1_ps(scale);
    for (int y = y1; y <= y2; ++y) {
        std::memcpy(line.data(), img.row(y), line.size());
        const unsigned char* p = line.data();
        unsigned char* o = img.row(y);
        __m128i sum = _mm_setr_epi32(blur_initial_sum(p, 4, w, radius),
            blur_initial_sum(p + 1, 4, w, radius), blur_initial_sum(p + 2, 4, w, radius),
            blur_initial_sum(p + 3, 4, w, radius));
        const int head = std::min(radius + 1, w);
        rows_bpp4_clamped(p, o, w, radius, scale4, 0, head, sum);
        int x = head;
        // Both halves hold the sum of the pixel before the group.
        __m256i carry = _mm256_broadcastsi128_si256(sum);
        for (; x + 8 <= w - radius; x += 8) {
            const unsigned char* e = p + 4 * std::ptrdiff_t(x + radius);
            const unsigned char* l = p + 4 * std::ptrdiff_t(x - radius - 1);
            // Differences of two pixels per 128-bit half, the second plus the first.
            __m256i a = _mm256_sub_epi16(
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(e))),
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(l))));
            __m256i b = _mm256_sub_epi16(
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(e + 16))),
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(l + 16))));
            a = _mm256_add_epi16(a, _mm256_slli_si256(a, 8));
            b = _mm256_add_epi16(b, _mm256_slli_si256(b, 8));
            // Totals within the group first, so that only one addition carries over from one
            // group to the next.
            const __m256i t0 = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(a));
            const __m256i t1 = _mm256_add_epi32(
                _mm256_cvtepi16_epi32(_mm256_extracti128_si256(a, 1)), high_half(t0));
            const __m256i t2
                = _mm256_add_epi32(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(b)), high_half(t1));
            const __m256i t3 = _mm256_add_epi32(
                _mm256_cvtepi16_epi32(_mm256_extracti128_si256(b, 1)), high_half(t2));
            const __m256i s0 = _mm256_add_epi32(carry, t0);
            const __m256i s1 = _mm256_add_epi32(carry, t1);
            const __m256i s2 = _mm256_add_epi32(carry, t2);
            const __m256i s3 = _mm256_add_epi32(carry, t3);
            carry = _mm256_add_epi32(carry, high_half(t3));
            // Pixels 0 2 4 6 in the low half, 1 3 5 7 in the high one, back into order.
            const __m256i packed
                = _mm256_packus_epi16(_mm256_packs_epi32(scaled(s0, vscale), scaled(s1, vscale)),
                    _mm256_packs_epi32(scaled(s2, vscale), scaled(s3, vscale)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 4 * std::ptrdiff_t(x)),
                _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
        }
        sum = _mm256_castsi256_si128(carry);
        rows_bpp4_clamped(p, o, w, radius, scale4, x, w, sum);
    }
}

// Columns, row by row across the strip: 32 bytes at a time, the rest one by one.
OV_AVX2 void columns_any(
    const pixel_view& img, const pixel_view& saved, int x1, int x2, int radius, float scale)
{
    const std::ptrdiff_t first = std::ptrdiff_t(x1) * img.bpp;
    const int count = (x2 - x1 + 1) * img.bpp;
    blur_column_rows rows(img, saved, first, count, radius);
    std::vector<std::int32_t> buffer(std::size_t(count) + 8);
    std::int32_t* sums = buffer.data();
    while (reinterpret_cast<std::uintptr_t>(sums) & 31)
        ++sums;
    blur_initial_column_sums(rows, img.height, count, radius, sums);
    const __m256 vscale = _mm256_set1_ps(scale);
    for (int y = 0; y < img.height; ++y) {
        const unsigned char* a = rows.entering(y);
        const unsigned char* d = rows.leaving(y);
        unsigned char* o = img.row(y) + first;
        int i = 0;
        for (; i + 32 <= count; i += 32) {
            const __m256i low = _mm256_sub_epi16(
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i))),
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i))));
            const __m256i high = _mm256_sub_epi16(
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i + 16))),
                _mm256_cvtepu8_epi16(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i + 16))));
            __m256i* s = reinterpret_cast<__m256i*>(sums + i);
            const __m256i s0 = _mm256_add_epi32(
                _mm256_load_si256(s), _mm256_cvtepi16_epi32(_mm256_castsi256_si128(low)));
            const __m256i s1 = _mm256_add_epi32(
                _mm256_load_si256(s + 1), _mm256_cvtepi16_epi32(_mm256_extracti128_si256(low, 1)));
            const __m256i s2 = _mm256_add_epi32(
                _mm256_load_si256(s + 2), _mm256_cvtepi16_epi32(_mm256_castsi256_si128(high)));
            const __m256i s3 = _mm256_add_epi32(
                _mm256_load_si256(s + 3), _mm256_cvtepi16_epi32(_mm256_extracti128_si256(high, 1)));
            _mm256_store_si256(s, s0);
            _mm256_store_si256(s + 1, s1);
            _mm256_store_si256(s + 2, s2);
            _mm256_store_si256(s + 3, s3);
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(o + i), sums_to_32_bytes(s0, s1, s2, s3, vscale));
        }
        for (; i < count; ++i) {
            sums[i] += a[i] - d[i];
            o[i] = blur_byte(sums[i], scale);
        }
    }
}

} // namespace

blur_kernels blur_kernels_avx2(int bpp)
{
    return { bpp == 4 ? &rows_bpp4 : &rows_bpp1, &columns_any };
}

} // namespace detail
} // namespace ov

#endif
