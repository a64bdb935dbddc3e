#pragma once

#include "ov/image/pixel_view.h"

#include <cstdint>
#include <vector>

namespace ov {
namespace detail {

// Where one target row or column of an enlargement samples the source: the source pixel, its
// neighbour toward the end (itself at the last one) and the neighbour's weight in 1/256.
struct enlargement_step {
    int index;
    int next;
    std::uint16_t weight;
};

// The fixed-point steps of one axis: positions in 1/1024 source pixel from
// truncate(i * (1024 * source / target)) + (target / source) - 480, negative ones taken as 0.
std::vector<enlargement_step> enlargement_steps(int source_length, int target_length);

// Everything an enlargement's strips share, made once per call: the steps of both axes and,
// for the vector code, each target column's two source columns and their weights repeated
// for four channels.
struct enlargement_plan {
    std::vector<enlargement_step> columns;
    std::vector<enlargement_step> rows;
    std::vector<std::int32_t> left;
    std::vector<std::int32_t> right;
    std::vector<std::uint16_t> left_weights;
    std::vector<std::uint16_t> right_weights;
    // A path's own view of the columns, made by its prepare_enlargement (below) when it has
    // one: for the AVX2 path, per group of target pixels the source windows the group's left
    // and right pixels are shuffled from, the shuffle and the column weights in vector order.
    std::vector<std::int32_t> windows;
    std::vector<std::uint8_t> selectors;
    std::vector<std::int16_t> group_weights;
};
enlargement_plan plan_enlargement(
    int source_width, int source_height, int target_width, int target_height);

// The work of one strip; every path gives the same bytes.
struct scaling_kernels {
    // Area reduction of rows y1 .. y2 of `source` to the width of `target` (same rows), and of
    // columns x1 .. x2 of `source` to the height of `target` (same columns). Each target
    // sample is the area-weighted mean of the source samples it covers, summed in single
    // precision and rounded half away from zero.
    void (*reduce_rows)(const pixel_view& source, const pixel_view& target, int y1, int y2);
    void (*reduce_columns)(const pixel_view& source, const pixel_view& target, int x1, int x2);
    // Target rows y1 .. y2 of an enlargement: the two source rows mixed by the row weight
    // first, then the two source pixels of that mix by the column weight, each truncating to
    // a byte.
    void (*enlarge_rows)(const pixel_view& source, const pixel_view& target,
        const enlargement_plan& plan, int y1, int y2);
    // Target rows y1 .. y2 of a reduction to half the width and half the height in one go:
    // the two passes' bytes without the intermediate image. Null where a path has none.
    void (*halve_rows)(const pixel_view& source, const pixel_view& target, int y1, int y2);
    // Once per enlargement, before the strips run: fills the plan's own part of a path for
    // pixels of `bpp` bytes. Null where a path needs nothing beyond the steps.
    void (*prepare_enlargement)(enlargement_plan& plan, int source_width, int bpp);
};

scaling_kernels scaling_kernels_scalar();
scaling_kernels scaling_kernels_sse2();
scaling_kernels scaling_kernels_avx2();

} // namespace detail
} // namespace ov
