#pragma once

#include "ov/image/cpu_x86.h"

// The vector instruction sets the image operations may use: those the processor has and, for
// AVX and AVX-512, whose registers the operating system also saves. The wider variants are
// compiled per function with target attributes (__attribute__((target("avx2")))), never for
// the whole build, so the program still starts on a processor without them; callers pick the
// variant from these flags at run time.
struct simd_availability {
    bool sse = false;
    bool sse2 = false;
    bool sse3 = false;
    bool ssse3 = false;
    bool sse4_1 = false;
    bool sse4_2 = false;
    bool avx = false;
    bool avx2 = false;
    bool avx512_f = false;
    bool avx512_bw = false;
    bool avx512_cd = false;
    bool avx512_dq = false;
    bool avx512_er = false;
    bool avx512_ifma = false;
    bool avx512_pf = false;
    bool avx512_vbmi = false;
    bool avx512_vl = false;

    // From this processor's record.
    simd_availability();
    explicit simd_availability(const FeatureDetector::cpu_x86& cpu);

    // This processor's flags, built on first use.
    static const simd_availability& instance();
};
