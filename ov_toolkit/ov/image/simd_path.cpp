/*
 * Chooses the instruction set for image operations. A forced path, kept in one atomic shared by
 * all threads, wins over the detected one until it is reset.
 */
#include "ov/image/simd_path.h"

#include "ov/image/simd_availability.h"

#include <atomic>

namespace ov {

namespace {

// -1 while nothing is forced.
std::atomic<int> forced_path { -1 };

simd_path detected_path()
{
#if defined(__x86_64__)
    return simd_availability::instance().avx2 ? simd_path::avx2 : simd_path::sse2;
#else
    return simd_path::scalar;
#endif
}

} // namespace

simd_path image_simd_path()
{
    // Read once, so the test and the cast see the same value even if another thread changes it.
    // Relaxed order is enough because no other data depends on it.
    const int forced = forced_path.load(std::memory_order_relaxed);
    return forced >= 0 ? static_cast<simd_path>(forced) : detected_path();
}

bool image_simd_path_available(simd_path path)
{
    switch (path) {
    case simd_path::scalar:
        return true;
    case simd_path::sse2:
#if defined(__x86_64__)
        return true;
#else
        return false;
#endif
    case simd_path::avx2:
#if defined(__x86_64__)
        return simd_availability::instance().avx2;
#else
        return false;
#endif
    }
    return false;
}

bool force_image_simd_path(simd_path path)
{
    // A path that cannot run here is refused, and any earlier forced choice stays in place.
    if (!image_simd_path_available(path))
        return false;
    forced_path.store(static_cast<int>(path), std::memory_order_relaxed);
    return true;
}

void reset_image_simd_path()
{
    forced_path.store(-1, std::memory_order_relaxed);
}

const char* simd_path_name(simd_path path)
{
    switch (path) {
    case simd_path::scalar:
        return "scalar";
    case simd_path::sse2:
        return "SSE2";
    case simd_path::avx2:
        return "AVX2";
    }
    // Reached only by a value outside the enumeration, so callers still get a printable string.
    return "?";
}

} // namespace ov
