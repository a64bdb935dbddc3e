// The rotation's AVX2 code: eight result pixels at a time, their source pixels fetched with
// gathers. Compiled for AVX2 function by function and only called when the processor and the
// operating system support it.

#include "ov/image/rotate_kernels.h"

#if defined(__x86_64__)

#include <immintrin.h>

#define OV_AVX2 __attribute__((target("avx2")))

namespace ov {
namespace detail {

namespace {

OV_AVX2 inline __m256i clamp(__m256i v, __m256i low, __m256i high)
{
    return _mm256_min_epi32(_mm256_max_epi32(v, low), high);
}

// Gather indices count pixels (scale 4) for four bytes per pixel, bytes (scale 1, the low byte
// of a 32-bit load; image_simple keeps spare bytes behind its last pixel) for one.
template <int N>
OV_AVX2 inline __m256i fetch(const int* base, __m256i stride, __m256i column, __m256i row)
{
    const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(row, stride), column);
    return _mm256_i32gather_epi32(base, index, N == 4 ? 4 : 1);
}

// Channel c of every 32-bit pixel as its own 32-bit lane.
template <int c> OV_AVX2 inline __m256i channel_bits(__m256i q)
{
    if constexpr (c == 0)
        return _mm256_and_si256(q, _mm256_set1_epi32(0xFF));
    else if constexpr (c == 3)
        return _mm256_srli_epi32(q, 24);
    else
        return _mm256_shuffle_epi8(q,
            _mm256_setr_epi32(int(0x80808000u | c), int(0x80808004u | c), int(0x80808008u | c),
                int(0x8080800Cu | c), int(0x80808000u | c), int(0x80808004u | c),
                int(0x80808008u | c), int(0x8080800Cu | c)));
}

template <int c> OV_AVX2 inline __m256 channel(__m256i q)
{
    return _mm256_cvtepi32_ps(channel_bits<c>(q));
}

// The bilinear value of one channel from its four neighbours, in the operations and order of
// the per-pixel code, rounded to the nearest integer (ties to even).
OV_AVX2 inline __m256i bilinear_value(
    __m256 p00, __m256 p10, __m256 p01, __m256 p11, __m256 fx, __m256 fy, __m256 gx, __m256 gy)
{
    const __m256 left = _mm256_add_ps(_mm256_mul_ps(gy, p00), _mm256_mul_ps(fy, p01));
    const __m256 right = _mm256_add_ps(_mm256_mul_ps(gy, p10), _mm256_mul_ps(fy, p11));
    return _mm256_cvtps_epi32(_mm256_add_ps(_mm256_mul_ps(gx, left), _mm256_mul_ps(fx, right)));
}

template <int N> OV_AVX2 inline void store_pixels(unsigned char* out, const __m256i* channel_values)
{
    if constexpr (N == 4) {
        // In each 128-bit half: bytes r0 r2 r1 r3 (four pixels each), interleaved into
        // pixels of r0 r1 r2 r3.
        const __m256i a
            = _mm256_packus_epi16(_mm256_packs_epi32(channel_values[0], channel_values[2]),
                _mm256_packs_epi32(channel_values[1], channel_values[3]));
        const __m256i t = _mm256_unpacklo_epi8(a, _mm256_srli_si256(a, 8));
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(out), _mm256_unpacklo_epi16(t, _mm256_srli_si256(t, 8)));
    } else {
        const __m256i words = _mm256_packs_epi32(channel_values[0], channel_values[0]);
        const __m256i bytes = _mm256_packus_epi16(words, words);
        const std::int32_t low = _mm256_cvtsi256_si32(bytes);
        const std::int32_t high = _mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1));
        std::memcpy(out, &low, 4);
        std::memcpy(out + 4, &high, 4);
    }
}

template <int N>
OV_AVX2 void rotate_row(const pixel_view& source, unsigned char* out, int width, int y, int from,
    int to, const rotation& turn)
{
    const float dy = float(y) - turn.cy;
    const float row_sin = turn.sin * dy;
    const float row_cos = turn.cos * dy;
    const __m256 cx = _mm256_set1_ps(turn.cx);
    const __m256 cy = _mm256_set1_ps(turn.cy);
    const __m256 vsin = _mm256_set1_ps(turn.sin);
    const __m256 vcos = _mm256_set1_ps(turn.cos);
    const __m256 rsin = _mm256_set1_ps(row_sin);
    const __m256 rcos = _mm256_set1_ps(row_cos);
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i last_column = _mm256_set1_epi32(source.width - 1);
    const __m256i last_row = _mm256_set1_epi32(source.height - 1);
    const __m256i byte_mask = _mm256_set1_epi32(0xFF);
    const __m256i ones = _mm256_set1_epi32(1);
    const int stride_units = int(N == 4 ? source.pitch / 4 : source.pitch);
    const __m256i stride = _mm256_set1_epi32(stride_units);
    const int* base = reinterpret_cast<const int*>(source.data);
    // Pairs of horizontal neighbours in one load need two columns; a source of one column or
    // one row takes the four clamped gathers.
    const bool pairs = source.width >= 2 && source.height >= 2;
    const __m256i inner_column = _mm256_set1_epi32(source.width - 2);
    const __m256i inner_row = _mm256_set1_epi32(source.height - 2);
    const int limit = std::min(vector_columns(width, 8), to);
    int x = from;
    for (; x + 8 <= limit; x += 8) {
        __m256 sx;
        __m256 sy;
        if (turn.column_x) {
            sx = _mm256_add_ps(_mm256_loadu_ps(turn.column_x + x), rsin);
            sy = _mm256_add_ps(_mm256_loadu_ps(turn.column_y + x), rcos);
        } else {
            const __m256 dx = _mm256_sub_ps(
                _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x), lanes)), cx);
            sx = _mm256_add_ps(_mm256_add_ps(cx, _mm256_mul_ps(vcos, dx)), rsin);
            sy = _mm256_add_ps(_mm256_sub_ps(cy, _mm256_mul_ps(vsin, dx)), rcos);
        }
        unsigned char* o = out + std::ptrdiff_t(x) * N;
        __m256i channel_values[4];
        if (!turn.bilinear) {
            const __m256i pixels
                = fetch<N>(base, stride, clamp(_mm256_cvtps_epi32(sx), zero, last_column),
                    clamp(_mm256_cvtps_epi32(sy), zero, last_row));
            if constexpr (N == 4) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), pixels);
                continue;
            }
            channel_values[0] = _mm256_and_si256(pixels, byte_mask);
            store_pixels<N>(o, channel_values);
            continue;
        }
        // Floor: exact for every position a source can have (well inside 32 bits), as the
        // truncation the per-pixel code corrects.
        const __m256 tx = _mm256_floor_ps(sx);
        const __m256 ty = _mm256_floor_ps(sy);
        const __m256i x0 = _mm256_cvttps_epi32(tx);
        const __m256i y0 = _mm256_cvttps_epi32(ty);
        const __m256 fx = _mm256_sub_ps(sx, tx);
        const __m256 fy = _mm256_sub_ps(sy, ty);
        const __m256 gx = _mm256_sub_ps(one, fx);
        const __m256 gy = _mm256_sub_ps(one, fy);
        __m256i q00;
        __m256i q10;
        __m256i q01;
        __m256i q11;
        if (pairs) {
            // Each pixel is read with its right neighbour in one load, from column xp =
            // x0 limited to 0 .. width - 2. Where x0 lay outside that range, both neighbours
            // are the same edge pixel: the left one of the pair for x0 < 0, the right one for
            // x0 > width - 2. Groups wholly inside the source, most of a turned picture, need
            // neither the limits nor the choice. (Unsigned: a negative column fails too.)
            const bool inside
                = _mm256_movemask_epi8(_mm256_and_si256(
                      _mm256_cmpeq_epi32(_mm256_max_epu32(x0, inner_column), inner_column),
                      _mm256_cmpeq_epi32(_mm256_max_epu32(y0, inner_row), inner_row)))
                == -1;
            __m256i upper;
            __m256i lower;
            if (inside) {
                upper = _mm256_add_epi32(_mm256_mullo_epi32(y0, stride), x0);
                lower = _mm256_add_epi32(upper, stride);
            } else {
                const __m256i xp = clamp(x0, zero, inner_column);
                upper = _mm256_add_epi32(_mm256_mullo_epi32(clamp(y0, zero, last_row), stride), xp);
                lower = _mm256_add_epi32(
                    _mm256_mullo_epi32(clamp(_mm256_add_epi32(y0, ones), zero, last_row), stride),
                    xp);
            }
            __m256i upper_left;
            __m256i upper_right;
            __m256i lower_left;
            __m256i lower_right;
            if constexpr (N == 4) {
                // One 64-bit load per pixel and row; pixels 0 1 4 5 and 2 3 6 7 side by side,
                // so that the even and odd 32-bit halves shuffle into pixels 0 .. 7 in order.
                // (Gathers fetch the same, but more slowly here.)
                alignas(32) std::int32_t index[16];
                _mm256_store_si256(reinterpret_cast<__m256i*>(index), upper);
                _mm256_store_si256(reinterpret_cast<__m256i*>(index + 8), lower);
                const unsigned char* data = source.data;
                const auto two = [&index, data](int i, int j) OV_AVX2 {
                    const __m128i first = _mm_loadl_epi64(
                        reinterpret_cast<const __m128i*>(data + 4 * std::ptrdiff_t(index[i])));
                    return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(first),
                        reinterpret_cast<const double*>(data + 4 * std::ptrdiff_t(index[j]))));
                };
                const auto four = [&two](int i) OV_AVX2 {
                    return _mm256_castsi256_ps(_mm256_inserti128_si256(
                        _mm256_castsi128_si256(two(i, i + 1)), two(i + 4, i + 5), 1));
                };
                const __m256 a0 = four(0);
                const __m256 a1 = four(2);
                const __m256 b0 = four(8);
                const __m256 b1 = four(10);
                upper_left = _mm256_castps_si256(_mm256_shuffle_ps(a0, a1, 0x88));
                upper_right = _mm256_castps_si256(_mm256_shuffle_ps(a0, a1, 0xDD));
                lower_left = _mm256_castps_si256(_mm256_shuffle_ps(b0, b1, 0x88));
                lower_right = _mm256_castps_si256(_mm256_shuffle_ps(b0, b1, 0xDD));
            } else {
                // Bytes xp and xp + 1 of a row come with one 32-bit load.
                upper_left = _mm256_i32gather_epi32(base, upper, 1);
                upper_right = _mm256_srli_epi32(upper_left, 8);
                lower_left = _mm256_i32gather_epi32(base, lower, 1);
                lower_right = _mm256_srli_epi32(lower_left, 8);
            }
            if (inside) {
                q00 = upper_left;
                q10 = upper_right;
                q01 = lower_left;
                q11 = lower_right;
            } else {
                const __m256i past_right = _mm256_cmpgt_epi32(x0, inner_column);
                const __m256i before_left = _mm256_cmpgt_epi32(zero, x0);
                q00 = _mm256_blendv_epi8(upper_left, upper_right, past_right);
                q10 = _mm256_blendv_epi8(upper_right, upper_left, before_left);
                q01 = _mm256_blendv_epi8(lower_left, lower_right, past_right);
                q11 = _mm256_blendv_epi8(lower_right, lower_left, before_left);
            }
        } else {
            const __m256i xa = clamp(x0, zero, last_column);
            const __m256i xb = clamp(_mm256_add_epi32(x0, ones), zero, last_column);
            const __m256i ya = clamp(y0, zero, last_row);
            const __m256i yb = clamp(_mm256_add_epi32(y0, ones), zero, last_row);
            q00 = fetch<N>(base, stride, xa, ya);
            q10 = fetch<N>(base, stride, xb, ya);
            q01 = fetch<N>(base, stride, xa, yb);
            q11 = fetch<N>(base, stride, xb, yb);
        }
        channel_values[0] = bilinear_value(
            channel<0>(q00), channel<0>(q10), channel<0>(q01), channel<0>(q11), fx, fy, gx, gy);
        if constexpr (N == 4) {
            channel_values[1] = bilinear_value(
                channel<1>(q00), channel<1>(q10), channel<1>(q01), channel<1>(q11), fx, fy, gx, gy);
            channel_values[2] = bilinear_value(
                channel<2>(q00), channel<2>(q10), channel<2>(q01), channel<2>(q11), fx, fy, gx, gy);
            channel_values[3] = bilinear_value(
                channel<3>(q00), channel<3>(q10), channel<3>(q01), channel<3>(q11), fx, fy, gx, gy);
        }
        store_pixels<N>(o, channel_values);
    }
    rotate_pixels<N>(source, out, x, to, y, turn);
}

void rotate_row_3(const pixel_view& source, unsigned char* out, int, int y, int from, int to,
    const rotation& turn)
{
    rotate_pixels<3>(source, out, from, to, y, turn);
}

} // namespace

rotate_row_kernel rotate_kernel_avx2(int bpp)
{
    return bpp == 1 ? &rotate_row<1> : bpp == 4 ? &rotate_row<4> : &rotate_row_3;
}

} // namespace detail
} // namespace ov

#endif
