#pragma once

namespace ov {

// The instruction sets the vectorised image operations are written for. Each operation has a
// plain C++ form as well, which gives the same pixels and runs on any processor.
enum class simd_path { scalar, sse2, avx2 };

// The path the vectorised operations take: AVX2 when simd_availability reports it (the
// processor has it and the operating system saves its registers), else SSE2, which every
// x86-64 processor has; scalar on other processors. A path forced below wins.
simd_path image_simd_path();

// Whether this processor can run the path.
bool image_simd_path_available(simd_path path);

// Test seam: makes every vectorised operation take `path` from the next call on, so that the
// paths can be compared on one machine. Refuses (false, nothing changed) a path this processor
// cannot run.
bool force_image_simd_path(simd_path path);
// Back to the path the processor's features choose.
void reset_image_simd_path();

const char* simd_path_name(simd_path path);

} // namespace ov
