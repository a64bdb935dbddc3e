#pragma once

#include <FreeImage.h>

#include <cstddef>

namespace ov::detail {

// Pixel memory for the large bitmaps that loading and saving make. FreeImage clears every
// bitmap it allocates, on the calling thread, in fresh memory that the kernel then hands out one
// 4 KiB page at a time: for a 24-megapixel picture tens of thousands of page faults per bitmap.
// The bitmaps made here have their pixels in blocks of their own instead: mapped with huge pages
// asked for, not cleared (every pixel is written by the caller), and, when released, kept for
// the next bitmap of about the same size. Small bitmaps are FreeImage's own.
//
// Every call is safe from any thread.

// A bitmap like FreeImage_AllocateT(type, width, height, bpp, masks), with pitch and layout as
// FreeImage computes them, but with pixels that are not initialised. Null when out of memory.
FIBITMAP* allocate_bitmap(FREE_IMAGE_TYPE type, int width, int height, int bpp,
    unsigned red_mask = 0, unsigned green_mask = 0, unsigned blue_mask = 0);

// Releases any bitmap, whether made here or by FreeImage (null is allowed). Bitmaps made here
// must be released this way: FreeImage_Unload would lose their pixel block.
void unload_bitmap(FIBITMAP* bitmap);

// Blocks kept for reuse, and their bytes (for tests).
std::size_t kept_blocks();
std::size_t kept_bytes();

} // namespace ov::detail
