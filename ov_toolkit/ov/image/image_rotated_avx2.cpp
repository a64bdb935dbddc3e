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

OV_AVX2 inline __m256 channel_value(__m256i q, int c, __m256i byte_mask)
{
    return _mm256_cvtepi32_ps(
        _mm256_and_si256(_mm256_srl_epi32(q, _mm_cvtsi32_si128(8 * c)), byte_mask));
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
    const __m256i stride = _mm256_set1_epi32(int(N == 4 ? source.pitch / 4 : source.pitch));
    const int* base = reinterpret_cast<const int*>(source.data);
    const int limit = std::min(vector_columns(width, 8), to);
    int x = from;
    for (; x + 8 <= limit; x += 8) {
        const __m256 dx
            = _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x), lanes)), cx);
        const __m256 sx = _mm256_add_ps(_mm256_add_ps(cx, _mm256_mul_ps(vcos, dx)), rsin);
        const __m256 sy = _mm256_add_ps(_mm256_sub_ps(cy, _mm256_mul_ps(vsin, dx)), rcos);
        __m256i channel[4];
        if (!turn.bilinear) {
            const __m256i pixels
                = fetch<N>(base, stride, clamp(_mm256_cvtps_epi32(sx), zero, last_column),
                    clamp(_mm256_cvtps_epi32(sy), zero, last_row));
            if constexpr (N == 4) {
                _mm256_storeu_si256(
                    reinterpret_cast<__m256i*>(out + std::ptrdiff_t(x) * 4), pixels);
                continue;
            }
            channel[0] = _mm256_and_si256(pixels, byte_mask);
        } else {
            __m256 tx = _mm256_cvtepi32_ps(_mm256_cvttps_epi32(sx));
            tx = _mm256_sub_ps(tx, _mm256_and_ps(_mm256_cmp_ps(tx, sx, _CMP_GT_OQ), one));
            __m256 ty = _mm256_cvtepi32_ps(_mm256_cvttps_epi32(sy));
            ty = _mm256_sub_ps(ty, _mm256_and_ps(_mm256_cmp_ps(ty, sy, _CMP_GT_OQ), one));
            const __m256i x0 = _mm256_cvttps_epi32(tx);
            const __m256i y0 = _mm256_cvttps_epi32(ty);
            const __m256 fx = _mm256_sub_ps(sx, tx);
            const __m256 fy = _mm256_sub_ps(sy, ty);
            const __m256 gx = _mm256_sub_ps(one, fx);
            const __m256 gy = _mm256_sub_ps(one, fy);
            const __m256i xa = clamp(x0, zero, last_column);
            const __m256i xb = clamp(_mm256_add_epi32(x0, ones), zero, last_column);
            const __m256i ya = clamp(y0, zero, last_row);
            const __m256i yb = clamp(_mm256_add_epi32(y0, ones), zero, last_row);
            const __m256i q00 = fetch<N>(base, stride, xa, ya);
            const __m256i q10 = fetch<N>(base, stride, xb, ya);
            const __m256i q01 = fetch<N>(base, stride, xa, yb);
            const __m256i q11 = fetch<N>(base, stride, xb, yb);
            for (int c = 0; c < N; ++c) {
                const __m256 left
                    = _mm256_add_ps(_mm256_mul_ps(gy, channel_value(q00, c, byte_mask)),
                        _mm256_mul_ps(fy, channel_value(q01, c, byte_mask)));
                const __m256 right
                    = _mm256_add_ps(_mm256_mul_ps(gy, channel_value(q10, c, byte_mask)),
                        _mm256_mul_ps(fy, channel_value(q11, c, byte_mask)));
                channel[c] = _mm256_cvtps_epi32(
                    _mm256_add_ps(_mm256_mul_ps(gx, left), _mm256_mul_ps(fx, right)));
            }
        }
        if constexpr (N == 4) {
            // In each 128-bit half: bytes r0 r2 r1 r3 (four pixels each), interleaved into
            // pixels of r0 r1 r2 r3.
            const __m256i a = _mm256_packus_epi16(_mm256_packs_epi32(channel[0], channel[2]),
                _mm256_packs_epi32(channel[1], channel[3]));
            const __m256i t = _mm256_unpacklo_epi8(a, _mm256_srli_si256(a, 8));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + std::ptrdiff_t(x) * 4),
                _mm256_unpacklo_epi16(t, _mm256_srli_si256(t, 8)));
        } else {
            const __m256i words = _mm256_packs_epi32(channel[0], channel[0]);
            const __m256i bytes = _mm256_packus_epi16(words, words);
            const std::int32_t low = _mm256_cvtsi256_si32(bytes);
            const std::int32_t high = _mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1));
            std::memcpy(out + x, &low, 4);
            std::memcpy(out + x + 4, &high, 4);
        }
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
