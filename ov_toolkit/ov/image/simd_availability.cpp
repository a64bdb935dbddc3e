/*
 * Copies the processor's feature flags into the set that the image code consults, leaving out AVX
 * and AVX-512 unless the operating system supports their registers. Flags that are not copied keep
 * the false from their declarations.
 */
#include "ov/image/simd_availability.h"

simd_availability::simd_availability()
    : simd_availability(FeatureDetector::cpu_x86::instance())
{
}

simd_availability::simd_availability(const FeatureDetector::cpu_x86& cpu)
{
    sse = cpu.sse;
    sse2 = cpu.sse2;
    sse3 = cpu.sse3;
    ssse3 = cpu.ssse3;
    sse4_1 = cpu.sse4_1;
    sse4_2 = cpu.sse4_2;
    // Without the OS saving the wider registers, a thread switch would corrupt them.
    if (cpu.os_avx) {
        avx = cpu.avx;
        avx2 = cpu.avx2;
    }
    if (cpu.os_avx512) {
        avx512_f = cpu.avx512_f;
        avx512_bw = cpu.avx512_bw;
        avx512_cd = cpu.avx512_cd;
        avx512_dq = cpu.avx512_dq;
        avx512_er = cpu.avx512_er;
        avx512_ifma = cpu.avx512_ifma;
        avx512_pf = cpu.avx512_pf;
        avx512_vbmi = cpu.avx512_vbmi;
        avx512_vl = cpu.avx512_vl;
    }
}

const simd_availability& simd_availability::instance()
{
    // The language guarantees a single initialisation even when several threads arrive here first.
    static const simd_availability host;
    return host;
}
