#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace FeatureDetector {

// Content of an extended control register (XGETBV). Only valid when the processor reports
// OSXSAVE.
std::uint64_t xgetbv(unsigned int index);

// The processor's instruction-set extensions (CPUID) and which of them the operating system
// saves across context switches (XCR0), as the published Intel and AMD bit positions give them.
struct cpu_x86 {
    // Vendor
    bool amd = false;
    bool intel = false;

    // Operating system
    bool os_x64 = false;
    bool os_avx = false;
    bool os_avx512 = false;

    // Miscellaneous
    bool mmx = false;
    bool x64 = false;
    bool abm = false;
    bool rdrand = false;
    bool bmi1 = false;
    bool bmi2 = false;
    bool adx = false;
    bool prefetchwt1 = false;
    bool mpx = false;

    // 128-bit
    bool sse = false;
    bool sse2 = false;
    bool sse3 = false;
    bool ssse3 = false;
    bool sse4_1 = false;
    bool sse4_2 = false;
    bool sse4a = false;
    bool aes_ni = false;
    bool sha = false;

    // 256-bit
    bool avx = false;
    bool xop = false;
    bool fma3 = false;
    bool fma4 = false;
    bool avx2 = false;

    // 512-bit
    bool avx512_f = false;
    bool avx512_pf = false;
    bool avx512_er = false;
    bool avx512_cd = false;
    bool avx512_vl = false;
    bool avx512_bw = false;
    bool avx512_dq = false;
    bool avx512_ifma = false;
    bool avx512_vbmi = false;

    // Answers of CPUID (EAX, EBX, ECX, EDX of a leaf, sub-leaf 0) and XGETBV.
    using cpuid_function = std::function<void(int* out, int leaf)>;
    using xgetbv_function = std::function<std::uint64_t(unsigned int index)>;

    // Detects this processor.
    cpu_x86();

    void detect_host();
    // Clears every flag and fills them from the given answers, so the detection can be checked
    // for processors other than the one at hand.
    void detect(const cpuid_function& query, const xgetbv_function& read_xcr);

    static void cpuid(int* out, int leaf);
    static bool detect_OS_x64();
    static bool detect_OS_AVX();
    static bool detect_OS_AVX512();
    static std::string get_vendor_string();

    void print() const;
    static void print(const char* label, bool yes);

    // This processor's record, detected on first use.
    static const cpu_x86& instance();
    static void print_host();

private:
    struct blank_tag { };
    explicit cpu_x86(blank_tag) { }
};

} // namespace FeatureDetector
