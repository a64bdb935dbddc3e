/*
 * Tests the detection of processor features from two sides. On the host, the detected flags are
 * compared with what Linux lists in /proc/cpuinfo; with fake_processor, CPUID and XGETBV answers
 * come from tables, so that single bits, register-saving states and highest leaves can be set at
 * will. One table, flags, drives both: it ties each cpu_x86 member to its CPUID position and its
 * Linux name. The tests keep what the processor reports (cpu_x86) apart from what may be used once
 * the operating system's part is counted (simd_availability).
 */
#include "image_test_helpers.h"

#include "ov/image/cpu_x86.h"
#include "ov/image/simd_availability.h"

#include <QtTest/QtTest>

#include <array>
#include <cstring>
#include <map>
#include <set>
#include <thread>
#include <vector>

using FeatureDetector::cpu_x86;
using image_test::capture;

namespace {

// The values are the positions at which the CPUID callback stores the four registers, so they also
// index the arrays of fake_processor.
enum reg { eax = 0, ebx = 1, ecx = 2, edx = 3 };

// One feature: where CPUID reports it, which member of cpu_x86 holds it and how Linux spells it.
struct flag_entry {
    // Also the row label, the key into the table of usable features and the name true_flags gives
    // out. The avx and avx512 prefixes decide how the entry is treated, so a new entry has to
    // follow that spelling.
    const char* name;
    // A pointer to member, so that one test body can read whichever flag the row names.
    bool cpu_x86::*member;
    unsigned int leaf;
    reg r;
    int bit;
    // The name Linux gives it in /proc/cpuinfo, and whether the kernel shows it whenever the
    // processor has it (some it keeps to itself or drops, such as MPX).
    const char* cpuinfo;
    // When true, the kernel's list and CPUID must agree both ways; when false, a listed feature
    // must be detected, but a detected one may be missing from the list.
    bool kernel_shows_it;
};

// The published CPUID positions.
const flag_entry flags[] = {
    { "mmx", &cpu_x86::mmx, 1, edx, 23, "mmx", true },
    { "x64", &cpu_x86::x64, 0x80000001, edx, 29, "lm", true },
    { "abm", &cpu_x86::abm, 0x80000001, ecx, 5, "abm", false },
    { "rdrand", &cpu_x86::rdrand, 1, ecx, 30, "rdrand", true },
    { "bmi1", &cpu_x86::bmi1, 7, ebx, 3, "bmi1", true },
    { "bmi2", &cpu_x86::bmi2, 7, ebx, 8, "bmi2", true },
    { "adx", &cpu_x86::adx, 7, ebx, 19, "adx", true },
    { "prefetchwt1", &cpu_x86::prefetchwt1, 7, ecx, 0, "prefetchwt1", false },
    { "mpx", &cpu_x86::mpx, 7, ebx, 14, "mpx", false },
    { "sse", &cpu_x86::sse, 1, edx, 25, "sse", true },
    { "sse2", &cpu_x86::sse2, 1, edx, 26, "sse2", true },
    { "sse3", &cpu_x86::sse3, 1, ecx, 0, "pni", true },
    { "ssse3", &cpu_x86::ssse3, 1, ecx, 9, "ssse3", true },
    { "sse4_1", &cpu_x86::sse4_1, 1, ecx, 19, "sse4_1", true },
    { "sse4_2", &cpu_x86::sse4_2, 1, ecx, 20, "sse4_2", true },
    { "sse4a", &cpu_x86::sse4a, 0x80000001, ecx, 6, "sse4a", false },
    { "aes_ni", &cpu_x86::aes_ni, 1, ecx, 25, "aes", true },
    { "sha", &cpu_x86::sha, 7, ebx, 29, "sha_ni", true },
    { "avx", &cpu_x86::avx, 1, ecx, 28, "avx", true },
    { "xop", &cpu_x86::xop, 0x80000001, ecx, 11, "xop", false },
    { "fma3", &cpu_x86::fma3, 1, ecx, 12, "fma", true },
    { "fma4", &cpu_x86::fma4, 0x80000001, ecx, 16, "fma4", false },
    { "avx2", &cpu_x86::avx2, 7, ebx, 5, "avx2", true },
    { "avx512_f", &cpu_x86::avx512_f, 7, ebx, 16, "avx512f", true },
    { "avx512_pf", &cpu_x86::avx512_pf, 7, ebx, 26, "avx512pf", true },
    { "avx512_er", &cpu_x86::avx512_er, 7, ebx, 27, "avx512er", true },
    { "avx512_cd", &cpu_x86::avx512_cd, 7, ebx, 28, "avx512cd", true },
    { "avx512_vl", &cpu_x86::avx512_vl, 7, ebx, 31, "avx512vl", true },
    { "avx512_bw", &cpu_x86::avx512_bw, 7, ebx, 30, "avx512bw", true },
    { "avx512_dq", &cpu_x86::avx512_dq, 7, ebx, 17, "avx512dq", true },
    { "avx512_ifma", &cpu_x86::avx512_ifma, 7, ebx, 21, "avx512ifma", true },
    { "avx512_vbmi", &cpu_x86::avx512_vbmi, 7, ecx, 1, "avx512vbmi", true },
};

// True for the AVX-512 entries too, as they share the prefix; a caller that needs to tell them
// apart asks is_avx512 as well.
bool is_avx_family(const flag_entry& f)
{
    return QByteArray(f.name).startsWith("avx");
}

bool is_avx512(const flag_entry& f)
{
    return QByteArray(f.name).startsWith("avx512");
}

// A processor that answers CPUID and XGETBV from tables and notes what was asked.
struct fake_processor {
    std::map<unsigned int, std::array<int, 4>> leaves;
    std::uint64_t xcr0 = 0;
    // Leaves that were requested, whether or not the tables hold an answer, so a test can prove
    // that a leaf was left alone.
    std::set<unsigned int> asked;
    int xgetbv_calls = 0;

    // Register eax of leaf 0 gives the highest basic leaf and eax of leaf 0x80000000 the highest
    // extended one. The vendor must have at least 12 readable bytes, as exactly 12 are copied.
    fake_processor(unsigned int highest_basic, unsigned int highest_extended,
        const char* vendor = "GenuineIntel")
    {
        std::array<int, 4> leaf0 { int(highest_basic), 0, 0, 0 };
        // CPUID spreads the vendor over ebx, edx, ecx, in that order: "Genu", "ineI", "ntel".
        std::memcpy(&leaf0[ebx], vendor, 4);
        std::memcpy(&leaf0[edx], vendor + 4, 4);
        std::memcpy(&leaf0[ecx], vendor + 8, 4);
        leaves[0] = leaf0;
        leaves[0x80000000u] = { int(highest_extended), 0, 0, 0 };
    }

    // Adds to the bits already set, and a leaf not yet in the map starts as four zeros. The shift
    // is unsigned because bit 31 is used, by AVX512-VL.
    void set(unsigned int leaf, reg r, int bit) { leaves[leaf][r] |= int(1u << bit); }

    cpu_x86 detect()
    {
        // A default-constructed cpu_x86 is expected to equal the host's (see the end of
        // instance_is_built_once_for_all_threads). The detection below therefore has to overwrite
        // each flag, or features of the host would leak into the fake's result.
        cpu_x86 cpu;
        cpu.detect(
            [this](int* out, int leaf) {
                // Leaf numbers come in as int, so 0x80000001 is negative until it is converted
                // back to match the map's unsigned keys.
                asked.insert(unsigned(leaf));
                // Looked up with find, since operator[] would add the leaf to the tables; an
                // absent leaf answers four zeros.
                const auto it = leaves.find(unsigned(leaf));
                for (int i = 0; i < 4; ++i)
                    out[i] = it == leaves.end() ? 0 : it->second[std::size_t(i)];
            },
            [this](unsigned int index) {
                // Counted so that a test can tell a read of XCR0 from a refusal to read it.
                ++xgetbv_calls;
                return index == 0 ? xcr0 : 0;
            });
        return cpu;
    }
};

// Turns the flags into a set of names, so one comparison checks that the expected ones are on and
// the rest are off. The vendor and the two OS states are included; os_x64 is not, and tests check
// it separately.
QSet<QString> true_flags(const cpu_x86& cpu)
{
    QSet<QString> names;
    for (const flag_entry& f : flags)
        if (cpu.*f.member)
            names.insert(f.name);
    if (cpu.amd)
        names.insert("amd");
    if (cpu.intel)
        names.insert("intel");
    if (cpu.os_avx)
        names.insert("os_avx");
    if (cpu.os_avx512)
        names.insert("os_avx512");
    return names;
}

struct proc_cpuinfo {
    // Set by a flags line, not by opening the file, so a system whose cpuinfo has no such line
    // counts as having no information and the host tests are skipped.
    bool found = false;
    QString vendor;
    QSet<QString> flags;
};

proc_cpuinfo read_proc_cpuinfo()
{
    proc_cpuinfo info;
    QFile file("/proc/cpuinfo");
    if (!file.open(QIODevice::ReadOnly))
        return info;
    // One processor's block is enough: all cores of the machine have the same features.
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The blank lines between processor blocks have no colon and are passed over.
        const int colon = line.indexOf(':');
        if (colon < 0)
            continue;
        // The file pads its keys with tabs before the colon, hence the trimming.
        const QString key = QString::fromLatin1(line.left(colon)).trimmed();
        const QString value = QString::fromLatin1(line.mid(colon + 1)).trimmed();
        if (key == "vendor_id" && info.vendor.isEmpty())
            info.vendor = value;
        if (key == "flags" && !info.found) {
            info.found = true;
            for (const QString& f : value.split(' ', Qt::SkipEmptyParts))
                info.flags.insert(f);
        }
    }
    return info;
}

} // namespace

class tst_cpu_x86 : public QObject {
    Q_OBJECT

private slots:
    void host_flags_match_proc_cpuinfo_data();
    void host_flags_match_proc_cpuinfo();
    void host_vendor_and_os_state();
    void instance_is_built_once_for_all_threads();
    void each_flag_from_its_own_bit_data();
    void each_flag_from_its_own_bit();
    void vector_state_saved_by_the_os_data();
    void vector_state_saved_by_the_os();
    void highest_leaves_limit_what_is_read();
    void vendor_data();
    void vendor();
    void report_lists_every_flag();
};

void tst_cpu_x86::host_flags_match_proc_cpuinfo_data()
{
    // Rows carry an index into flags, because a plain int needs no metatype registration as a
    // flag_entry would.
    QTest::addColumn<int>("entry");
    for (int i = 0; i < int(sizeof flags / sizeof flags[0]); ++i)
        QTest::newRow(flags[i].name) << i;
}

void tst_cpu_x86::host_flags_match_proc_cpuinfo()
{
    QFETCH(int, entry);
    const proc_cpuinfo info = read_proc_cpuinfo();
    if (!info.found)
        QSKIP("no /proc/cpuinfo on this machine");
    const flag_entry& f = flags[entry];
    const cpu_x86& cpu = cpu_x86::instance();
    const simd_availability& simd = simd_availability::instance();
    const bool listed = info.flags.contains(f.cpuinfo);
    // The processor's own answer, which does not depend on what the operating system saves.
    const bool detected = cpu.*f.member;

    // Linux lists AVX and AVX-512 only when it saves their registers: compare what may be used.
    if (is_avx_family(f) && !(is_avx512(f) ? cpu.os_avx512 : cpu.os_avx)) {
        QVERIFY2(!listed, "the kernel lists a vector extension whose registers it does not save");
        // Stops here because the processor may well report the extension that the kernel leaves
        // out, and the comparison below would then fail.
        return;
    }
    if (f.kernel_shows_it)
        QCOMPARE(detected, listed);
    else if (listed)
        QVERIFY2(detected, "the kernel lists a feature that CPUID does not report");

    // What the image operations see.
    const std::map<QString, bool> usable { { "sse", simd.sse }, { "sse2", simd.sse2 },
        { "sse3", simd.sse3 }, { "ssse3", simd.ssse3 }, { "sse4_1", simd.sse4_1 },
        { "sse4_2", simd.sse4_2 }, { "avx", simd.avx }, { "avx2", simd.avx2 },
        { "avx512_f", simd.avx512_f }, { "avx512_bw", simd.avx512_bw },
        { "avx512_cd", simd.avx512_cd }, { "avx512_dq", simd.avx512_dq },
        { "avx512_er", simd.avx512_er }, { "avx512_ifma", simd.avx512_ifma },
        { "avx512_pf", simd.avx512_pf }, { "avx512_vbmi", simd.avx512_vbmi },
        { "avx512_vl", simd.avx512_vl } };
    // Entries without a counterpart in simd_availability, such as mmx or sha, are not found and
    // end here.
    const auto it = usable.find(f.name);
    if (it != usable.end())
        QCOMPARE(it->second, listed);
}

void tst_cpu_x86::host_vendor_and_os_state()
{
    const proc_cpuinfo info = read_proc_cpuinfo();
    if (!info.found)
        QSKIP("no /proc/cpuinfo on this machine");
    const cpu_x86& cpu = cpu_x86::instance();
    QCOMPARE(QString::fromStdString(cpu_x86::get_vendor_string()), info.vendor);
    QCOMPARE(cpu.amd, info.vendor == "AuthenticAMD");
    QCOMPARE(cpu.intel, info.vendor == "GenuineIntel");
    // Expects a 64-bit operating system on the host.
    QVERIFY(cpu.os_x64);
    QVERIFY(cpu_x86::detect_OS_x64());
    // The static functions ask the system anew and have to agree with the states stored in the
    // instance.
    QCOMPARE(cpu_x86::detect_OS_AVX(), cpu.os_avx);
    QCOMPARE(cpu_x86::detect_OS_AVX512(), cpu.os_avx512);
    // AVX-512 counts as usable only on top of AVX, because the ZMM registers extend the YMM ones.
    QVERIFY(!cpu.os_avx512 || cpu.os_avx);
    // The kernel saves the YMM registers when it lists AVX, and then so must XCR0 say.
    if (info.flags.contains("avx")) {
        QVERIFY(cpu.os_avx);
        // Bits 1 and 2 of XCR0 stand for the XMM and YMM state, together 0x6. It is read only once
        // the kernel lists AVX, since XGETBV faults where the system has not enabled it.
        QCOMPARE(FeatureDetector::xgetbv(0) & 0x6, std::uint64_t(0x6));
    }
    if (info.flags.contains("avx512f"))
        QVERIFY(cpu.os_avx512);
}

void tst_cpu_x86::instance_is_built_once_for_all_threads()
{
    std::vector<const cpu_x86*> cpus(8);
    std::vector<const simd_availability*> simds(8);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop moves on while the thread runs. Each thread
    // writes only its own slot of the two vectors, so they need no lock.
    for (std::size_t i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            simds[i] = &simd_availability::instance();
            cpus[i] = &cpu_x86::instance();
        });
    // Joined before the first QCOMPARE, which leaves the function on failure: destroying a thread
    // that is still joinable would end the process.
    for (auto& t : threads)
        t.join();
    for (std::size_t i = 1; i < 8; ++i) {
        // Compares addresses, not contents: the threads must all have been given the same object.
        QCOMPARE(cpus[i], cpus[0]);
        QCOMPARE(simds[i], simds[0]);
    }
    // Built apart from the shared instance, so equal flags show that detection gives the same
    // result when repeated.
    const cpu_x86 fresh;
    QCOMPARE(true_flags(fresh), true_flags(*cpus[0]));
}

void tst_cpu_x86::each_flag_from_its_own_bit_data()
{
    QTest::addColumn<int>("entry");
    for (int i = 0; i < int(sizeof flags / sizeof flags[0]); ++i)
        QTest::newRow(flags[i].name) << i;
}

void tst_cpu_x86::each_flag_from_its_own_bit()
{
    QFETCH(int, entry);
    const flag_entry& f = flags[entry];
    // The highest leaves are just large enough for the positions in the table, and the vendor is
    // neither of the two known ones, so no other name can enter the set. XCR0 stays 0, which keeps
    // the OS states off even for the AVX rows.
    fake_processor cpu(7, 0x80000001u, "UnknownCPU!!");
    cpu.set(f.leaf, f.r, f.bit);
    const cpu_x86 detected = cpu.detect();
    // True although the fake sets no bit for it, so it does not come from the x64 feature flag.
    QVERIFY(detected.os_x64);
    // The set must hold this one name: a wrong position leaves it empty, and a bit read by two
    // members adds a second name.
    QCOMPARE(true_flags(detected), QSet<QString> { f.name });
}

void tst_cpu_x86::vector_state_saved_by_the_os_data()
{
    QTest::addColumn<bool>("osxsave");
    QTest::addColumn<quint64>("xcr0");
    QTest::addColumn<bool>("os_avx");
    QTest::addColumn<bool>("os_avx512");
    // In XCR0, bits 1 and 2 are XMM and YMM, and bits 5 to 7 are the opmask and the two ZMM parts.
    // AVX needs 0x6, AVX-512 needs 0xE6; the value 0x3 here has XMM but not YMM.
    QTest::newRow("AVX2 reported, YMM state not saved") << true << quint64(0x3) << false << false;
    QTest::newRow("XMM and YMM saved") << true << quint64(0x7) << true << false;
    QTest::newRow("ZMM and opmask saved as well") << true << quint64(0xE7) << true << true;
    // 0xE1 has the three AVX-512 bits but neither XMM nor YMM.
    QTest::newRow("ZMM without YMM is no AVX-512 either")
        << true << quint64(0xE1) << false << false;
    // 0xA7 is 0xE7 without bit 6, the upper halves of the first sixteen ZMM registers. AVX stays
    // usable, as its two bits are present.
    QTest::newRow("one ZMM part missing") << true << quint64(0xA7) << true << false;
    QTest::newRow("no OSXSAVE: XCR0 is not read") << false << quint64(0xE7) << false << false;
}

void tst_cpu_x86::vector_state_saved_by_the_os()
{
    QFETCH(bool, osxsave);
    QFETCH(quint64, xcr0);
    QFETCH(bool, os_avx);
    QFETCH(bool, os_avx512);
    fake_processor cpu(7, 0x80000001u);
    cpu.xcr0 = xcr0;
    cpu.set(1, edx, 26); // SSE2
    cpu.set(1, ecx, 28); // AVX
    // Bit 27 of ecx in leaf 1 is OSXSAVE: the system has enabled XGETBV. Without it, executing the
    // instruction on a real processor would fault.
    if (osxsave)
        cpu.set(1, ecx, 27);
    cpu.set(7, ebx, 5); // AVX2
    cpu.set(7, ebx, 16); // AVX-512 F
    cpu.set(7, ebx, 30); // AVX-512 BW
    const cpu_x86 detected = cpu.detect();
    // Checks that XCR0 is left unread without OSXSAVE, and not merely that its value is ignored.
    QCOMPARE(cpu.xgetbv_calls > 0, osxsave);
    QCOMPARE(detected.os_avx, os_avx);
    QCOMPARE(detected.os_avx512, os_avx512);
    // The processor's own answer stays what it is.
    QVERIFY(detected.avx && detected.avx2 && detected.avx512_f);

    const simd_availability simd(detected);
    // SSE2 stays usable in each row, whatever XCR0 says.
    QVERIFY(simd.sse2);
    QCOMPARE(simd.avx, os_avx);
    // AVX2 depends on the same YMM state as AVX, so both follow os_avx.
    QCOMPARE(simd.avx2, os_avx);
    QCOMPARE(simd.avx512_f, os_avx512);
    QCOMPARE(simd.avx512_bw, os_avx512);
    // The fake never reports this feature, so saved ZMM state alone must not turn it on.
    QVERIFY(!simd.avx512_vl);
}

void tst_cpu_x86::highest_leaves_limit_what_is_read()
{
    // Leaf 7 and the extended leaf hold answers, but the processor says it has neither.
    fake_processor old(5, 0x80000000u);
    // Leaf 1 is within the highest basic leaf of 5, so this bit has to be seen; it shows that the
    // refusals below come from the limits and not from a failed detection.
    old.set(1, edx, 23);
    old.set(7, ebx, 5);
    old.set(7, ebx, 3);
    old.set(0x80000001u, edx, 29);
    const cpu_x86 detected = old.detect();
    QVERIFY(detected.mmx);
    QVERIFY(!detected.avx2);
    QVERIFY(!detected.bmi1);
    QVERIFY(!detected.x64);
    // The leaf must not even be requested: Intel processors answer a basic leaf beyond the highest
    // with the data of another leaf, whose bits would pass for features.
    QVERIFY(!old.asked.count(7));
    QVERIFY(!old.asked.count(0x80000001u));

    // Highest basic leaf 0: even leaf 1's answers are not taken as features.
    fake_processor ancient(0, 0);
    ancient.set(1, edx, 23);
    ancient.set(1, edx, 26);
    const cpu_x86 none = ancient.detect();
    QVERIFY(!none.mmx);
    QVERIFY(!none.sse2);

    // A negative highest basic leaf is taken as signed.
    fake_processor odd(0x80000007u, 0);
    odd.set(1, edx, 23);
    // As an int, 0x80000007 is -2147483641, which is below 1, so the MMX bit of leaf 1 is not
    // taken.
    QVERIFY(!odd.detect().mmx);
}

void tst_cpu_x86::vendor_data()
{
    QTest::addColumn<QByteArray>("vendor");
    QTest::addColumn<bool>("intel");
    QTest::addColumn<bool>("amd");
    QTest::newRow("Intel") << QByteArray("GenuineIntel", 12) << true << false;
    QTest::newRow("AMD") << QByteArray("AuthenticAMD", 12) << false << true;
    QTest::newRow("another maker") << QByteArray("HygonGenuine", 12) << false << false;
    // The explicit length keeps the bytes after the NUL; without it the array would end after 7
    // characters, fewer than the 12 the fake processor copies.
    QTest::newRow("cut short by a NUL") << QByteArray("Genuine\0ntel", 12) << false << false;
}

void tst_cpu_x86::vendor()
{
    QFETCH(QByteArray, vendor);
    QFETCH(bool, intel);
    QFETCH(bool, amd);
    // Highest basic leaf 1 and no extended leaves are enough, as the vendor is in leaf 0.
    fake_processor cpu(1, 0, vendor.constData());
    const cpu_x86 detected = cpu.detect();
    QCOMPARE(detected.intel, intel);
    QCOMPARE(detected.amd, amd);
}

void tst_cpu_x86::report_lists_every_flag()
{
    fake_processor fake(7, 0x80000001u, "AuthenticAMD");
    // XMM and YMM are saved but no ZMM state. Together with the AVX512-F bit set below, this makes
    // the report say Yes for the hardware and No for its use.
    fake.xcr0 = 0x7;
    fake.set(1, ecx, 27);
    fake.set(1, ecx, 28);
    fake.set(1, edx, 26);
    fake.set(7, ebx, 5);
    fake.set(7, ebx, 16);
    fake.set(0x80000001u, ecx, 6);
    const cpu_x86 cpu = fake.detect();
    capture out(std::cout);
    cpu.print();
    // The text is compared as a whole, so order, padding and blank lines count, and a flag added
    // to the report needs its line here. The Yes entries match the bits set above; OSXSAVE has no
    // line of its own and shows only through OS AVX.
    const QString expected = "CPU Vendor:\n"
                             "    AMD         = Yes\n"
                             "    Intel       = No\n"
                             "\n"
                             "OS Features:\n"
                             "    OS AVX      = Yes\n"
                             "    OS AVX512   = No\n"
                             "\n"
                             "Hardware Features:\n"
                             "    MMX         = No\n"
                             "    x64         = No\n"
                             "    ABM         = No\n"
                             "    RDRAND      = No\n"
                             "    BMI1        = No\n"
                             "    BMI2        = No\n"
                             "    ADX         = No\n"
                             "    MPX         = No\n"
                             "    PREFETCHWT1 = No\n"
                             "\n"
                             "SIMD: 128-bit\n"
                             "    SSE         = No\n"
                             "    SSE2        = Yes\n"
                             "    SSE3        = No\n"
                             "    SSSE3       = No\n"
                             "    SSE4a       = Yes\n"
                             "    SSE4.1      = No\n"
                             "    SSE4.2      = No\n"
                             "    AES-NI      = No\n"
                             "    SHA         = No\n"
                             "\n"
                             "SIMD: 256-bit\n"
                             "    AVX         = Yes\n"
                             "    XOP         = No\n"
                             "    FMA3        = No\n"
                             "    FMA4        = No\n"
                             "    AVX2        = Yes\n"
                             "\n"
                             "SIMD: 512-bit\n"
                             "    AVX512-F    = Yes\n"
                             "    AVX512-CD   = No\n"
                             "    AVX512-PF   = No\n"
                             "    AVX512-ER   = No\n"
                             "    AVX512-VL   = No\n"
                             "    AVX512-BW   = No\n"
                             "    AVX512-DQ   = No\n"
                             "    AVX512-IFMA = No\n"
                             "    AVX512-VBMI = No\n"
                             "\n"
                             "Summary:\n"
                             "    Safe to use AVX:     Yes\n"
                             "    Safe to use AVX512:  No\n"
                             "\n";
    QCOMPARE(QString::fromStdString(out.text()), expected);

    capture host(std::cout);
    cpu_x86::print_host();
    // The host's flags differ between machines, so only the first line and the summary are
    // checked. The expected summary is built from the instance: an extension is reported as usable
    // when the processor has it and the system saves its registers.
    QVERIFY(QString::fromStdString(host.text()).startsWith("CPU Vendor:\n"));
    QVERIFY(QString::fromStdString(host.text())
                .endsWith("Summary:\n"
                          "    Safe to use AVX:     "
                    + QString(cpu_x86::instance().avx && cpu_x86::instance().os_avx ? "Yes" : "No")
                    + "\n    Safe to use AVX512:  "
                    + QString(cpu_x86::instance().avx512_f && cpu_x86::instance().os_avx512 ? "Yes"
                                                                                            : "No")
                    + "\n\n"));
}

QTEST_GUILESS_MAIN(tst_cpu_x86)
#include "tst_cpu_x86.moc"
