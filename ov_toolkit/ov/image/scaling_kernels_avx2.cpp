// The scaler's AVX2 code: compiled for AVX2 function by function and only called when the
// processor and the operating system support it. Each vector lane does the float and integer
// steps the scalar code does, in the same order.

#include "ov/image/scaling_kernels.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#define OV_AVX2 __attribute__((target("avx2")))

namespace ov {
namespace detail {

namespace {

inline std::int32_t load_word(const unsigned char* p)
{
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The channels of the pixels at `a` and `b` as floats, a's in the low half.
OV_AVX2 inline __m256 pixel_pair(const unsigned char* a, const unsigned char* b)
{
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(load_word(a)), _mm_cvtsi32_si128(load_word(b)))));
}

// roundf of non-negative sums, then the low 8 bits.
OV_AVX2 inline __m256i rounded_low_bytes(__m256 v)
{
    const __m256i t = _mm256_cvttps_epi32(v);
    const __m256 rest = _mm256_sub_ps(v, _mm256_cvtepi32_ps(t));
    const __m256i up = _mm256_castps_si256(_mm256_cmp_ps(rest, _mm256_set1_ps(0.5f), _CMP_GE_OQ));
    return _mm256_and_si256(_mm256_sub_epi32(t, up), _mm256_set1_epi32(0xFF));
}

inline unsigned char reduced_byte(float sum, float q)
{
    return static_cast<unsigned char>(int(std::roundf(sum * q)) & 0xFF);
}

// Halving: every target sample covers exactly two whole source samples, whose sum times 0.5
// is exact, so rounding it half up is the byte average that rounds up (pavgb).
OV_AVX2 void halve_row(const unsigned char* in, unsigned char* out, int n, int bpp)
{
    int i = 0;
    if (bpp == 4) {
        for (; i + 8 <= n; i += 8) {
            const __m256 a = _mm256_loadu_ps(reinterpret_cast<const float*>(in + 8 * i));
            const __m256 b = _mm256_loadu_ps(reinterpret_cast<const float*>(in + 8 * i + 32));
            // Within each half: pixels 0 2 of a, 0 2 of b (even) and 1 3 of each (odd).
            const __m256i even
                = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
            const __m256i odd
                = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i),
                _mm256_permute4x64_epi64(_mm256_avg_epu8(even, odd), 0xD8));
        }
    } else {
        const __m256i low_bytes = _mm256_set1_epi16(0x00FF);
        for (; i + 32 <= n; i += 32) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i + 32));
            const __m256i even = _mm256_packus_epi16(
                _mm256_and_si256(a, low_bytes), _mm256_and_si256(b, low_bytes));
            const __m256i odd
                = _mm256_packus_epi16(_mm256_srli_epi16(a, 8), _mm256_srli_epi16(b, 8));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                _mm256_permute4x64_epi64(_mm256_avg_epu8(even, odd), 0xD8));
        }
    }
    for (; i < n; ++i)
        for (int c = 0; c < bpp; ++c)
            out[i * bpp + c] = static_cast<unsigned char>(
                (in[2 * i * bpp + c] + in[(2 * i + 1) * bpp + c] + 1) >> 1);
}

OV_AVX2 void average_rows(
    const unsigned char* a, const unsigned char* b, unsigned char* out, int count)
{
    int i = 0;
    for (; i + 32 <= count; i += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
            _mm256_avg_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)),
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i))));
    for (; i < count; ++i)
        out[i] = static_cast<unsigned char>((a[i] + b[i] + 1) >> 1);
}

// Four-byte rows two at a time, one per 128-bit half: both follow the same steps.
OV_AVX2 void reduce_rows_avx2(const pixel_view& source, const pixel_view& target, int y1, int y2)
{
    if (source.width == 2 * target.width) {
        for (int y = y1; y <= y2; ++y)
            halve_row(source.row(y), target.row(y), target.width, source.bpp);
        return;
    }
    if (source.bpp != 4) {
        scaling_kernels_scalar().reduce_rows(source, target, y1, y2);
        return;
    }
    const int S = source.width;
    const int N = target.width;
    const __m256 vq = _mm256_set1_ps(float(N) / float(S));
    int y = y1;
    for (; y + 1 <= y2; y += 2) {
        const unsigned char* a = source.row(y);
        const unsigned char* b = source.row(y + 1);
        unsigned char* oa = target.row(y);
        unsigned char* ob = target.row(y + 1);
        __m256 sum = _mm256_setzero_ps();
        int k = 0;
        std::int64_t e = S;
        for (int j = 0; j < N; ++j) {
            for (; e >= N; e -= N, ++k) {
                const std::ptrdiff_t at = 4 * std::ptrdiff_t(std::min(k, S - 1));
                sum = _mm256_add_ps(sum, pixel_pair(a + at, b + at));
            }
            if (e > 0) {
                const std::ptrdiff_t at = 4 * std::ptrdiff_t(std::min(k, S - 1));
                sum = _mm256_add_ps(sum,
                    _mm256_mul_ps(pixel_pair(a + at, b + at), _mm256_set1_ps(float(e) / float(N))));
                e -= N;
            }
            const __m256i v = rounded_low_bytes(_mm256_mul_ps(sum, vq));
            const __m256i words = _mm256_packs_epi32(v, v);
            const __m256i bytes = _mm256_packus_epi16(words, words);
            const std::int32_t low = _mm256_cvtsi256_si32(bytes);
            const std::int32_t high = _mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1));
            std::memcpy(oa + 4 * std::ptrdiff_t(j), &low, 4);
            std::memcpy(ob + 4 * std::ptrdiff_t(j), &high, 4);
            if (e != 0) {
                const std::ptrdiff_t at = 4 * std::ptrdiff_t(std::min(k, S - 1));
                sum = _mm256_mul_ps(
                    pixel_pair(a + at, b + at), _mm256_set1_ps(float(-e) / float(N)));
                ++k;
            } else {
                sum = _mm256_setzero_ps();
            }
            e += S;
        }
    }
    if (y <= y2)
        scaling_kernels_sse2().reduce_rows(source, target, y, y2);
}

// sums[0 .. count) += row (times share when `scaled`), 32 bytes at a time.
template <bool scaled, bool assign>
OV_AVX2 void accumulate(float* sums, const unsigned char* row, int count, float share)
{
    const __m256 vshare = _mm256_set1_ps(share);
    int i = 0;
    for (; i + 32 <= count; i += 32) {
        for (int p = 0; p < 4; ++p) {
            __m256 v = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + i + 8 * p))));
            if (scaled)
                v = _mm256_mul_ps(v, vshare);
            float* s = sums + i + 8 * p;
            _mm256_storeu_ps(s, assign ? v : _mm256_add_ps(_mm256_loadu_ps(s), v));
        }
    }
    for (; i < count; ++i) {
        float v = float(row[i]);
        if (scaled)
            v = v * share;
        sums[i] = assign ? v : sums[i] + v;
    }
}

OV_AVX2 void reduce_columns_avx2(const pixel_view& source, const pixel_view& target, int x1, int x2)
{
    const int S = source.height;
    const int N = target.height;
    const std::ptrdiff_t first = std::ptrdiff_t(x1) * source.bpp;
    const int count = (x2 - x1 + 1) * source.bpp;
    if (S == 2 * N) {
        for (int j = 0; j < N; ++j)
            average_rows(source.row(2 * j) + first, source.row(2 * j + 1) + first,
                target.row(j) + first, count);
        return;
    }
    const float q = float(N) / float(S);
    const __m256 vq = _mm256_set1_ps(q);
    std::vector<float> buffer(static_cast<std::size_t>(count), 0.0f);
    float* sums = buffer.data();
    int k = 0;
    std::int64_t e = S;
    const auto row = [&source, first, S](int i) { return source.row(std::min(i, S - 1)) + first; };
    for (int j = 0; j < N; ++j) {
        for (; e >= N; e -= N)
            accumulate<false, false>(sums, row(k++), count, 0.0f);
        if (e > 0) {
            accumulate<true, false>(sums, row(k), count, float(e) / float(N));
            e -= N;
        }
        unsigned char* o = target.row(j) + first;
        int i = 0;
        for (; i + 32 <= count; i += 32) {
            const __m256i a = rounded_low_bytes(_mm256_mul_ps(_mm256_loadu_ps(sums + i), vq));
            const __m256i b = rounded_low_bytes(_mm256_mul_ps(_mm256_loadu_ps(sums + i + 8), vq));
            const __m256i c = rounded_low_bytes(_mm256_mul_ps(_mm256_loadu_ps(sums + i + 16), vq));
            const __m256i d = rounded_low_bytes(_mm256_mul_ps(_mm256_loadu_ps(sums + i + 24), vq));
            const __m256i bytes
                = _mm256_packus_epi16(_mm256_packs_epi32(a, b), _mm256_packs_epi32(c, d));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + i),
                _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
        }
        for (; i < count; ++i)
            o[i] = reduced_byte(sums[i], q);
        if (e != 0) {
            accumulate<true, true>(sums, row(k++), count, float(-e) / float(N));
        } else {
            std::fill(buffer.begin(), buffer.end(), 0.0f);
        }
        e += S;
    }
}

// ((256 - w) * a + w * b) >> 8 for every byte of two rows.
OV_AVX2 void mix_rows(
    const unsigned char* a, const unsigned char* b, unsigned char* out, int count, unsigned weight)
{
    const __m256i wa = _mm256_set1_epi16(short(256 - weight));
    const __m256i wb = _mm256_set1_epi16(short(weight));
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i va
            = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)));
        const __m256i vb
            = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
        const __m256i mix = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(va, wa), _mm256_mullo_epi16(vb, wb)), 8);
        const __m256i packed = _mm256_packus_epi16(mix, mix);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
            _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08)));
    }
    for (; i < count; ++i)
        out[i] = static_cast<unsigned char>(((256 - weight) * a[i] + weight * b[i]) >> 8);
}

OV_AVX2 void enlarge_rows_avx2(const pixel_view& source, const pixel_view& target,
    const enlargement_plan& plan, int y1, int y2)
{
    const int bpp = source.bpp;
    const int row_bytes = source.width * bpp;
    std::vector<unsigned char> mixed(static_cast<std::size_t>(row_bytes) + 4);
    for (int y = y1; y <= y2; ++y) {
        const enlargement_step& r = plan.rows[std::size_t(y)];
        const unsigned char* v = source.row(r.index);
        if (r.weight != 0) {
            mix_rows(v, source.row(r.next), mixed.data(), row_bytes, r.weight);
            v = mixed.data();
        }
        unsigned char* o = target.row(y);
        int x = 0;
        if (bpp == 4) {
            // Eight target pixels per step, their source pixels gathered.
            const int* base = reinterpret_cast<const int*>(v);
            for (; x + 8 <= target.width; x += 8) {
                const __m256i left = _mm256_i32gather_epi32(base,
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plan.left.data() + x)), 4);
                const __m256i right = _mm256_i32gather_epi32(base,
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plan.right.data() + x)), 4);
                const std::uint16_t* wl = plan.left_weights.data() + 4 * x;
                const std::uint16_t* wr = plan.right_weights.data() + 4 * x;
                const auto half = [&](int h) OV_AVX2 {
                    const __m256i l = _mm256_cvtepu8_epi16(
                        h ? _mm256_extracti128_si256(left, 1) : _mm256_castsi256_si128(left));
                    const __m256i rr = _mm256_cvtepu8_epi16(
                        h ? _mm256_extracti128_si256(right, 1) : _mm256_castsi256_si128(right));
                    const __m256i a
                        = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(wl + 16 * h));
                    const __m256i b
                        = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(wr + 16 * h));
                    return _mm256_srli_epi16(
                        _mm256_add_epi16(_mm256_mullo_epi16(l, a), _mm256_mullo_epi16(rr, b)), 8);
                };
                const __m256i packed = _mm256_packus_epi16(half(0), half(1));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 4 * std::ptrdiff_t(x)),
                    _mm256_permute4x64_epi64(packed, 0xD8));
            }
        }
        for (; x < target.width; ++x) {
            const enlargement_step& c = plan.columns[std::size_t(x)];
            const unsigned wa = 256u - c.weight;
            const unsigned wb = c.weight;
            const unsigned char* left = v + std::ptrdiff_t(c.index) * bpp;
            const unsigned char* right = v + std::ptrdiff_t(c.next) * bpp;
            for (int ch = 0; ch < bpp; ++ch)
                o[std::ptrdiff_t(x) * bpp + ch]
                    = static_cast<unsigned char>((wa * left[ch] + wb * right[ch]) >> 8);
        }
    }
}

// Both halvings at once: two source rows halved into rows kept in the cache, then averaged.
OV_AVX2 void halve_rows_avx2(const pixel_view& source, const pixel_view& target, int y1, int y2)
{
    const std::size_t bytes = std::size_t(target.width) * std::size_t(target.bpp);
    std::vector<unsigned char> upper(bytes);
    std::vector<unsigned char> lower(bytes);
    for (int y = y1; y <= y2; ++y) {
        halve_row(source.row(2 * y), upper.data(), target.width, source.bpp);
        halve_row(source.row(2 * y + 1), lower.data(), target.width, source.bpp);
        average_rows(upper.data(), lower.data(), target.row(y), int(bytes));
    }
}

} // namespace

scaling_kernels scaling_kernels_avx2()
{
    return { &reduce_rows_avx2, &reduce_columns_avx2, &enlarge_rows_avx2, &halve_rows_avx2 };
}

} // namespace detail
} // namespace ov

#endif
