// The scaler's SSE2 code. SSE2 is part of every x86-64 processor, so no target attribute.
// Each vector lane does the float and integer steps the scalar code does, in the same order.

#include "ov/image/scaling_kernels.h"

#if defined(__x86_64__)

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ov {
namespace detail {

namespace {

// Widens one four-byte pixel to four floats, one per channel in memory order, by unpacking twice
// against zero. The memcpy reads exactly four bytes from any alignment, so the last pixel of a row
// can be loaded without touching what follows it.
inline __m128 pixel_as_floats(const unsigned char* p)
{
    std::int32_t word;
    std::memcpy(&word, p, 4);
    const __m128i zero = _mm_setzero_si128();
    return _mm_cvtepi32_ps(
        _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero));
}

// roundf of non-negative sums, then the low 8 bits: the truncation, plus one where the part
// cut off is a half or more (that part is exact in single precision below 2^23).
inline __m128i rounded_low_bytes(__m128 v)
{
    const __m128i t = _mm_cvttps_epi32(v);
    const __m128 rest = _mm_sub_ps(v, _mm_cvtepi32_ps(t));
    // The comparison yields all ones, which is -1 as an integer, in each lane that rounds up, so
    // subtracting it adds one. For 2.5 the truncation is 2, the rest 0.5 and the result 3.
    const __m128i up = _mm_castps_si128(_mm_cmpge_ps(rest, _mm_set1_ps(0.5f)));
    // The mask wraps 256 to 0 just as reduced_byte does, and it keeps lanes within 0 to 255, so
    // the saturating packs that callers apply next cannot change a value.
    return _mm_and_si128(_mm_sub_epi32(t, up), _mm_set1_epi32(0xFF));
}

// Scalar twin of rounded_low_bytes for the bytes left over after the vector loop. Both must round
// and wrap alike, or the last bytes of a row would follow another rule than the rest.
inline unsigned char reduced_byte(float sum, float q)
{
    return static_cast<unsigned char>(int(std::roundf(sum * q)) & 0xFF);
}

// Halving: every target sample covers exactly two whole source samples, whose sum times 0.5
// is exact, so rounding it half up is the byte average that rounds up (pavgb).
void halve_row(const unsigned char* in, unsigned char* out, int n, int bpp)
{
    int i = 0;
    if (bpp == 4) {
        for (; i + 4 <= n; i += 4) {
            // Each 32-bit float lane merely carries one whole pixel; no float arithmetic touches
            // it. The shuffles gather source pixels 0, 2, 4, 6 and 1, 3, 5, 7, so the byte average
            // then pairs each pixel with its right neighbour, channel by channel.
            const __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(in + 8 * i));
            const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(in + 8 * i + 16));
            const __m128i even = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
            const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm_avg_epu8(even, odd));
        }
    } else {
        // Neighbouring bytes are paired here, so this branch relies on one byte per pixel. In each
        // 16-bit lane the mask keeps the even byte and the shift by 8 the odd one; both are at
        // most 255, so packing does not saturate.
        const __m128i low_bytes = _mm_set1_epi16(0x00FF);
        for (; i + 16 <= n; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i + 16));
            const __m128i even
                = _mm_packus_epi16(_mm_and_si128(a, low_bytes), _mm_and_si128(b, low_bytes));
            const __m128i odd = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_avg_epu8(even, odd));
        }
    }
    // Finishes the pixels that do not fill a vector, with the rounding of the vector average: 10
    // and 13 give (10 + 13 + 1) >> 1 = 12.
    for (; i < n; ++i)
        for (int c = 0; c < bpp; ++c)
            out[i * bpp + c] = static_cast<unsigned char>(
                (in[2 * i * bpp + c] + in[(2 * i + 1) * bpp + c] + 1) >> 1);
}

// Averages two rows byte by byte, with halves rounded up. The count is in bytes, not pixels, so
// the channel layout does not matter.
void average_rows(const unsigned char* a, const unsigned char* b, unsigned char* out, int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
            _mm_avg_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i))));
    for (; i < count; ++i)
        out[i] = static_cast<unsigned char>((a[i] + b[i] + 1) >> 1);
}

// Shrinks rows y1 to y2, both included, horizontally by area averaging: each target pixel is the
// mean of the S / N source pixels it covers, with partly covered ones weighted by their share. The
// general walk relies on S >= N, since otherwise e could stay at or below zero after a step and a
// target pixel would get no proper coverage.
void reduce_rows_sse2(const pixel_view& source, const pixel_view& target, int y1, int y2)
{
    const int S = source.width;
    const int N = target.width;
    const float q = float(N) / float(S);
    // At exactly half the width, the general walk would add two whole pixels and multiply by 0.5,
    // so the integer average gives the same bytes without any floats.
    if (S == 2 * N) {
        for (int y = y1; y <= y2; ++y)
            halve_row(source.row(y), target.row(y), N, source.bpp);
        return;
    }
    // The float walk below handles one four-channel pixel per vector; other pixel sizes go to the
    // scalar kernel with the same row range.
    if (source.bpp != 4) {
        scaling_kernels_scalar().reduce_rows(source, target, y1, y2);
        return;
    }
    const __m128 vq = _mm_set1_ps(q);
    for (int y = y1; y <= y2; ++y) {
        const unsigned char* in = source.row(y);
        unsigned char* out = target.row(y);
        const auto pixel = [in, S](int k) {
            return pixel_as_floats(in + 4 * std::ptrdiff_t(std::min(k, S - 1)));
        };
        __m128 sum = _mm_setzero_ps();
        int k = 0;
        // The width still to be covered by the current target pixel, in units of 1/N source pixel.
        // Being an integer, it gathers no rounding error along the row. With S = 5 and N = 2 it
        // starts at 5: pixels 0 and 1 are taken whole, leaving 1, so half of pixel 2 is added and
        // e becomes -1.
        std::int64_t e = S;
        for (int j = 0; j < N; ++j) {
            for (; e >= N; e -= N)
                sum = _mm_add_ps(sum, pixel(k++));
            if (e > 0) {
                // Pixel k is shared with the next target pixel, so k does not advance here; the
                // rest of it is used after the output is written.
                sum = _mm_add_ps(sum, _mm_mul_ps(pixel(k), _mm_set1_ps(float(e) / float(N))));
                e -= N;
            }
            const __m128i v = rounded_low_bytes(_mm_mul_ps(sum, vq));
            // Narrows four 32-bit lanes to four bytes in two packs. The second operands are mere
            // filler, as only the low 32 bits are stored.
            const __m128i words = _mm_packs_epi32(v, v);
            const std::int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
            std::memcpy(out + 4 * std::ptrdiff_t(j), &bytes, 4);
            if (e != 0) {
                // A negative e is the unused part of pixel k, which opens the next sum. In the 5
                // to 2 example the other half of pixel 2 is put in, e becomes -1 + 5 = 4, and
                // pixels 3 and 4 complete the total weight of 2.5, which q = 0.4 brings back to 1.
                sum = _mm_mul_ps(pixel(k++), _mm_set1_ps(float(-e) / float(N)));
            } else {
                sum = _mm_setzero_ps();
            }
            e += S;
        }
    }
}

// sums[0 .. count) += row (times share when `scaled`), 16 bytes at a time.
template <bool scaled, bool assign>
void accumulate(float* sums, const unsigned char* row, int count, float share)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128 vshare = _mm_set1_ps(share);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i low = _mm_unpacklo_epi8(bytes, zero);
        const __m128i high = _mm_unpackhi_epi8(bytes, zero);
        // The four groups hold bytes 0-3, 4-7, 8-11 and 12-15 in that order, so group p belongs at
        // sums + i + 4 * p.
        const __m128i parts[4] = { _mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
            _mm_unpacklo_epi16(high, zero), _mm_unpackhi_epi16(high, zero) };
        for (int p = 0; p < 4; ++p) {
            __m128 v = _mm_cvtepi32_ps(parts[p]);
            if (scaled)
                v = _mm_mul_ps(v, vshare);
            float* s = sums + i + 4 * p;
            // With assign set, the old sums are overwritten rather than added to, which starts a
            // new target row without clearing the buffer first.
            _mm_storeu_ps(s, assign ? v : _mm_add_ps(_mm_loadu_ps(s), v));
        }
    }
    for (; i < count; ++i) {
        float v = float(row[i]);
        if (scaled)
            v = v * share;
        sums[i] = assign ? v : sums[i] + v;
    }
}

// Shrinks columns x1 to x2, both included, vertically with the same walk as reduce_rows_sse2, so
// it too relies on S >= N. It sums whole row segments at a time, one float per byte, which reads
// memory row by row and works for any number of channels.
void reduce_columns_sse2(const pixel_view& source, const pixel_view& target, int x1, int x2)
{
    const int S = source.height;
    const int N = target.height;
    const std::ptrdiff_t first = std::ptrdiff_t(x1) * source.bpp;
    // The length is in bytes: x1 = 10, x2 = 13 and four bytes per pixel give first = 40 and count
    // = 16.
    const int count = (x2 - x1 + 1) * source.bpp;
    if (S == 2 * N) {
        for (int j = 0; j < N; ++j)
            average_rows(source.row(2 * j) + first, source.row(2 * j + 1) + first,
                target.row(j) + first, count);
        return;
    }
    const float q = float(N) / float(S);
    const __m128 vq = _mm_set1_ps(q);
    std::vector<float> buffer(static_cast<std::size_t>(count), 0.0f);
    float* sums = buffer.data();
    const auto row = [&source, first, S](int i) { return source.row(std::min(i, S - 1)) + first; };
    int k = 0;
    std::int64_t e = S;
    for (int j = 0; j < N; ++j) {
        for (; e >= N; e -= N)
            accumulate<false, false>(sums, row(k++), count, 0.0f);
        // Only a part of row k belongs to this target row. The index stays put so that the
        // remainder can open the next one.
        if (e > 0) {
            accumulate<true, false>(sums, row(k), count, float(e) / float(N));
            e -= N;
        }
        unsigned char* o = target.row(j) + first;
        int i = 0;
        for (; i + 16 <= count; i += 16) {
            const __m128i a = rounded_low_bytes(_mm_mul_ps(_mm_loadu_ps(sums + i), vq));
            const __m128i b = rounded_low_bytes(_mm_mul_ps(_mm_loadu_ps(sums + i + 4), vq));
            const __m128i c = rounded_low_bytes(_mm_mul_ps(_mm_loadu_ps(sums + i + 8), vq));
            const __m128i d = rounded_low_bytes(_mm_mul_ps(_mm_loadu_ps(sums + i + 12), vq));
            // The packs keep the order a, b, c, d, so sixteen sums land on their own sixteen
            // bytes.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i),
                _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d)));
        }
        for (; i < count; ++i)
            o[i] = reduced_byte(sums[i], q);
        if (e != 0) {
            // This must come after the output loop, as it replaces the finished sums with the
            // unused share of row k.
            accumulate<true, true>(sums, row(k++), count, float(-e) / float(N));
        } else {
            // The target row ended exactly on a source row boundary, so nothing carries over and
            // the next additions need zeroed sums.
            std::fill(buffer.begin(), buffer.end(), 0.0f);
        }
        e += S;
    }
}

// ((256 - w) * a + w * b) >> 8 for every byte of two rows.
void mix_rows(
    const unsigned char* a, const unsigned char* b, unsigned char* out, int count, unsigned weight)
{
    const __m128i zero = _mm_setzero_si128();
    // The weights add up to 256, so a weighted sum is at most 256 * 255 = 65280 and fits an
    // unsigned 16-bit lane; the shift must therefore be the logical one. With a = 100, b = 200 and
    // weight = 64 the sum is 19200 + 12800 = 32000, and the result 125. The fraction is dropped,
    // not rounded.
    const __m128i wa = _mm_set1_epi16(short(256 - weight));
    const __m128i wb = _mm_set1_epi16(short(weight));
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i low
            = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), wa),
                                 _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), wb)),
                8);
        const __m128i high
            = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), wa),
                                 _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), wb)),
                8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
    }
    for (; i < count; ++i)
        out[i] = static_cast<unsigned char>(((256 - weight) * a[i] + weight * b[i]) >> 8);
}

inline std::int32_t load_word(const unsigned char* p)
{
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Enlarges rows y1 to y2 by mixing two source rows first and then two pixels within the mixed row,
// with the positions and weights taken from the plan. Each of the two steps drops its own
// fraction, so swapping them could change the output bytes.
void enlarge_rows_sse2(const pixel_view& source, const pixel_view& target,
    const enlargement_plan& plan, int y1, int y2)
{
    const int bpp = source.bpp;
    const int row_bytes = source.width * bpp;
    std::vector<unsigned char> mixed(static_cast<std::size_t>(row_bytes) + 4);
    const __m128i zero = _mm_setzero_si128();
    for (int y = y1; y <= y2; ++y) {
        const enlargement_step& r = plan.rows[std::size_t(y)];
        const unsigned char* v = source.row(r.index);
        // A zero weight means the upper row alone counts, so the source is read directly and the
        // copy through the buffer is saved.
        if (r.weight != 0) {
            mix_rows(v, source.row(r.next), mixed.data(), row_bytes, r.weight);
            v = mixed.data();
        }
        unsigned char* o = target.row(y);
        int x = 0;
        if (bpp == 4) {
            // Two target pixels per step: their left and right source pixels as 16-bit lanes.
            for (; x + 2 <= target.width; x += 2) {
                const __m128i left = _mm_unpacklo_epi8(
                    _mm_unpacklo_epi32(_mm_cvtsi32_si128(load_word(
                                           v + 4 * std::ptrdiff_t(plan.left[std::size_t(x)]))),
                        _mm_cvtsi32_si128(
                            load_word(v + 4 * std::ptrdiff_t(plan.left[std::size_t(x + 1)])))),
                    zero);
                const __m128i right = _mm_unpacklo_epi8(
                    _mm_unpacklo_epi32(_mm_cvtsi32_si128(load_word(
                                           v + 4 * std::ptrdiff_t(plan.right[std::size_t(x)]))),
                        _mm_cvtsi32_si128(
                            load_word(v + 4 * std::ptrdiff_t(plan.right[std::size_t(x + 1)])))),
                    zero);
                // Eight weights are loaded at once, four for pixel x and four for x + 1, matching
                // the channel lanes of left and right.
                const __m128i wl = _mm_loadu_si128(
                    reinterpret_cast<const __m128i*>(plan.left_weights.data() + 4 * x));
                const __m128i wr = _mm_loadu_si128(
                    reinterpret_cast<const __m128i*>(plan.right_weights.data() + 4 * x));
                const __m128i mix = _mm_srli_epi16(
                    _mm_add_epi16(_mm_mullo_epi16(left, wl), _mm_mullo_epi16(right, wr)), 8);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 4 * std::ptrdiff_t(x)),
                    _mm_packus_epi16(mix, mix));
            }
        }
        // Takes the odd last pixel of a four-byte row and every pixel of other formats, using the
        // same weights of 256 in total and the same truncating shift.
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
void halve_rows_sse2(const pixel_view& source, const pixel_view& target, int y1, int y2)
{
    // Target row y comes from source rows 2y and 2y + 1, so the source must be twice the target in
    // both directions. Halves round up in each step, as in two separate halvings: 0, 1 above 0, 0
    // give 1 and 0, then 1, although the mean is 0.25.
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

// The entries are filled by position, so they must follow the order of the struct's fields. The
// last one has no SSE2 function here and stays null.
scaling_kernels scaling_kernels_sse2()
{
    return { &reduce_rows_sse2, &reduce_columns_sse2, &enlarge_rows_sse2, &halve_rows_sse2,
        nullptr };
}

} // namespace detail
} // namespace ov

#endif
