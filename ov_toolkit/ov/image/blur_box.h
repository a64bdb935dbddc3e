#pragma once

#include "ov/image/image_unified.h"

namespace ov {

// Box blur in place: each output byte is the mean of the 2r + 1 bytes of a window of radius r
// centred on it, first along each row (`rows`), then along each column (`columns`); values
// beyond the edge repeat the edge. Every byte of a pixel is a channel of its own. All variants
// give the same bytes: the window sum times the single-precision reciprocal of 2r + 1, rounded
// to the nearest integer (ties to even), on every path and for every position. Radii above
// max_blur_radius count as max_blur_radius, which keeps the window sums within 32 bits.
constexpr int max_blur_radius = 4000000;

// Check the pixel size and pick the variant of the processor's path (image_simd_path()).
template <class Impl>
void blur_box_bpp1(image_unified<Impl>& img, int radius, bool rows, bool columns);
template <class Impl>
void blur_box_bpp4(image_unified<Impl>& img, int radius, bool rows, bool columns);

// The variants. The one-byte ones also take an 8-bit FreeImage bitmap, whose rows are padded.
void blur_box_bpp1_scalar(
    image_unified<image_simple<1, unsigned char>>& img, int radius, bool rows, bool columns);
void blur_box_bpp1_sse2(
    image_unified<image_simple<1, unsigned char>>& img, int radius, bool rows, bool columns);
void blur_box_bpp1_avx2(
    image_unified<image_simple<1, unsigned char>>& img, int radius, bool rows, bool columns);
void blur_box_bpp1_scalar(image_unified<image_freeimage>& img, int radius, bool rows, bool columns);
void blur_box_bpp1_sse2(image_unified<image_freeimage>& img, int radius, bool rows, bool columns);
void blur_box_bpp1_avx2(image_unified<image_freeimage>& img, int radius, bool rows, bool columns);

void blur_box_bpp4_scalar_simple4(
    image_unified<image_simple<4, unsigned char>>& img, int radius, bool rows, bool columns);
void blur_box_bpp4_sse2_simple4(
    image_unified<image_simple<4, unsigned char>>& img, int radius, bool rows, bool columns);
void blur_box_bpp4_avx2_simple4(
    image_unified<image_simple<4, unsigned char>>& img, int radius, bool rows, bool columns);
void blur_box_bpp4_scalar_freeimage(
    image_unified<image_freeimage>& img, int radius, bool rows, bool columns);
void blur_box_bpp4_sse2_freeimage(
    image_unified<image_freeimage>& img, int radius, bool rows, bool columns);
void blur_box_bpp4_avx2_freeimage(
    image_unified<image_freeimage>& img, int radius, bool rows, bool columns);

} // namespace ov
