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

// ((256 - w) * a + w * b) >> 8 of bytes a and b, for every 16-bit lane, computed as
// a + floor(w * (b - a) / 256): the same integer, since 256 * a divides evenly. The high half of
// the product (2 * (b - a)) * (128 * w) is that floor, and both factors fit in 16 signed bits.
OV_AVX2 inline __m256i blend_words(__m256i a, __m256i b, __m256i weight_x128)
{
    return _mm256_add_epi16(
        a, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(b, a), 1), weight_x128));
}

// The blend of 32 bytes of a and b, each byte with its own weight (the weights of the low and
// high unpacked halves, times 128).
OV_AVX2 inline __m256i blend_bytes(__m256i a, __m256i b, __m256i low_weights, __m256i high_weights)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low
        = blend_words(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), low_weights);
    const __m256i high
        = blend_words(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), high_weights);
    // Unpacking and packing within each 128-bit half put every byte back in its place.
    return _mm256_packus_epi16(low, high);
}

// ((256 - w) * a + w * b) >> 8 for every byte of two rows.
OV_AVX2 void mix_rows(
    const unsigned char* a, const unsigned char* b, unsigned char* out, int count, unsigned weight)
{
    const __m256i w = _mm256_set1_epi16(short(weight * 128));
    int i = 0;
    for (; i + 32 <= count; i += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
            blend_bytes(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)),
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i)), w, w));
    for (; i < count; ++i)
        out[i] = static_cast<unsigned char>(((256 - weight) * a[i] + weight * b[i]) >> 8);
}

// The horizontal pass works on groups of target pixels: 8 of four bytes (one vector) or 32 of
// one byte. Where the left source pixels of a group lie within one window of a vector's width
// in the source row, and its right ones within another, both are fetched with one load each
// and put in place with one shuffle, instead of a gather per pixel. Groups that do not fit (a
// shrinking axis, the last columns of the source) are done pixel by pixel.
constexpr int group_pixels(int bpp)
{
    return bpp == 4 ? 8 : 32;
}
constexpr int windows_per_group(int bpp)
{
    return bpp == 4 ? 2 : 4;
}

void prepare_enlargement_avx2(enlargement_plan& plan, int source_width, int bpp)
{
    if (bpp != 4 && bpp != 1)
        return;
    const int target_width = int(plan.columns.size());
    const int group = group_pixels(bpp);
    const int groups = target_width / group;
    const int windows = windows_per_group(bpp);
    // Pixels one window holds; a 32-pixel group of one byte takes two windows of 16 per side,
    // one per 128-bit half, since byte shuffles stay within a half.
    const int span = bpp == 4 ? 8 : 16;
    plan.windows.assign(std::size_t(groups) * windows, -1);
    plan.selectors.assign(std::size_t(groups) * group * 2, 0);
    plan.group_weights.assign(std::size_t(groups) * 32, 0);
    for (int g = 0; g < groups; ++g) {
        const int x0 = g * group;
        bool fits = true;
        std::int32_t* w = plan.windows.data() + std::size_t(g) * windows;
        for (int part = 0; part < group / span; ++part) {
            const int first = x0 + part * span;
            const int last = first + span - 1;
            const std::int32_t left = plan.left[std::size_t(first)];
            const std::int32_t right = plan.right[std::size_t(first)];
            fits = fits && plan.left[std::size_t(last)] - left < span
                && plan.right[std::size_t(last)] - right < span && left + span <= source_width
                && right + span <= source_width;
            w[part] = left;
            w[group / span + part] = right;
        }
        // Weights in the order the bytes unpack: the low vector takes bytes 0-7 of each
        // 128-bit half, the high one bytes 8-15.
        std::int16_t* weights = plan.group_weights.data() + std::size_t(g) * 32;
        for (int half = 0; half < 2; ++half)
            for (int lane = 0; lane < 2; ++lane)
                for (int i = 0; i < 8; ++i) {
                    const int pixel = x0 + (lane * 16 + half * 8 + i) / bpp;
                    weights[half * 16 + lane * 8 + i]
                        = std::int16_t(plan.columns[std::size_t(pixel)].weight * 128);
                }
        if (!fits) {
            w[0] = -1;
            continue;
        }
        std::uint8_t* select = plan.selectors.data() + std::size_t(g) * group * 2;
        for (int k = 0; k < group; ++k) {
            const int part = k / span;
            select[k] = std::uint8_t(plan.left[std::size_t(x0 + k)] - w[part]);
            select[group + k]
                = std::uint8_t(plan.right[std::size_t(x0 + k)] - w[group / span + part]);
        }
    }
}

OV_AVX2 void enlarge_rows_avx2(const pixel_view& source, const pixel_view& target,
    const enlargement_plan& plan, int y1, int y2)
{
    const int bpp = source.bpp;
    const int row_bytes = source.width * bpp;
    const int group = group_pixels(bpp);
    const int windows = windows_per_group(bpp);
    const int groups = (bpp == 4 || bpp == 1) ? int(plan.windows.size()) / windows : 0;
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
        for (int g = 0; g < groups; ++g, x += group) {
            const std::int32_t* w = plan.windows.data() + std::size_t(g) * windows;
            const std::uint8_t* select = plan.selectors.data() + std::size_t(g) * group * 2;
            const __m256i* weights
                = reinterpret_cast<const __m256i*>(plan.group_weights.data() + std::size_t(g) * 32);
            unsigned char* out = o + std::ptrdiff_t(x) * bpp;
            if (w[0] < 0) {
                if (bpp == 4) {
                    // Gathered pixel by pixel.
                    const int* base = reinterpret_cast<const int*>(v);
                    const __m256i left = _mm256_i32gather_epi32(base,
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plan.left.data() + x)),
                        4);
                    const __m256i right = _mm256_i32gather_epi32(base,
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plan.right.data() + x)),
                        4);
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        blend_bytes(left, right, _mm256_loadu_si256(weights),
                            _mm256_loadu_si256(weights + 1)));
                } else {
                    for (int k = 0; k < group; ++k) {
                        const enlargement_step& c = plan.columns[std::size_t(x + k)];
                        out[k] = static_cast<unsigned char>(
                            ((256u - c.weight) * v[c.index] + c.weight * v[c.next]) >> 8);
                    }
                }
                continue;
            }
            __m256i left;
            __m256i right;
            if (bpp == 4) {
                left = _mm256_permutevar8x32_epi32(
                    _mm256_loadu_si256(
                        reinterpret_cast<const __m256i*>(v + 4 * std::ptrdiff_t(w[0]))),
                    _mm256_cvtepu8_epi32(
                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(select))));
                right = _mm256_permutevar8x32_epi32(
                    _mm256_loadu_si256(
                        reinterpret_cast<const __m256i*>(v + 4 * std::ptrdiff_t(w[1]))),
                    _mm256_cvtepu8_epi32(
                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(select + 8))));
            } else {
                left = _mm256_shuffle_epi8(
                    _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(v + w[1]),
                        reinterpret_cast<const __m128i*>(v + w[0])),
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(select)));
                right = _mm256_shuffle_epi8(
                    _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(v + w[3]),
                        reinterpret_cast<const __m128i*>(v + w[2])),
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(select + 32)));
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                blend_bytes(
                    left, right, _mm256_loadu_si256(weights), _mm256_loadu_si256(weights + 1)));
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
    return { &reduce_rows_avx2, &reduce_columns_avx2, &enlarge_rows_avx2, &halve_rows_avx2,
        &prepare_enlargement_avx2 };
}

} // namespace detail
} // namespace ov

#endif
