// The rotation's four-pixel SSE2 code: positions and samples four result pixels at a time;
// SSE2 has no gathers, so the source pixels are fetched one by one.

#include "ov/image/rotate_kernels.h"

#if defined(__x86_64__)

#include <emmintrin.h>

namespace ov {
namespace detail {

namespace {

// Reads exactly n bytes, so a one-byte pixel at the end of a row touches nothing behind it. The
// bytes not filled stay zero.
inline std::uint32_t load_word(const unsigned char* p, int n)
{
    std::uint32_t v = 0;
    std::memcpy(&v, p, std::size_t(n));
    return v;
}

// Computes source positions for four result pixels together, samples them, and leaves the columns
// that do not fill a group to rotate_pixels. From column 0 with a limit of 10, groups start at 0
// and 4, and the per-pixel code goes on from 8.
template <int N>
void rotate_row(const pixel_view& source, unsigned char* out, int width, int y, int from, int to,
    const rotation& turn)
{
    const float dy = float(y) - turn.cy;
    const float row_sin = turn.sin * dy;
    const float row_cos = turn.cos * dy;
    const __m128 cx = _mm_set1_ps(turn.cx);
    const __m128 cy = _mm_set1_ps(turn.cy);
    const __m128 vsin = _mm_set1_ps(turn.sin);
    const __m128 vcos = _mm_set1_ps(turn.cos);
    const __m128 rsin = _mm_set1_ps(row_sin);
    const __m128 rcos = _mm_set1_ps(row_cos);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i byte_mask = _mm_set1_epi32(0xFF);
    const int limit = std::min(vector_columns(width, 4), to);
    // The aligned loads and stores below fault on addresses that are not multiples of 16.
    alignas(16) std::int32_t ix[4];
    alignas(16) std::int32_t iy[4];
    alignas(16) std::uint32_t p00[4];
    alignas(16) std::uint32_t p10[4];
    alignas(16) std::uint32_t p01[4];
    alignas(16) std::uint32_t p11[4];
    int x = from;
    for (; x + 4 <= limit; x += 4) {
        const __m128 dx = _mm_sub_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(x), lanes)), cx);
        // Keep this order of additions: the AVX2 code without column tables uses the same one, and
        // float sums rounded in another order can pick a different pixel.
        const __m128 sx = _mm_add_ps(_mm_add_ps(cx, _mm_mul_ps(vcos, dx)), rsin);
        const __m128 sy = _mm_add_ps(_mm_sub_ps(cy, _mm_mul_ps(vsin, dx)), rcos);
        if (!turn.bilinear) {
            // Rounds to the nearest integer, ties to even: 2.5 gives column 2 and 3.5 gives column
            // 4.
            _mm_store_si128(reinterpret_cast<__m128i*>(ix), _mm_cvtps_epi32(sx));
            _mm_store_si128(reinterpret_cast<__m128i*>(iy), _mm_cvtps_epi32(sy));
            for (int k = 0; k < 4; ++k)
                std::memcpy(out + std::ptrdiff_t(x + k) * N,
                    source.at(clamp_index(ix[k], source.width), clamp_index(iy[k], source.height)),
                    N);
            continue;
        }
        __m128 tx = _mm_cvtepi32_ps(_mm_cvttps_epi32(sx));
        // SSE2 has no floor instruction. Truncation moves negative values up, so one is taken off
        // where the result exceeds the input: -1.25 truncates to -1, becomes -2, and leaves a
        // fraction of 0.75.
        tx = _mm_sub_ps(tx, _mm_and_ps(_mm_cmpgt_ps(tx, sx), one));
        __m128 ty = _mm_cvtepi32_ps(_mm_cvttps_epi32(sy));
        ty = _mm_sub_ps(ty, _mm_and_ps(_mm_cmpgt_ps(ty, sy), one));
        _mm_store_si128(reinterpret_cast<__m128i*>(ix), _mm_cvttps_epi32(tx));
        _mm_store_si128(reinterpret_cast<__m128i*>(iy), _mm_cvttps_epi32(ty));
        const __m128 fx = _mm_sub_ps(sx, tx);
        const __m128 fy = _mm_sub_ps(sy, ty);
        const __m128 gx = _mm_sub_ps(one, fx);
        const __m128 gy = _mm_sub_ps(one, fy);
        for (int k = 0; k < 4; ++k) {
            // The limits apply to the indices only; the fractions stay as they are. Beyond an edge
            // both neighbours become the same pixel, and as the weights add up to one, the edge
            // colour comes out. With width 5 and column 4, xa and xb are both 4.
            const int xa = clamp_index(ix[k], source.width);
            const int xb = clamp_index(ix[k] + 1, source.width);
            const int ya = clamp_index(iy[k], source.height);
            const int yb = clamp_index(iy[k] + 1, source.height);
            p00[k] = load_word(source.at(xa, ya), N);
            p10[k] = load_word(source.at(xb, ya), N);
            p01[k] = load_word(source.at(xa, yb), N);
            p11[k] = load_word(source.at(xb, yb), N);
        }
        const __m128i q00 = _mm_load_si128(reinterpret_cast<const __m128i*>(p00));
        const __m128i q10 = _mm_load_si128(reinterpret_cast<const __m128i*>(p10));
        const __m128i q01 = _mm_load_si128(reinterpret_cast<const __m128i*>(p01));
        const __m128i q11 = _mm_load_si128(reinterpret_cast<const __m128i*>(p11));
        __m128i channel[4];
        for (int c = 0; c < N; ++c) {
            const auto value = [c, byte_mask](__m128i q) {
                return _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(q, 8 * c), byte_mask));
            };
            // Blends down the rows first, then across. With fy = 0.25, 10 above 20 gives 12.5 and
            // 30 above 40 gives 32.5; with fx = 0.5 the sum is 22.5, rounded to the even 22.
            const __m128 left = _mm_add_ps(_mm_mul_ps(gy, value(q00)), _mm_mul_ps(fy, value(q01)));
            const __m128 right = _mm_add_ps(_mm_mul_ps(gy, value(q10)), _mm_mul_ps(fy, value(q11)));
            channel[c] = _mm_cvtps_epi32(_mm_add_ps(_mm_mul_ps(gx, left), _mm_mul_ps(fx, right)));
        }
        if constexpr (N == 4) {
            // Bytes r0 r2 r1 r3 (four pixels each), interleaved into pixels of r0 r1 r2 r3.
            const __m128i a = _mm_packus_epi16(
                _mm_packs_epi32(channel[0], channel[2]), _mm_packs_epi32(channel[1], channel[3]));
            // Pairs r0 with r1 in the low half and r2 with r3 in the high half; the next
            // interleave joins the pairs into whole pixels.
            const __m128i t = _mm_unpacklo_epi8(a, _mm_srli_si128(a, 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + std::ptrdiff_t(x) * 4),
                _mm_unpacklo_epi16(t, _mm_srli_si128(t, 8)));
        } else {
            // Packing the register with itself only fills the unused half; the four results are
            // the lowest four bytes.
            const __m128i words = _mm_packs_epi32(channel[0], channel[0]);
            const std::int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
            std::memcpy(out + x, &bytes, 4);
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

// Any depth other than 1 or 4 gets the three-byte code, so callers must pass 1, 3 or 4.
rotate_row_kernel rotate_kernel_sse2(int bpp)
{
    return bpp == 1 ? &rotate_row<1> : bpp == 4 ? &rotate_row<4> : &rotate_row_3;
}

} // namespace detail
} // namespace ov

#endif
