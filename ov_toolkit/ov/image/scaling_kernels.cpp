#include "ov/image/scaling_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ov {
namespace detail {

namespace {

// A sum as a target byte: rounded half away from zero, the low 8 bits.
inline unsigned char reduced_byte(float sum, float q)
{
    return static_cast<unsigned char>(int(std::roundf(sum * q)) & 0xFF);
}

// One line of S samples of B channels, `in_step` bytes apart, into N samples `out_step` bytes
// apart. Lengths count in units of which a source sample has N and a target sample S.
template <int B>
void reduce_line(const unsigned char* in, std::ptrdiff_t in_step, int S, unsigned char* out,
    std::ptrdiff_t out_step, int N)
{
    const float q = float(N) / float(S);
    float sum[B] = {};
    int k = 0;
    std::int64_t e = S;
    const auto sample
        = [in, in_step, S](int i) { return in + std::ptrdiff_t(std::min(i, S - 1)) * in_step; };
    for (int j = 0; j < N; ++j) {
        while (e >= N) {
            const unsigned char* p = sample(k);
            for (int c = 0; c < B; ++c)
                sum[c] += float(p[c]);
            ++k;
            e -= N;
        }
        if (e > 0) {
            const float share = float(e) / float(N);
            const unsigned char* p = sample(k);
            for (int c = 0; c < B; ++c)
                sum[c] += float(p[c]) * share;
            e -= N;
        }
        unsigned char* o = out + std::ptrdiff_t(j) * out_step;
        for (int c = 0; c < B; ++c)
            o[c] = reduced_byte(sum[c], q);
        if (e != 0) {
            // The rest of sample k belongs to the next target sample.
            const float share = float(-e) / float(N);
            const unsigned char* p = sample(k);
            for (int c = 0; c < B; ++c)
                sum[c] = float(p[c]) * share;
            ++k;
        } else {
            for (int c = 0; c < B; ++c)
                sum[c] = 0.0f;
        }
        e += S;
    }
}

} // namespace

std::vector<enlargement_step> enlargement_steps(int source_length, int target_length)
{
    // 1024ths of a source pixel per target pixel, and the start: the integer ratio less
    // 480 1024ths.
    const float step = float(double(source_length) * 1024.0 / double(target_length));
    const std::int64_t offset = std::int64_t(target_length / source_length) - 480;
    std::vector<enlargement_step> steps(static_cast<std::size_t>(target_length));
    for (int i = 0; i < target_length; ++i) {
        const float product = float(i) * step;
        std::int64_t position = std::int64_t(product) + offset;
        if (position < 0)
            position = 0;
        // At magnifications past about 480 the last positions run beyond the last source
        // pixel: they take the last one (both neighbours alike, so the weight drops out)
        // instead of reading past the source.
        const std::int64_t index = std::min<std::int64_t>(position >> 10, source_length - 1);
        enlargement_step& s = steps[std::size_t(i)];
        s.index = int(index);
        s.next = index < source_length - 1 ? int(index) + 1 : int(index);
        s.weight = std::uint16_t((position >> 2) & 0xFF);
    }
    return steps;
}

enlargement_plan plan_enlargement(
    int source_width, int source_height, int target_width, int target_height)
{
    enlargement_plan plan;
    plan.columns = enlargement_steps(source_width, target_width);
    plan.rows = enlargement_steps(source_height, target_height);
    plan.left.reserve(plan.columns.size());
    plan.right.reserve(plan.columns.size());
    plan.left_weights.reserve(4 * plan.columns.size());
    plan.right_weights.reserve(4 * plan.columns.size());
    for (const enlargement_step& c : plan.columns) {
        plan.left.push_back(c.index);
        plan.right.push_back(c.next);
        for (int channel = 0; channel < 4; ++channel) {
            plan.left_weights.push_back(std::uint16_t(256 - c.weight));
            plan.right_weights.push_back(c.weight);
        }
    }
    return plan;
}

namespace {

void reduce_rows_scalar(const pixel_view& source, const pixel_view& target, int y1, int y2)
{
    for (int y = y1; y <= y2; ++y) {
        if (source.bpp == 4)
            reduce_line<4>(source.row(y), 4, source.width, target.row(y), 4, target.width);
        else
            reduce_line<1>(source.row(y), 1, source.width, target.row(y), 1, target.width);
    }
}

void reduce_columns_scalar(const pixel_view& source, const pixel_view& target, int x1, int x2)
{
    // Every column of the strip follows the same steps, so each step is done for all of them
    // along the rows: the same additions per column as one line at a time.
    const int S = source.height;
    const int N = target.height;
    const std::ptrdiff_t first = std::ptrdiff_t(x1) * source.bpp;
    const int count = (x2 - x1 + 1) * source.bpp;
    const float q = float(N) / float(S);
    std::vector<float> sums(static_cast<std::size_t>(count), 0.0f);
    float* sum = sums.data();
    const auto row = [&source, first, S](int i) { return source.row(std::min(i, S - 1)) + first; };
    int k = 0;
    std::int64_t e = S;
    for (int j = 0; j < N; ++j) {
        while (e >= N) {
            const unsigned char* p = row(k);
            for (int i = 0; i < count; ++i)
                sum[i] += float(p[i]);
            ++k;
            e -= N;
        }
        if (e > 0) {
            const float share = float(e) / float(N);
            const unsigned char* p = row(k);
            for (int i = 0; i < count; ++i)
                sum[i] += float(p[i]) * share;
            e -= N;
        }
        unsigned char* o = target.row(j) + first;
        for (int i = 0; i < count; ++i)
            o[i] = reduced_byte(sum[i], q);
        if (e != 0) {
            const float share = float(-e) / float(N);
            const unsigned char* p = row(k);
            for (int i = 0; i < count; ++i)
                sum[i] = float(p[i]) * share;
            ++k;
        } else {
            std::fill(sums.begin(), sums.end(), 0.0f);
        }
        e += S;
    }
}

void enlarge_rows_scalar(const pixel_view& source, const pixel_view& target,
    const enlargement_plan& plan, int y1, int y2)
{
    const std::vector<enlargement_step>& columns = plan.columns;
    const std::vector<enlargement_step>& rows = plan.rows;
    const int bpp = source.bpp;
    const int row_bytes = source.width * bpp;
    std::vector<unsigned char> mixed(static_cast<std::size_t>(row_bytes));
    for (int y = y1; y <= y2; ++y) {
        const enlargement_step& r = rows[std::size_t(y)];
        const unsigned char* a = source.row(r.index);
        const unsigned char* v = a;
        if (r.weight != 0) {
            const unsigned char* b = source.row(r.next);
            const unsigned wa = 256u - r.weight;
            const unsigned wb = r.weight;
            for (int i = 0; i < row_bytes; ++i)
                mixed[std::size_t(i)] = static_cast<unsigned char>((wa * a[i] + wb * b[i]) >> 8);
            v = mixed.data();
        }
        unsigned char* o = target.row(y);
        for (int x = 0; x < target.width; ++x) {
            const enlargement_step& c = columns[std::size_t(x)];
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

} // namespace

scaling_kernels scaling_kernels_scalar()
{
    return { &reduce_rows_scalar, &reduce_columns_scalar, &enlarge_rows_scalar, nullptr, nullptr };
}

#if !defined(__x86_64__)
scaling_kernels scaling_kernels_sse2()
{
    return scaling_kernels_scalar();
}
scaling_kernels scaling_kernels_avx2()
{
    return scaling_kernels_scalar();
}
#endif

} // namespace detail
} // namespace ov
