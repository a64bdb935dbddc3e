/*
 * Decodes CPUID and XCR0 into a record of flags for instruction sets and operating-system support,
 * which print writes to standard output. detect does the decoding from two callables; the default
 * constructor reaches it through detect_host with the real instructions, and instance keeps one
 * such record for the program. Hardware and operating-system flags are filled independently, so
 * code that wants AVX or AVX-512 must test both. The static detect_OS_AVX, detect_OS_AVX512 and
 * get_vendor_string query the processor again and touch no record.
 */
#include "ov/image/cpu_x86.h"

#include <cpuid.h>

#include <cstring>
#include <iostream>

namespace FeatureDetector {

namespace {

bool bit(int value, int position)
{
    return (static_cast<unsigned int>(value) >> position) & 1u;
}

// The 12 characters come from EBX, EDX and ECX in that order, which is not register order: Genu,
// ineI, ntel on Intel. The thirteenth byte stays zero and ends the string.
std::string vendor_from(const cpu_x86::cpuid_function& query)
{
    int info[4] = { 0, 0, 0, 0 };
    query(info, 0);
    char name[13] = {};
    std::memcpy(name + 0, &info[1], 4);
    std::memcpy(name + 4, &info[3], 4);
    std::memcpy(name + 8, &info[2], 4);
    return std::string(name);
}

// OSXSAVE (the OS uses XSAVE) and AVX in leaf 1's ECX, then the register states the OS saves.
void os_vector_state(
    int leaf1_ecx, const cpu_x86::xgetbv_function& read_xcr, bool& os_avx, bool& os_avx512)
{
    os_avx = false;
    os_avx512 = false;
    // Must come before read_xcr: without OSXSAVE the XGETBV instruction raises an invalid-opcode
    // fault.
    if (!bit(leaf1_ecx, 27) || !bit(leaf1_ecx, 28))
        return;
    // An XCR0 of 0x7 gives AVX alone, since 0x7 & 0xE6 is 0x6; 0xE7 gives both.
    const std::uint64_t xcr0 = read_xcr(0);
    // XMM and YMM state.
    os_avx = (xcr0 & 0x6) == 0x6;
    // Opmask, upper halves of ZMM0-15 and ZMM16-31 as well.
    os_avx512 = os_avx && (xcr0 & 0xE6) == 0xE6;
}

// Passes sub-leaf 0 in ECX, which leaf 7 reads to choose its table; out needs room for four ints.
void host_cpuid(int* out, int leaf)
{
    unsigned int a = 0, b = 0, c = 0, d = 0;
    __cpuid_count(static_cast<unsigned int>(leaf), 0, a, b, c, d);
    out[0] = static_cast<int>(a);
    out[1] = static_cast<int>(b);
    out[2] = static_cast<int>(c);
    out[3] = static_cast<int>(d);
}

} // namespace

std::uint64_t xgetbv(unsigned int index)
{
    std::uint32_t eax = 0, edx = 0;
    __asm__ __volatile__("xgetbv" : "=a"(eax), "=d"(edx) : "c"(index));
    // XGETBV returns its 64 bits split over EDX and EAX, even in 64-bit mode.
    return (std::uint64_t(edx) << 32) | eax;
}

cpu_x86::cpu_x86()
{
    detect_host();
}

void cpu_x86::cpuid(int* out, int leaf)
{
    host_cpuid(out, leaf);
}

bool cpu_x86::detect_OS_x64()
{
    // This is a 64-bit program.
    return true;
}

// Runs CPUID anew on each call instead of reading a record's os_avx; XGETBV follows only if
// os_vector_state finds OSXSAVE and AVX.
bool cpu_x86::detect_OS_AVX()
{
    int info[4];
    cpuid(info, 1);
    bool avx = false, avx512 = false;
    os_vector_state(info[2], &xgetbv, avx, avx512);
    return avx;
}

bool cpu_x86::detect_OS_AVX512()
{
    int info[4];
    cpuid(info, 1);
    bool avx = false, avx512 = false;
    os_vector_state(info[2], &xgetbv, avx, avx512);
    return avx512;
}

std::string cpu_x86::get_vendor_string()
{
    return vendor_from(&host_cpuid);
}

void cpu_x86::detect_host()
{
    detect(&host_cpuid, &xgetbv);
}

// Starts from a blank record, so flags whose leaves are not read end up false and nothing survives
// from an earlier call. The blank_tag constructor is essential there: the default one calls
// detect_host, and so this function, and would recurse without end.
void cpu_x86::detect(const cpuid_function& query, const xgetbv_function& read_xcr)
{
    *this = cpu_x86(blank_tag {});

    // Describes the running program and not the given answers, so it is true whatever query
    // returns.
    os_x64 = detect_OS_x64();

    int leaf1[4] = { 0, 0, 0, 0 };
    query(leaf1, 1);
    os_vector_state(leaf1[2], read_xcr, os_avx, os_avx512);

    int info[4] = { 0, 0, 0, 0 };
    query(info, 0);
    // Copied because info is reused below. The feature blocks test this limit since a leaf beyond
    // it can return data that has nothing to do with the expected flags.
    const int highest_basic = info[0];
    const std::string vendor = vendor_from(query);
    if (vendor.size() == 12) {
        if (vendor == "GenuineIntel")
            intel = true;
        else if (vendor == "AuthenticAMD")
            amd = true;
    }

    query(info, static_cast<int>(0x80000000u));
    // Kept unsigned because 0x80000001 as an int would be negative and spoil the comparison. A
    // lower value skips the extended block and leaves its five flags false.
    const unsigned int highest_extended = static_cast<unsigned int>(info[0]);

    if (highest_basic >= 1) {
        const int ecx = leaf1[2];
        const int edx = leaf1[3];
        mmx = bit(edx, 23);
        sse = bit(edx, 25);
        sse2 = bit(edx, 26);
        sse3 = bit(ecx, 0);
        ssse3 = bit(ecx, 9);
        fma3 = bit(ecx, 12);
        sse4_1 = bit(ecx, 19);
        sse4_2 = bit(ecx, 20);
        aes_ni = bit(ecx, 25);
        avx = bit(ecx, 28);
        rdrand = bit(ecx, 30);
    }
    if (highest_basic >= 7) {
        query(info, 7);
        const int ebx = info[1];
        const int ecx = info[2];
        bmi1 = bit(ebx, 3);
        avx2 = bit(ebx, 5);
        bmi2 = bit(ebx, 8);
        mpx = bit(ebx, 14);
        avx512_f = bit(ebx, 16);
        avx512_dq = bit(ebx, 17);
        adx = bit(ebx, 19);
        avx512_ifma = bit(ebx, 21);
        avx512_pf = bit(ebx, 26);
        avx512_er = bit(ebx, 27);
        avx512_cd = bit(ebx, 28);
        sha = bit(ebx, 29);
        avx512_bw = bit(ebx, 30);
        avx512_vl = bit(ebx, 31);
        prefetchwt1 = bit(ecx, 0);
        avx512_vbmi = bit(ecx, 1);
    }
    if (highest_extended >= 0x80000001u) {
        query(info, static_cast<int>(0x80000001u));
        const int ecx = info[2];
        const int edx = info[3];
        x64 = bit(edx, 29);
        abm = bit(ecx, 5);
        sse4a = bit(ecx, 6);
        xop = bit(ecx, 11);
        fma4 = bit(ecx, 16);
    }
}

void cpu_x86::print(const char* label, bool yes)
{
    std::cout << label << (yes ? "Yes" : "No") << std::endl;
}

void cpu_x86::print() const
{
    std::cout << "CPU Vendor:" << std::endl;
    print("    AMD         = ", amd);
    print("    Intel       = ", intel);
    std::cout << std::endl;

    std::cout << "OS Features:" << std::endl;
    print("    OS AVX      = ", os_avx);
    print("    OS AVX512   = ", os_avx512);
    std::cout << std::endl;

    std::cout << "Hardware Features:" << std::endl;
    print("    MMX         = ", mmx);
    print("    x64         = ", x64);
    print("    ABM         = ", abm);
    print("    RDRAND      = ", rdrand);
    print("    BMI1        = ", bmi1);
    print("    BMI2        = ", bmi2);
    print("    ADX         = ", adx);
    print("    MPX         = ", mpx);
    print("    PREFETCHWT1 = ", prefetchwt1);
    std::cout << std::endl;

    std::cout << "SIMD: 128-bit" << std::endl;
    print("    SSE         = ", sse);
    print("    SSE2        = ", sse2);
    print("    SSE3        = ", sse3);
    print("    SSSE3       = ", ssse3);
    print("    SSE4a       = ", sse4a);
    print("    SSE4.1      = ", sse4_1);
    print("    SSE4.2      = ", sse4_2);
    print("    AES-NI      = ", aes_ni);
    print("    SHA         = ", sha);
    std::cout << std::endl;

    std::cout << "SIMD: 256-bit" << std::endl;
    print("    AVX         = ", avx);
    print("    XOP         = ", xop);
    print("    FMA3        = ", fma3);
    print("    FMA4        = ", fma4);
    print("    AVX2        = ", avx2);
    std::cout << std::endl;

    std::cout << "SIMD: 512-bit" << std::endl;
    print("    AVX512-F    = ", avx512_f);
    print("    AVX512-CD   = ", avx512_cd);
    print("    AVX512-PF   = ", avx512_pf);
    print("    AVX512-ER   = ", avx512_er);
    print("    AVX512-VL   = ", avx512_vl);
    print("    AVX512-BW   = ", avx512_bw);
    print("    AVX512-DQ   = ", avx512_dq);
    print("    AVX512-IFMA = ", avx512_ifma);
    print("    AVX512-VBMI = ", avx512_vbmi);
    std::cout << std::endl;

    std::cout << "Summary:" << std::endl;
    // An extension is usable only if the processor has it and the operating system saves its
    // registers. With AVX512-F present but XCR0 at 0x7, the list above says Yes and this summary
    // No.
    print("    Safe to use AVX:     ", avx && os_avx);
    print("    Safe to use AVX512:  ", avx512_f && os_avx512);
    std::cout << std::endl;
}

const cpu_x86& cpu_x86::instance()
{
    // Built once, on the first call, even when several threads arrive together.
    static const cpu_x86 host;
    return host;
}

void cpu_x86::print_host()
{
    instance().print();
}

} // namespace FeatureDetector
