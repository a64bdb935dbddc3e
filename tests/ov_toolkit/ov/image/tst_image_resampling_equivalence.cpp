// The vectorised bilinear enlargement and rotation against the plain C++ code, over a table of
// sizes, scales, angles and pixel formats large enough for every vector group and every edge
// case of the groups, and against checksums of the pixels those operations gave before their
// vector code was rewritten: the results are fixed, so no path may change a single byte.
//
// TESSALINE_PRINT_CHECKSUMS=1 prints each row's checksum instead of comparing it.
#include "image_test_helpers.h"
#include "pixel_test_helpers.h"

#include "ov/image/image_unified.h"

#include <QtTest/QtTest>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <vector>

using namespace pixel_test;

namespace {

// Carries a type as an empty value. with_kind passes one to a generic lambda, which reads the type
// back with decltype(t)::type, so no image has to be constructed just to select the template.
template <class Impl> struct tag {
    using type = Impl;
};

// An unscoped enum, so its values convert to int for the "k" test column. The order is fixed in
// two ways: kind_names is indexed by it, and the number goes into the seed of the source pixels,
// so renumbering a kind changes its picture and no longer matches its recorded checksums.
enum kind { grey, grey_freeimage, rgb, argb, argb_crossbreed, argb_freeimage };

// Indexed by kind, in the same order. These texts become part of the row names, and the row names
// are the keys of recorded(), so rewording one makes its rows fail with "no recorded checksum"
// until the keys are changed too.
const char* const kind_names[]
    = { "grey", "FreeImage 8-bit", "rgb", "argb", "crossbreed", "FreeImage 32-bit" };

// Turns the run-time kind of a test row into a compile-time image type by calling f with the
// matching tag. f is instantiated for each of the five types whatever k is, so its body must
// compile for all of them. The call is synchronous, so f may capture the caller's locals by
// reference.
template <class F> void with_kind(int k, F&& f)
{
    switch (k) {
    case grey:
        f(tag<simple1> {});
        break;
    // Both FreeImage kinds share one type and so one instantiation of f. The tag alone cannot tell
    // 8-bit from 32-bit, which is why source_of and bytes_per_pixel are given k as well.
    case grey_freeimage:
        f(tag<freeimage> {});
        break;
    case rgb:
        f(tag<simple3> {});
        break;
    case argb:
        f(tag<simple4> {});
        break;
    case argb_crossbreed:
        f(tag<crossbreed> {});
        break;
    // Reached by argb_freeimage, and by a number outside the enum as well, so a new kind needs its
    // own case or it is silently tested as a FreeImage picture.
    default:
        f(tag<freeimage> {});
        break;
    }
}

int bytes_per_pixel(int k)
{
    // Reads as a chain: 1 for the two 8-bit kinds, 3 for rgb, and 4 for whatever is left, which is
    // argb, crossbreed and FreeImage 32-bit. The tests use it both to size the source and to check
    // the size of the result.
    return k == grey || k == grey_freeimage ? 1 : k == rgb ? 3 : 4;
}

// Random pixels of the kind; FreeImage 8-bit as a grey bitmap.
template <class Impl> ov::image_unified<Impl> source_of(int k, int w, int h, std::uint32_t seed)
{
    // The rows are packed without padding, and the cast makes the product a std::size_t from the
    // first factor on. For rgb at 301 x 77 this asks for 301 * 77 * 3 = 69531 bytes.
    const std::vector<unsigned char> bytes
        = random_bytes(std::size_t(w) * h * bytes_per_pixel(k), seed);
    // The inner return yields an image_unified<freeimage>, which is the declared return type only
    // when Impl is freeimage. With a plain if the function would not compile for the other image
    // types.
    if constexpr (std::is_same<Impl, freeimage>::value) {
        if (k == grey_freeimage) {
            ov::image_unified<freeimage> img;
            // The 8-bit bitmap is allocated here at its final size and then filled row by row.
            // FreeImage pads a scanline to a multiple of four bytes, so a width of 301 takes 304
            // bytes in the bitmap but 301 in the packed source, and one copy of the whole block
            // would shift every row after the first.
            img.image = freeimage(w, h, ov::pixel_w(0));
            for (int y = 0; y < h; ++y)
                std::memcpy(img.image.data_row(y), bytes.data() + std::size_t(y) * w, w);
            return img;
        }
    }
    // FreeImage 32-bit pictures come this way too, since only grey_freeimage returns early above.
    return image_of<Impl>(w, h, bytes);
}

// The 64-bit FNV-1a hash. It depends on the order of the bytes, so two swapped pixels change it,
// which a plain sum would miss. It knows nothing of width or height, so the tests compare the size
// of the result before they hash it.
quint64 fnv1a(const std::vector<unsigned char>& bytes)
{
    // The hash starts from the standard FNV offset basis, which is also what an empty buffer
    // returns.
    quint64 h = 14695981039346656037ull;
    for (const unsigned char b : bytes) {
        // The xor has to come before the multiplication. The other order is FNV-1, a different
        // hash, and would match none of the recorded sums.
        h ^= b;
        // The product is meant to overflow: unsigned arithmetic wraps modulo 2^64, the same on
        // every platform.
        h *= 1099511628211ull;
    }
    return h;
}

bool printing()
{
    // Qt returns 0 when the variable is unset or is not a number, so comparison against the
    // recorded sums is the default and only a value that parses as 1 turns printing on.
    return qEnvironmentVariableIntValue("TESSALINE_PRINT_CHECKSUMS") == 1;
}

// The scalar path has to stay first. Both tests walk this array in order, keep the scalar bytes
// when they meet them and compare each later path with those bytes; a vector path placed ahead of
// it would be compared with an empty buffer.
const ov::simd_path all_paths[]
    = { ov::simd_path::scalar, ov::simd_path::sse2, ov::simd_path::avx2 };

// Checksums of the scalar results, taken before the vector code was rewritten.
const std::map<QString, quint64>& recorded()
{
    // Built on the first call and kept for the whole run. There are 380 entries, one for each test
    // row: 5 kinds by 12 scales make 60 enlargements, and 5 kinds by 4 sizes by 8 angles by 2
    // filters make 320 rotations. The key must equal the row name character for character, commas
    // and spaces included.
    static const std::map<QString, quint64> sums = {
        { "enlarge grey x2", 0x769f68c792425fcbull },
        { "enlarge grey x1.7", 0xd405598360200963ull },
        { "enlarge grey x1.065, groups at their widest", 0x1ef85996d7f85d75ull },
        { "enlarge grey x1.003, barely wider", 0x3cbbb5184f2c8a2full },
        { "enlarge grey x10.3", 0xa25c2ed81e4239a4ull },
        { "enlarge grey x100", 0x09acc0cdb79eefb0ull },
        { "enlarge grey x500, past the last source column", 0xccd8de1e5eba203aull },
        { "enlarge grey wider but less tall", 0x01a9d8a6f24744a7ull },
        { "enlarge grey taller but narrower", 0xee60f1701978e6dcull },
        { "enlarge grey one column to many", 0xdbd0dabfc8f7a2a5ull },
        { "enlarge grey narrower than a group", 0xf3c3a1d9911d3dc9ull },
        { "enlarge grey odd widths", 0xbb4b02b280528df2ull },
        { "enlarge FreeImage 8-bit x2", 0x548cb4e887e07476ull },
        { "enlarge FreeImage 8-bit x1.7", 0x04964618726a6696ull },
        { "enlarge FreeImage 8-bit x1.065, groups at their widest", 0xb87ee9eb2a125d25ull },
        { "enlarge FreeImage 8-bit x1.003, barely wider", 0xfe97c2f80367a254ull },
        { "enlarge FreeImage 8-bit x10.3", 0x46c4b96c65d930cfull },
        { "enlarge FreeImage 8-bit x100", 0x5194de949432450aull },
        { "enlarge FreeImage 8-bit x500, past the last source column", 0xdd7bcb6c7fa349c7ull },
        { "enlarge FreeImage 8-bit wider but less tall", 0x952201965d3d4763ull },
        { "enlarge FreeImage 8-bit taller but narrower", 0x27894777870df7d7ull },
        { "enlarge FreeImage 8-bit one column to many", 0x3674fc7ab8ce6c65ull },
        { "enlarge FreeImage 8-bit narrower than a group", 0x97740e08f4e76edaull },
        { "enlarge FreeImage 8-bit odd widths", 0x077af05f4a52ba28ull },
        { "enlarge argb x2", 0xcdd882f4b30b00a7ull },
        { "enlarge argb x1.7", 0x4cb8c5c7d0c4c1a8ull },
        { "enlarge argb x1.065, groups at their widest", 0x2f766048517cf184ull },
        { "enlarge argb x1.003, barely wider", 0x0f7da5de540de3f4ull },
        { "enlarge argb x10.3", 0x0766b9e492df294aull },
        { "enlarge argb x100", 0xb85ff340bf8c050aull },
        { "enlarge argb x500, past the last source column", 0x4d5fdac3176f91beull },
        { "enlarge argb wider but less tall", 0x526ec1992bdfd096ull },
        { "enlarge argb taller but narrower", 0x5a7ded610429a3b4ull },
        { "enlarge argb one column to many", 0x6588c46ca3e36aa5ull },
        { "enlarge argb narrower than a group", 0x5c261a31ca13f7f2ull },
        { "enlarge argb odd widths", 0xaaf3ea956e865918ull },
        { "enlarge crossbreed x2", 0xc30898a1ede8cbc1ull },
        { "enlarge crossbreed x1.7", 0xaf9457985c5c7e65ull },
        { "enlarge crossbreed x1.065, groups at their widest", 0x030a520cbf6000b2ull },
        { "enlarge crossbreed x1.003, barely wider", 0x2c65ca0aa842a7c5ull },
        { "enlarge crossbreed x10.3", 0x2f1ef89cb02e4f2cull },
        { "enlarge crossbreed x100", 0x349a56a3bfc9a404ull },
        { "enlarge crossbreed x500, past the last source column", 0xab78588dc0b34c14ull },
        { "enlarge crossbreed wider but less tall", 0x9ea4669440c7871bull },
        { "enlarge crossbreed taller but narrower", 0xa01f067750fbe847ull },
        { "enlarge crossbreed one column to many", 0x92a4303ee3133025ull },
        { "enlarge crossbreed narrower than a group", 0x77e6363474d090b6ull },
        { "enlarge crossbreed odd widths", 0x496514ce7334d801ull },
        { "enlarge FreeImage 32-bit x2", 0x429aa1345d28b3dfull },
        { "enlarge FreeImage 32-bit x1.7", 0x086e869c69f46545ull },
        { "enlarge FreeImage 32-bit x1.065, groups at their widest", 0xec15f5e381d67606ull },
        { "enlarge FreeImage 32-bit x1.003, barely wider", 0x518563e08fc268b6ull },
        { "enlarge FreeImage 32-bit x10.3", 0xa5f785ca22e4b3bbull },
        { "enlarge FreeImage 32-bit x100", 0x5053498c42f67a6cull },
        { "enlarge FreeImage 32-bit x500, past the last source column", 0x7dafb05e13769ea0ull },
        { "enlarge FreeImage 32-bit wider but less tall", 0x395bbae71c7de29dull },
        { "enlarge FreeImage 32-bit taller but narrower", 0x84cc7631ddad74a4ull },
        { "enlarge FreeImage 32-bit one column to many", 0xcfcac4a784b95525ull },
        { "enlarge FreeImage 32-bit narrower than a group", 0x4dd6b2668396c9baull },
        { "enlarge FreeImage 32-bit odd widths", 0xbbf18846e1a47435ull },
        { "rotate grey 256 x 64 by 30 nearest", 0x86ca195e153e0502ull },
        { "rotate grey 256 x 64 by 30 bilinear", 0x92ef6faa0526d287ull },
        { "rotate grey 256 x 64 by -45 nearest", 0x46db449ceec6a9b3ull },
        { "rotate grey 256 x 64 by -45 bilinear", 0x4b6acc4375dcc75eull },
        { "rotate grey 256 x 64 by 137.5 nearest", 0x06bd9a922cc68ff2ull },
        { "rotate grey 256 x 64 by 137.5 bilinear", 0x0b5bab19cabfa083ull },
        { "rotate grey 256 x 64 by 90 nearest", 0xd4a087c1c8b89607ull },
        { "rotate grey 256 x 64 by 90 bilinear", 0xd4a087c1c8b89607ull },
        { "rotate grey 256 x 64 by 180 nearest", 0xf774db9f9a8fd00cull },
        { "rotate grey 256 x 64 by 180 bilinear", 0xf774db9f9a8fd00cull },
        { "rotate grey 256 x 64 by 0.001 nearest", 0x17a09a0b53063f13ull },
        { "rotate grey 256 x 64 by 0.001 bilinear", 0x2ba862d05b1bc25dull },
        { "rotate grey 256 x 64 by -0.37 nearest", 0xa62885d08cc857f4ull },
        { "rotate grey 256 x 64 by -0.37 bilinear", 0xedd18bb947ff38e7ull },
        { "rotate grey 256 x 64 by 359.9 nearest", 0x17a09a0b53063f13ull },
        { "rotate grey 256 x 64 by 359.9 bilinear", 0xd70457246907fa0cull },
        { "rotate grey 301 x 77 by 30 nearest", 0xac5f43f7c4b14b7eull },
        { "rotate grey 301 x 77 by 30 bilinear", 0x5f7e6d6bd62dea5full },
        { "rotate grey 301 x 77 by -45 nearest", 0x240f177b8ca266e8ull },
        { "rotate grey 301 x 77 by -45 bilinear", 0x017aa2a652bca451ull },
        { "rotate grey 301 x 77 by 137.5 nearest", 0x53765434e6dda65aull },
        { "rotate grey 301 x 77 by 137.5 bilinear", 0x5fec70873f895c90ull },
        { "rotate grey 301 x 77 by 90 nearest", 0xe7fe67ea9cf590bdull },
        { "rotate grey 301 x 77 by 90 bilinear", 0xe7fe67ea9cf590bdull },
        { "rotate grey 301 x 77 by 180 nearest", 0x6b51fdff6728cfb4ull },
        { "rotate grey 301 x 77 by 180 bilinear", 0x6b51fdff6728cfb4ull },
        { "rotate grey 301 x 77 by 0.001 nearest", 0x786223358982f824ull },
        { "rotate grey 301 x 77 by 0.001 bilinear", 0xf08a24499f72a9c8ull },
        { "rotate grey 301 x 77 by -0.37 nearest", 0x0c3e0f643dc5d279ull },
        { "rotate grey 301 x 77 by -0.37 bilinear", 0x0f4682d92368be9bull },
        { "rotate grey 301 x 77 by 359.9 nearest", 0x786223358982f824ull },
        { "rotate grey 301 x 77 by 359.9 bilinear", 0x86afbc97ade49681ull },
        { "rotate grey 64 x 300 by 30 nearest", 0x848235044b76b80cull },
        { "rotate grey 64 x 300 by 30 bilinear", 0xe1aa701920c50792ull },
        { "rotate grey 64 x 300 by -45 nearest", 0x3075b79a180049ceull },
        { "rotate grey 64 x 300 by -45 bilinear", 0x48c8aadd6ed0d11eull },
        { "rotate grey 64 x 300 by 137.5 nearest", 0x0c7da07e7892c0fcull },
        { "rotate grey 64 x 300 by 137.5 bilinear", 0xc24536e4f303070bull },
        { "rotate grey 64 x 300 by 90 nearest", 0x3c8b13baa32aa836ull },
        { "rotate grey 64 x 300 by 90 bilinear", 0x3c8b13baa32aa836ull },
        { "rotate grey 64 x 300 by 180 nearest", 0x8dd1f24e3e073117ull },
        { "rotate grey 64 x 300 by 180 bilinear", 0x8dd1f24e3e073117ull },
        { "rotate grey 64 x 300 by 0.001 nearest", 0x2ec3229718d13a78ull },
        { "rotate grey 64 x 300 by 0.001 bilinear", 0xa1f1453ea1ab7928ull },
        { "rotate grey 64 x 300 by -0.37 nearest", 0x7339cb3c990387deull },
        { "rotate grey 64 x 300 by -0.37 bilinear", 0xff2dbcb62924efbfull },
        { "rotate grey 64 x 300 by 359.9 nearest", 0x2ec3229718d13a78ull },
        { "rotate grey 64 x 300 by 359.9 bilinear", 0x63a909562ae0d9f9ull },
        { "rotate grey 17 x 9 by 30 nearest", 0x9032720546ae7cdfull },
        { "rotate grey 17 x 9 by 30 bilinear", 0x07fa5d0dff55c535ull },
        { "rotate grey 17 x 9 by -45 nearest", 0xbe33befe5d0b5ef9ull },
        { "rotate grey 17 x 9 by -45 bilinear", 0x2be1c868384ab5faull },
        { "rotate grey 17 x 9 by 137.5 nearest", 0x3a971bc61b1104ccull },
        { "rotate grey 17 x 9 by 137.5 bilinear", 0x06bc811871799786ull },
        { "rotate grey 17 x 9 by 90 nearest", 0x23a77522afe3d0bcull },
        { "rotate grey 17 x 9 by 90 bilinear", 0x23a77522afe3d0bcull },
        { "rotate grey 17 x 9 by 180 nearest", 0x9db993e4e536e69eull },
        { "rotate grey 17 x 9 by 180 bilinear", 0x9db993e4e536e69eull },
        { "rotate grey 17 x 9 by 0.001 nearest", 0xf319d18774683bd1ull },
        { "rotate grey 17 x 9 by 0.001 bilinear", 0xf319d18774683bd1ull },
        { "rotate grey 17 x 9 by -0.37 nearest", 0xf319d18774683bd1ull },
        { "rotate grey 17 x 9 by -0.37 bilinear", 0xaf561b58d8d9bd90ull },
        { "rotate grey 17 x 9 by 359.9 nearest", 0xf319d18774683bd1ull },
        { "rotate grey 17 x 9 by 359.9 bilinear", 0x0c9770b235cf62eeull },
        { "rotate rgb 256 x 64 by 30 nearest", 0xeafd8041d000fafeull },
        { "rotate rgb 256 x 64 by 30 bilinear", 0xd7582984e53e959aull },
        { "rotate rgb 256 x 64 by -45 nearest", 0xe7f0d5754d4f5aa0ull },
        { "rotate rgb 256 x 64 by -45 bilinear", 0xf95b5aadbb1241beull },
        { "rotate rgb 256 x 64 by 137.5 nearest", 0xdc60d7281410cb74ull },
        { "rotate rgb 256 x 64 by 137.5 bilinear", 0x57d1b77066ff2d1aull },
        { "rotate rgb 256 x 64 by 90 nearest", 0xbfcbd353e3ee9990ull },
        { "rotate rgb 256 x 64 by 90 bilinear", 0xbfcbd353e3ee9990ull },
        { "rotate rgb 256 x 64 by 180 nearest", 0x141f94e67674fa07ull },
        { "rotate rgb 256 x 64 by 180 bilinear", 0x141f94e67674fa07ull },
        { "rotate rgb 256 x 64 by 0.001 nearest", 0xfb5dca0fcc7e5f59ull },
        { "rotate rgb 256 x 64 by 0.001 bilinear", 0x17c9ddd95571319eull },
        { "rotate rgb 256 x 64 by -0.37 nearest", 0x5b958b38782f9680ull },
        { "rotate rgb 256 x 64 by -0.37 bilinear", 0x1b52144b81aedd0full },
        { "rotate rgb 256 x 64 by 359.9 nearest", 0xfb5dca0fcc7e5f59ull },
        { "rotate rgb 256 x 64 by 359.9 bilinear", 0x690c919f974dfbb7ull },
        { "rotate rgb 301 x 77 by 30 nearest", 0xf2cba713d7a375bdull },
        { "rotate rgb 301 x 77 by 30 bilinear", 0x7e29873105ffee84ull },
        { "rotate rgb 301 x 77 by -45 nearest", 0xa0a601acd79b795aull },
        { "rotate rgb 301 x 77 by -45 bilinear", 0x91dd82e6159daa3eull },
        { "rotate rgb 301 x 77 by 137.5 nearest", 0xf1a9d65f72ed6464ull },
        { "rotate rgb 301 x 77 by 137.5 bilinear", 0x26f4cb729470da28ull },
        { "rotate rgb 301 x 77 by 90 nearest", 0xd019feb47a76cbddull },
        { "rotate rgb 301 x 77 by 90 bilinear", 0xd019feb47a76cbddull },
        { "rotate rgb 301 x 77 by 180 nearest", 0x496ba718aefc5fb8ull },
        { "rotate rgb 301 x 77 by 180 bilinear", 0x496ba718aefc5fb8ull },
        { "rotate rgb 301 x 77 by 0.001 nearest", 0x335f7589b506da35ull },
        { "rotate rgb 301 x 77 by 0.001 bilinear", 0xa735cad0abacf7ddull },
        { "rotate rgb 301 x 77 by -0.37 nearest", 0xfce7146eb044ce66ull },
        { "rotate rgb 301 x 77 by -0.37 bilinear", 0xcfa850e8bf968546ull },
        { "rotate rgb 301 x 77 by 359.9 nearest", 0x335f7589b506da35ull },
        { "rotate rgb 301 x 77 by 359.9 bilinear", 0xa8b66c4518054ba9ull },
        { "rotate rgb 64 x 300 by 30 nearest", 0xe18fd026d7d531a7ull },
        { "rotate rgb 64 x 300 by 30 bilinear", 0xea0d53540491b4e4ull },
        { "rotate rgb 64 x 300 by -45 nearest", 0xf1a11c67962bef0bull },
        { "rotate rgb 64 x 300 by -45 bilinear", 0xcae55f9d3b373c08ull },
        { "rotate rgb 64 x 300 by 137.5 nearest", 0x131b0f03e0cfe1e1ull },
        { "rotate rgb 64 x 300 by 137.5 bilinear", 0x98cb5ea953b614b4ull },
        { "rotate rgb 64 x 300 by 90 nearest", 0xc1768464af2ea0deull },
        { "rotate rgb 64 x 300 by 90 bilinear", 0xc1768464af2ea0deull },
        { "rotate rgb 64 x 300 by 180 nearest", 0x8ad380c237fb5239ull },
        { "rotate rgb 64 x 300 by 180 bilinear", 0x8ad380c237fb5239ull },
        { "rotate rgb 64 x 300 by 0.001 nearest", 0xda80ff43c2444989ull },
        { "rotate rgb 64 x 300 by 0.001 bilinear", 0x99d0c5549badfdd4ull },
        { "rotate rgb 64 x 300 by -0.37 nearest", 0xaf5ba96a6860dc02ull },
        { "rotate rgb 64 x 300 by -0.37 bilinear", 0x6460e6f5073270d0ull },
        { "rotate rgb 64 x 300 by 359.9 nearest", 0xda80ff43c2444989ull },
        { "rotate rgb 64 x 300 by 359.9 bilinear", 0x30603a56a2a368d0ull },
        { "rotate rgb 17 x 9 by 30 nearest", 0x8cf64a184f3562a6ull },
        { "rotate rgb 17 x 9 by 30 bilinear", 0x4ba07140e6ecaca9ull },
        { "rotate rgb 17 x 9 by -45 nearest", 0x8bcf20d06a96cd2eull },
        { "rotate rgb 17 x 9 by -45 bilinear", 0xea02f56b069e50e5ull },
        { "rotate rgb 17 x 9 by 137.5 nearest", 0x403d8bbf48304ff9ull },
        { "rotate rgb 17 x 9 by 137.5 bilinear", 0xeb1bc9cf9dee6160ull },
        { "rotate rgb 17 x 9 by 90 nearest", 0xf2edd93cf300e532ull },
        { "rotate rgb 17 x 9 by 90 bilinear", 0xf2edd93cf300e532ull },
        { "rotate rgb 17 x 9 by 180 nearest", 0xc5ea3935fbe15c27ull },
        { "rotate rgb 17 x 9 by 180 bilinear", 0xc5ea3935fbe15c27ull },
        { "rotate rgb 17 x 9 by 0.001 nearest", 0x1c02de03d83ca72full },
        { "rotate rgb 17 x 9 by 0.001 bilinear", 0x1c02de03d83ca72full },
        { "rotate rgb 17 x 9 by -0.37 nearest", 0x1c02de03d83ca72full },
        { "rotate rgb 17 x 9 by -0.37 bilinear", 0x22c2abee162aa522ull },
        { "rotate rgb 17 x 9 by 359.9 nearest", 0x1c02de03d83ca72full },
        { "rotate rgb 17 x 9 by 359.9 bilinear", 0x762fb5c1256f5207ull },
        { "rotate argb 256 x 64 by 30 nearest", 0xe2905b91ca3f83e3ull },
        { "rotate argb 256 x 64 by 30 bilinear", 0xa519859e4c3bcc04ull },
        { "rotate argb 256 x 64 by -45 nearest", 0xa0c0a69d76dd801full },
        { "rotate argb 256 x 64 by -45 bilinear", 0x4b59973d6fe6c7e1ull },
        { "rotate argb 256 x 64 by 137.5 nearest", 0x6dcd8f332447282bull },
        { "rotate argb 256 x 64 by 137.5 bilinear", 0x108395056fab9be2ull },
        { "rotate argb 256 x 64 by 90 nearest", 0xe1571008c12a9992ull },
        { "rotate argb 256 x 64 by 90 bilinear", 0xe1571008c12a9992ull },
        { "rotate argb 256 x 64 by 180 nearest", 0xfe6f40eeee466db2ull },
        { "rotate argb 256 x 64 by 180 bilinear", 0xfe6f40eeee466db2ull },
        { "rotate argb 256 x 64 by 0.001 nearest", 0x23788f3f66d9f1e2ull },
        { "rotate argb 256 x 64 by 0.001 bilinear", 0x101e7ee7fb4beb63ull },
        { "rotate argb 256 x 64 by -0.37 nearest", 0x7652f42dcb38d09full },
        { "rotate argb 256 x 64 by -0.37 bilinear", 0x7cf77d648b35ee8cull },
        { "rotate argb 256 x 64 by 359.9 nearest", 0x23788f3f66d9f1e2ull },
        { "rotate argb 256 x 64 by 359.9 bilinear", 0x3e3ad93645fb3dc2ull },
        { "rotate argb 301 x 77 by 30 nearest", 0xd475dc3e0be844f2ull },
        { "rotate argb 301 x 77 by 30 bilinear", 0xda06bbbdff92ea51ull },
        { "rotate argb 301 x 77 by -45 nearest", 0x4e777bceb0c84ac7ull },
        { "rotate argb 301 x 77 by -45 bilinear", 0x5cb78fac01e3df5aull },
        { "rotate argb 301 x 77 by 137.5 nearest", 0xf577b98b0d772283ull },
        { "rotate argb 301 x 77 by 137.5 bilinear", 0xfdf0f06af6884254ull },
        { "rotate argb 301 x 77 by 90 nearest", 0xf5cc8a8ceaf2f6dcull },
        { "rotate argb 301 x 77 by 90 bilinear", 0xf5cc8a8ceaf2f6dcull },
        { "rotate argb 301 x 77 by 180 nearest", 0x491db90a05cf4bf7ull },
        { "rotate argb 301 x 77 by 180 bilinear", 0x491db90a05cf4bf7ull },
        { "rotate argb 301 x 77 by 0.001 nearest", 0x2b14d80c01be3b05ull },
        { "rotate argb 301 x 77 by 0.001 bilinear", 0xd0101e5a69916649ull },
        { "rotate argb 301 x 77 by -0.37 nearest", 0x500167402d498977ull },
        { "rotate argb 301 x 77 by -0.37 bilinear", 0x0bee07540b8b79bcull },
        { "rotate argb 301 x 77 by 359.9 nearest", 0x2b14d80c01be3b05ull },
        { "rotate argb 301 x 77 by 359.9 bilinear", 0xc07bab05e8ff43b8ull },
        { "rotate argb 64 x 300 by 30 nearest", 0x14ee135ed1be763aull },
        { "rotate argb 64 x 300 by 30 bilinear", 0xa2d9e4056b5632caull },
        { "rotate argb 64 x 300 by -45 nearest", 0x0feb4ce7391c58f1ull },
        { "rotate argb 64 x 300 by -45 bilinear", 0xcbca7e038ab697bbull },
        { "rotate argb 64 x 300 by 137.5 nearest", 0x9fba71d09997ad1aull },
        { "rotate argb 64 x 300 by 137.5 bilinear", 0x56d97fff59eeb60bull },
        { "rotate argb 64 x 300 by 90 nearest", 0xf15df1035de3248aull },
        { "rotate argb 64 x 300 by 90 bilinear", 0xf15df1035de3248aull },
        { "rotate argb 64 x 300 by 180 nearest", 0xa33c3c81a3e2eeb8ull },
        { "rotate argb 64 x 300 by 180 bilinear", 0xa33c3c81a3e2eeb8ull },
        { "rotate argb 64 x 300 by 0.001 nearest", 0xba25128cd8760e00ull },
        { "rotate argb 64 x 300 by 0.001 bilinear", 0x9cc3a8772184f098ull },
        { "rotate argb 64 x 300 by -0.37 nearest", 0xab80eea5494143ddull },
        { "rotate argb 64 x 300 by -0.37 bilinear", 0x985dcfb460ea06bfull },
        { "rotate argb 64 x 300 by 359.9 nearest", 0xba25128cd8760e00ull },
        { "rotate argb 64 x 300 by 359.9 bilinear", 0x0b86daf24a49b1d1ull },
        { "rotate argb 17 x 9 by 30 nearest", 0xc2a33c00165acadcull },
        { "rotate argb 17 x 9 by 30 bilinear", 0x79ea12763e163474ull },
        { "rotate argb 17 x 9 by -45 nearest", 0xa0ca7875be5ce59aull },
        { "rotate argb 17 x 9 by -45 bilinear", 0xbeec63b68fc9f5dfull },
        { "rotate argb 17 x 9 by 137.5 nearest", 0x1c1853d151dedfc5ull },
        { "rotate argb 17 x 9 by 137.5 bilinear", 0x96290604f84bd6d5ull },
        { "rotate argb 17 x 9 by 90 nearest", 0x84492a49a6fca11eull },
        { "rotate argb 17 x 9 by 90 bilinear", 0x84492a49a6fca11eull },
        { "rotate argb 17 x 9 by 180 nearest", 0x9bc4c13023536b4eull },
        { "rotate argb 17 x 9 by 180 bilinear", 0x9bc4c13023536b4eull },
        { "rotate argb 17 x 9 by 0.001 nearest", 0x849a9dc87f522802ull },
        { "rotate argb 17 x 9 by 0.001 bilinear", 0x849a9dc87f522802ull },
        { "rotate argb 17 x 9 by -0.37 nearest", 0x849a9dc87f522802ull },
        { "rotate argb 17 x 9 by -0.37 bilinear", 0x9a6895666aa5d098ull },
        { "rotate argb 17 x 9 by 359.9 nearest", 0x849a9dc87f522802ull },
        { "rotate argb 17 x 9 by 359.9 bilinear", 0xa0eca4e5d66b7abaull },
        { "rotate crossbreed 256 x 64 by 30 nearest", 0xbe8c67a0e2a8ac89ull },
        { "rotate crossbreed 256 x 64 by 30 bilinear", 0xf90816dae90e8a48ull },
        { "rotate crossbreed 256 x 64 by -45 nearest", 0x5b0b720926b4e76aull },
        { "rotate crossbreed 256 x 64 by -45 bilinear", 0x60947b7a1c0bdfecull },
        { "rotate crossbreed 256 x 64 by 137.5 nearest", 0x47b42a572c9b708eull },
        { "rotate crossbreed 256 x 64 by 137.5 bilinear", 0xb6acae6328ede640ull },
        { "rotate crossbreed 256 x 64 by 90 nearest", 0x150637f7c83011c1ull },
        { "rotate crossbreed 256 x 64 by 90 bilinear", 0x150637f7c83011c1ull },
        { "rotate crossbreed 256 x 64 by 180 nearest", 0xb25abaa8b574c887ull },
        { "rotate crossbreed 256 x 64 by 180 bilinear", 0xb25abaa8b574c887ull },
        { "rotate crossbreed 256 x 64 by 0.001 nearest", 0x2971f292d35cad15ull },
        { "rotate crossbreed 256 x 64 by 0.001 bilinear", 0x740dc5efd3d75671ull },
        { "rotate crossbreed 256 x 64 by -0.37 nearest", 0x9b2a9b5e542f2371ull },
        { "rotate crossbreed 256 x 64 by -0.37 bilinear", 0xe7c973823687221aull },
        { "rotate crossbreed 256 x 64 by 359.9 nearest", 0x2971f292d35cad15ull },
        { "rotate crossbreed 256 x 64 by 359.9 bilinear", 0x78da55667bb32e0full },
        { "rotate crossbreed 301 x 77 by 30 nearest", 0xc8eaf28235d758f8ull },
        { "rotate crossbreed 301 x 77 by 30 bilinear", 0x98df4c4109d77741ull },
        { "rotate crossbreed 301 x 77 by -45 nearest", 0xdbb69ba58cdcb241ull },
        { "rotate crossbreed 301 x 77 by -45 bilinear", 0x6c5eb5d5a49c589bull },
        { "rotate crossbreed 301 x 77 by 137.5 nearest", 0x7c6991f2deaf0751ull },
        { "rotate crossbreed 301 x 77 by 137.5 bilinear", 0xc42162af20e71d78ull },
        { "rotate crossbreed 301 x 77 by 90 nearest", 0x7ddcd8e588531a8eull },
        { "rotate crossbreed 301 x 77 by 90 bilinear", 0x7ddcd8e588531a8eull },
        { "rotate crossbreed 301 x 77 by 180 nearest", 0x41ec4c1b6f711f4eull },
        { "rotate crossbreed 301 x 77 by 180 bilinear", 0x41ec4c1b6f711f4eull },
        { "rotate crossbreed 301 x 77 by 0.001 nearest", 0xd717e205ad9c287bull },
        { "rotate crossbreed 301 x 77 by 0.001 bilinear", 0xc3c2b3be74b340e6ull },
        { "rotate crossbreed 301 x 77 by -0.37 nearest", 0xcb370af4331b263aull },
        { "rotate crossbreed 301 x 77 by -0.37 bilinear", 0x56669af5eae7977bull },
        { "rotate crossbreed 301 x 77 by 359.9 nearest", 0xd717e205ad9c287bull },
        { "rotate crossbreed 301 x 77 by 359.9 bilinear", 0x677eee2cfb1f78d5ull },
        { "rotate crossbreed 64 x 300 by 30 nearest", 0x4b13cba1b548b090ull },
        { "rotate crossbreed 64 x 300 by 30 bilinear", 0xd21af03d4b4d4cc3ull },
        { "rotate crossbreed 64 x 300 by -45 nearest", 0x80ed8444e0a5528dull },
        { "rotate crossbreed 64 x 300 by -45 bilinear", 0xaeb2a05e9ddc7f59ull },
        { "rotate crossbreed 64 x 300 by 137.5 nearest", 0xda2c56c27f02e3d1ull },
        { "rotate crossbreed 64 x 300 by 137.5 bilinear", 0x7243858b202f37a1ull },
        { "rotate crossbreed 64 x 300 by 90 nearest", 0xd4814ab6a2633f5cull },
        { "rotate crossbreed 64 x 300 by 90 bilinear", 0xd4814ab6a2633f5cull },
        { "rotate crossbreed 64 x 300 by 180 nearest", 0x28465014d58a784full },
        { "rotate crossbreed 64 x 300 by 180 bilinear", 0x28465014d58a784full },
        { "rotate crossbreed 64 x 300 by 0.001 nearest", 0x70cb0775c74c4ff2ull },
        { "rotate crossbreed 64 x 300 by 0.001 bilinear", 0xec0557e0014020a4ull },
        { "rotate crossbreed 64 x 300 by -0.37 nearest", 0x9ed1bfe591252e66ull },
        { "rotate crossbreed 64 x 300 by -0.37 bilinear", 0xae745d3b316a0e0eull },
        { "rotate crossbreed 64 x 300 by 359.9 nearest", 0x70cb0775c74c4ff2ull },
        { "rotate crossbreed 64 x 300 by 359.9 bilinear", 0xa9a9b5ca4ea7fcc2ull },
        { "rotate crossbreed 17 x 9 by 30 nearest", 0x3e949eef4e3744f2ull },
        { "rotate crossbreed 17 x 9 by 30 bilinear", 0xb8b68dcf0a1003caull },
        { "rotate crossbreed 17 x 9 by -45 nearest", 0x2828cc8d80daa76eull },
        { "rotate crossbreed 17 x 9 by -45 bilinear", 0xb259775fbfbb3b78ull },
        { "rotate crossbreed 17 x 9 by 137.5 nearest", 0x1cc635349757cdcdull },
        { "rotate crossbreed 17 x 9 by 137.5 bilinear", 0x20e0e53c96800b64ull },
        { "rotate crossbreed 17 x 9 by 90 nearest", 0x047006c3f90fd54bull },
        { "rotate crossbreed 17 x 9 by 90 bilinear", 0x047006c3f90fd54bull },
        { "rotate crossbreed 17 x 9 by 180 nearest", 0x65c4570f539b7a78ull },
        { "rotate crossbreed 17 x 9 by 180 bilinear", 0x65c4570f539b7a78ull },
        { "rotate crossbreed 17 x 9 by 0.001 nearest", 0x25194f18de5e404full },
        { "rotate crossbreed 17 x 9 by 0.001 bilinear", 0x25194f18de5e404full },
        { "rotate crossbreed 17 x 9 by -0.37 nearest", 0x25194f18de5e404full },
        { "rotate crossbreed 17 x 9 by -0.37 bilinear", 0xc4177e972f5b1632ull },
        { "rotate crossbreed 17 x 9 by 359.9 nearest", 0x25194f18de5e404full },
        { "rotate crossbreed 17 x 9 by 359.9 bilinear", 0x0a6f707da911cf9cull },
        { "rotate FreeImage 32-bit 256 x 64 by 30 nearest", 0x2eb9acb7849fd040ull },
        { "rotate FreeImage 32-bit 256 x 64 by 30 bilinear", 0x30fa320c2364ada9ull },
        { "rotate FreeImage 32-bit 256 x 64 by -45 nearest", 0xc730f1dfd936e8d8ull },
        { "rotate FreeImage 32-bit 256 x 64 by -45 bilinear", 0xa7f56542a4546692ull },
        { "rotate FreeImage 32-bit 256 x 64 by 137.5 nearest", 0x570aec86215445f2ull },
        { "rotate FreeImage 32-bit 256 x 64 by 137.5 bilinear", 0x0b6ce3852ce45e02ull },
        { "rotate FreeImage 32-bit 256 x 64 by 90 nearest", 0x18e5574e9c74f812ull },
        { "rotate FreeImage 32-bit 256 x 64 by 90 bilinear", 0x18e5574e9c74f812ull },
        { "rotate FreeImage 32-bit 256 x 64 by 180 nearest", 0x3d8a2f7fb896b903ull },
        { "rotate FreeImage 32-bit 256 x 64 by 180 bilinear", 0x3d8a2f7fb896b903ull },
        { "rotate FreeImage 32-bit 256 x 64 by 0.001 nearest", 0xa517e932413d6f7bull },
        { "rotate FreeImage 32-bit 256 x 64 by 0.001 bilinear", 0xa6d88d7fe1b4225bull },
        { "rotate FreeImage 32-bit 256 x 64 by -0.37 nearest", 0xb0435612efb457a5ull },
        { "rotate FreeImage 32-bit 256 x 64 by -0.37 bilinear", 0xf18db1a2dee34762ull },
        { "rotate FreeImage 32-bit 256 x 64 by 359.9 nearest", 0xa517e932413d6f7bull },
        { "rotate FreeImage 32-bit 256 x 64 by 359.9 bilinear", 0x437158d1630f2ae9ull },
        { "rotate FreeImage 32-bit 301 x 77 by 30 nearest", 0x5f1382f46dae8ec0ull },
        { "rotate FreeImage 32-bit 301 x 77 by 30 bilinear", 0xf6c9483487dec5c4ull },
        { "rotate FreeImage 32-bit 301 x 77 by -45 nearest", 0x6a6ab95da80ddfbfull },
        { "rotate FreeImage 32-bit 301 x 77 by -45 bilinear", 0xc86e3488c26d49e0ull },
        { "rotate FreeImage 32-bit 301 x 77 by 137.5 nearest", 0xde457411311b8199ull },
        { "rotate FreeImage 32-bit 301 x 77 by 137.5 bilinear", 0x70d90e04816a1227ull },
        { "rotate FreeImage 32-bit 301 x 77 by 90 nearest", 0x7a3a14ff15703466ull },
        { "rotate FreeImage 32-bit 301 x 77 by 90 bilinear", 0x7a3a14ff15703466ull },
        { "rotate FreeImage 32-bit 301 x 77 by 180 nearest", 0x91202a40cc53329full },
        { "rotate FreeImage 32-bit 301 x 77 by 180 bilinear", 0x91202a40cc53329full },
        { "rotate FreeImage 32-bit 301 x 77 by 0.001 nearest", 0x96d53e4242728b5cull },
        { "rotate FreeImage 32-bit 301 x 77 by 0.001 bilinear", 0x8f0aa6a2e39ead09ull },
        { "rotate FreeImage 32-bit 301 x 77 by -0.37 nearest", 0x68f53ee36854ab5dull },
        { "rotate FreeImage 32-bit 301 x 77 by -0.37 bilinear", 0x483abc39f21f97c2ull },
        { "rotate FreeImage 32-bit 301 x 77 by 359.9 nearest", 0x96d53e4242728b5cull },
        { "rotate FreeImage 32-bit 301 x 77 by 359.9 bilinear", 0x13fd191c6edfd619ull },
        { "rotate FreeImage 32-bit 64 x 300 by 30 nearest", 0xfb3459c01db8a721ull },
        { "rotate FreeImage 32-bit 64 x 300 by 30 bilinear", 0x9bf6cd00cc92963aull },
        { "rotate FreeImage 32-bit 64 x 300 by -45 nearest", 0xeed0d9347aeacfd0ull },
        { "rotate FreeImage 32-bit 64 x 300 by -45 bilinear", 0x5511008b86a659c1ull },
        { "rotate FreeImage 32-bit 64 x 300 by 137.5 nearest", 0xc096eaa6e2fa5d09ull },
        { "rotate FreeImage 32-bit 64 x 300 by 137.5 bilinear", 0x7dced3a17808e350ull },
        { "rotate FreeImage 32-bit 64 x 300 by 90 nearest", 0xabdbb6ffa48ea3e8ull },
        { "rotate FreeImage 32-bit 64 x 300 by 90 bilinear", 0xabdbb6ffa48ea3e8ull },
        { "rotate FreeImage 32-bit 64 x 300 by 180 nearest", 0x7256558adabd37b3ull },
        { "rotate FreeImage 32-bit 64 x 300 by 180 bilinear", 0x7256558adabd37b3ull },
        { "rotate FreeImage 32-bit 64 x 300 by 0.001 nearest", 0x71c01d2ae11433aaull },
        { "rotate FreeImage 32-bit 64 x 300 by 0.001 bilinear", 0xc553356829fc06e8ull },
        { "rotate FreeImage 32-bit 64 x 300 by -0.37 nearest", 0x307b4aea48b99ec5ull },
        { "rotate FreeImage 32-bit 64 x 300 by -0.37 bilinear", 0xb2d0f33965b0d9fbull },
        { "rotate FreeImage 32-bit 64 x 300 by 359.9 nearest", 0x71c01d2ae11433aaull },
        { "rotate FreeImage 32-bit 64 x 300 by 359.9 bilinear", 0xe45124c89c5d6636ull },
        { "rotate FreeImage 32-bit 17 x 9 by 30 nearest", 0xa856e8aaa309abfcull },
        { "rotate FreeImage 32-bit 17 x 9 by 30 bilinear", 0x36ce9273c1d53b42ull },
        { "rotate FreeImage 32-bit 17 x 9 by -45 nearest", 0x3909a6a2f53736a7ull },
        { "rotate FreeImage 32-bit 17 x 9 by -45 bilinear", 0x1fdaa01f36e1421eull },
        { "rotate FreeImage 32-bit 17 x 9 by 137.5 nearest", 0x617d8ed6d3b609c1ull },
        { "rotate FreeImage 32-bit 17 x 9 by 137.5 bilinear", 0x5ef05bfa7d863b82ull },
        { "rotate FreeImage 32-bit 17 x 9 by 90 nearest", 0xe2c6578742201423ull },
        { "rotate FreeImage 32-bit 17 x 9 by 90 bilinear", 0xe2c6578742201423ull },
        { "rotate FreeImage 32-bit 17 x 9 by 180 nearest", 0xa19788696a9efb5eull },
        { "rotate FreeImage 32-bit 17 x 9 by 180 bilinear", 0xa19788696a9efb5eull },
        { "rotate FreeImage 32-bit 17 x 9 by 0.001 nearest", 0x9b5ab511a44ba372ull },
        { "rotate FreeImage 32-bit 17 x 9 by 0.001 bilinear", 0x9b5ab511a44ba372ull },
        { "rotate FreeImage 32-bit 17 x 9 by -0.37 nearest", 0x9b5ab511a44ba372ull },
        { "rotate FreeImage 32-bit 17 x 9 by -0.37 bilinear", 0x262ba67bd2155efdull },
        { "rotate FreeImage 32-bit 17 x 9 by 359.9 nearest", 0x9b5ab511a44ba372ull },
        { "rotate FreeImage 32-bit 17 x 9 by 359.9 bilinear", 0x8724187be319a1baull },
    };
    // Every call returns a reference to the same map. The tests rely on that when they compare the
    // iterator from one call of recorded() with the end() of another, which would be undefined for
    // two separate maps.
    return sums;
}

} // namespace

// QtTest calls each private slot by name. A slot ending in _data fills the table for the slot with
// the same name without the suffix, which then runs once for each row. The two tests have the same
// shape and differ in the operation, the kinds and the output size.
class tst_image_resampling_equivalence : public QObject {
    Q_OBJECT

private slots:
    // QtTest recognises this name and calls the slot after every row of every test, also after a
    // row that failed.
    void cleanup();
    void enlargement_data();
    void enlargement();
    void rotation_data();
    void rotation();
};

void tst_image_resampling_equivalence::cleanup()
{
    // A failed comparison leaves a test early, so global settings are put back here and not at the
    // end of the test bodies. The loops change the worker count for each path and never restore it
    // themselves; without this the last count would carry over into the next row.
    ov::reset_image_simd_path();
    clear_workers();
}

void tst_image_resampling_equivalence::enlargement_data()
{
    // The columns are filled by position, so the order here must match the << chain at the end of
    // this function. The test reads them by name, and the QFETCH type has to be the same as the
    // column type.
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("to_w");
    QTest::addColumn<int>("to_h");
    // One enlargement case. The name goes into the row name and so into the checksum key, while
    // the four sizes decide the seed and the output, so changing either part needs a new entry in
    // recorded().
    struct scale {
        const char* name;
        int w, h, to_w, to_h;
    };
    // The factor in a name is that of the width; the height is scaled on its own. "x1.7" is 512 /
    // 301 = 1.701, and "x10.3" is 1003 / 97 = 10.34 across but only 40 / 9 = 4.4 down. The two
    // mixed rows enlarge one axis while they reduce the other, and "one column to many" has no
    // second source column to blend with.
    const scale scales[] = {
        { "x2", 300, 40, 600, 80 },
        { "x1.7", 301, 37, 512, 63 },
        { "x1.065, groups at their widest", 200, 30, 213, 32 },
        { "x1.003, barely wider", 331, 9, 332, 10 },
        { "x10.3", 97, 9, 1003, 40 },
        { "x100", 31, 5, 3100, 7 },
        { "x500, past the last source column", 2, 2, 1000, 3 },
        { "wider but less tall", 120, 60, 250, 30 },
        { "taller but narrower", 300, 20, 140, 50 },
        { "one column to many", 1, 10, 64, 20 },
        { "narrower than a group", 7, 5, 40, 9 },
        { "odd widths", 67, 13, 131, 29 },
    };
    // rgb is absent because the test body is compiled out for three-byte pixels; such a row would
    // pass without checking anything. Unlike the rotations, this table does include the 8-bit
    // FreeImage kind.
    for (int k : { grey, grey_freeimage, argb, argb_crossbreed, argb_freeimage })
        for (const scale& s : scales)
            QTest::newRow(qPrintable(QString("enlarge %1 %2").arg(kind_names[k], s.name)))
                << k << s.w << s.h << s.to_w << s.to_h;
}

// Enlarges one picture with each available path in turn. The vector results must equal the scalar
// bytes, and the scalar bytes must then match the recorded checksum. The first comparison tells
// which path went wrong and at which pixel, the second catches a change that all the paths share.
void tst_image_resampling_equivalence::enlargement()
{
    QFETCH(int, k);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, to_w);
    QFETCH(int, to_h);
    // Declared outside the lambda, so it covers the building of the source and the runs of all
    // paths, and ends with the function even when a check returns early. The checksum lines are
    // written to stderr, which is not the stream captured here.
    image_test::capture out(std::cout);
    // QCOMPARE and QVERIFY2 leave the enclosing function with a plain return when they fail, and
    // here that is the lambda. This works because the lambda returns void and because nothing
    // follows the with_kind call that would have to be skipped.
    with_kind(k, [&](auto t) {
        using Impl = typename decltype(t)::type;
        // The scaler takes no three-byte pixels.
        if constexpr (!std::is_same<Impl, simple3>::value) {
            // The seed depends only on the size and the kind, so the picture is the same in every
            // run, as fixed checksums require. For "x2" it is 300 * 131 + 40 * 7 = 39580 for grey
            // and 39581 for FreeImage 8-bit, so those two kinds get different pixels and their
            // sums are not expected to agree.
            const auto img = source_of<Impl>(k, w, h, std::uint32_t(w * 131 + h * 7 + k));
            // Empty until the first pass of the loop fills it, then the reference for the later
            // paths and the input of the checksum.
            std::vector<unsigned char> scalar;
            for (const ov::simd_path path : all_paths) {
                // Lives for one pass of the loop, so it is destroyed before the next path is
                // forced, also when the pass ends in continue. A path whose ok() is false is
                // skipped and does not fail the row, so the test can still run the remaining
                // paths.
                forced_path forced(path);
                if (!forced.ok())
                    continue;
                // SSE2 runs with a worker count of 1, the scalar and AVX2 paths with 3. The SSE2
                // comparison therefore also shows that the result does not depend on the worker
                // count, and the AVX2 one compares two runs with the same count.
                set_workers(path == ov::simd_path::sse2 ? 1 : 3);
                const std::vector<unsigned char> scaled = bytes_of(img.scaled_bilinear(to_w, to_h));
                // Checked before the pixels are compared, because first_difference is told only
                // the width and the pixel size, not the height. For "enlarge argb x2" the size is
                // 600 * 80 * 4 = 192000 bytes.
                QCOMPARE(scaled.size(), std::size_t(to_w) * to_h * bytes_per_pixel(k));
                // The first path only provides the reference. The continue skips the comparison,
                // which would set the buffer against itself.
                if (path == ov::simd_path::scalar) {
                    scalar = scaled;
                    continue;
                }
                // An empty string means that the buffers are equal; otherwise the text goes into
                // the failure message. The comparison is exact and has no tolerance, not even one
                // level.
                const QString difference
                    = first_difference(scaled, scalar, to_w, bytes_per_pixel(k));
                QVERIFY2(difference.isEmpty(),
                    qPrintable(QString("%1 path against the scalar one: %2")
                                   .arg(ov::simd_path_name(path), difference)));
            }
            // The tag is the name given to newRow, so it is the key of recorded() as it stands and
            // needs no separate table.
            const QString row = QString::fromLatin1(QTest::currentDataTag());
            // This comes after the loop, so the paths are still compared with each other while
            // printing. Only the comparison with the recorded sum is left out.
            if (printing()) {
                // The line has the form of an entry in recorded(), indentation and trailing comma
                // included, so the output can be pasted there. %016 keeps leading zeros, as in
                // 0x09acc0cdb79eefb0. What is printed is whatever the scalar path gives now, so
                // pasting it makes the present pixels the new reference.
                std::fprintf(stderr, "        { \"%s\", 0x%016llxull },\n", qPrintable(row),
                    static_cast<unsigned long long>(fnv1a(scalar)));
                return;
            }
            // The map is looked up with find and not with [], which would not compile on a const
            // map and would otherwise insert a zero for a missing name.
            const auto found = recorded().find(row);
            // A row without an entry fails, so a new scale or kind cannot go in without its
            // checksum. The check also has to come before found->second, as end() must not be
            // dereferenced.
            QVERIFY2(found != recorded().end(), "no recorded checksum");
            // One sum for each row is enough. Every vector path that ran has already been found
            // equal to the scalar bytes, so a match here holds for those paths too.
            QCOMPARE(fnv1a(scalar), found->second);
        }
    });
}

void tst_image_resampling_equivalence::rotation_data()
{
    // The same rule of position applies as for the enlargements. The angle column is float and not
    // double, so the values streamed into it and the QFETCH in the test must be float as well.
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<float>("angle");
    QTest::addColumn<bool>("bilinear");
    // A source size, which is also the size of the result, so unlike the enlargement table this
    // one needs no target columns.
    struct size {
        int w;
        int h;
    };
    // Wide enough for whole vector groups inside the source and groups that reach its edges.
    const size sizes[] = { { 256, 64 }, { 301, 77 }, { 64, 300 }, { 17, 9 } };
    // Two right angles, three oblique ones and three close to no turn at all. The row name prints
    // them with six significant digits, so 359.9f, stored as about 359.89999, still reads "359.9"
    // and matches its key. Two angles that differ only beyond the sixth digit would get the same
    // name.
    const float angles[] = { 30.0f, -45.0f, 137.5f, 90.0f, 180.0f, 0.001f, -0.37f, 359.9f };
    // The table has 5 * 4 * 8 * 2 = 320 rows. rgb is included here, since the rotation takes
    // three-byte pixels, and the 8-bit FreeImage kind is not. Adding a kind, a size or an angle
    // multiplies through the loops: one more angle needs 5 * 4 * 2 = 40 more checksums.
    for (int k : { grey, rgb, argb, argb_crossbreed, argb_freeimage })
        for (const size& s : sizes)
            for (const float a : angles)
                for (const bool bilinear : { false, true })
                    QTest::newRow(qPrintable(QString("rotate %1 %2 x %3 by %4 %5")
                                                 .arg(kind_names[k])
                                                 .arg(s.w)
                                                 .arg(s.h)
                                                 .arg(double(a))
                                                 .arg(bilinear ? "bilinear" : "nearest")))
                        << k << s.w << s.h << a << bilinear;
}

// Follows the same steps as enlargement(), with the rotation in place of the scaler. No if
// constexpr is needed around the body, because rotated() has to compile and work for all five
// image types.
void tst_image_resampling_equivalence::rotation()
{
    QFETCH(int, k);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(float, angle);
    QFETCH(bool, bilinear);
    image_test::capture out(std::cout);
    with_kind(k, [&](auto t) {
        using Impl = typename decltype(t)::type;
        // The seed leaves out the angle and the filter, so the 16 rows of one kind and size all
        // turn the same picture; for grey at 256 x 64 the seed is 256 * 31 + 64 = 8000. Their
        // checksums can therefore be compared with each other: at 90 and 180 degrees the nearest
        // and bilinear sums are equal, as no blending is needed there.
        const auto img = source_of<Impl>(k, w, h, std::uint32_t(w * 31 + h + k));
        std::vector<unsigned char> scalar;
        for (const ov::simd_path path : all_paths) {
            // The path has to be forced before rotated() is called and stay forced until it
            // returns, which the scope of one loop pass ensures.
            forced_path forced(path);
            if (!forced.ok())
                continue;
            // The counts are the same as in enlargement(), so here too the scalar reference and
            // the SSE2 run differ in both path and worker count.
            set_workers(path == ov::simd_path::sse2 ? 1 : 3);
            const std::vector<unsigned char> turned = bytes_of(img.rotated(angle, bilinear));
            // The result keeps the size of the source whatever the angle, even for a quarter turn:
            // FreeImage 32-bit at 64 x 300 gives 64 * 300 * 4 = 76800 bytes, still in rows of 64.
            // That is also why w can serve as the row width in the comparison below.
            QCOMPARE(turned.size(), std::size_t(w) * h * bytes_per_pixel(k));
            if (path == ov::simd_path::scalar) {
                scalar = turned;
                continue;
            }
            // Near the edges of the source the vector code has to agree with the scalar code on
            // which target pixels lie outside and what they are filled with, since background
            // pixels are compared like any others.
            const QString difference = first_difference(turned, scalar, w, bytes_per_pixel(k));
            QVERIFY2(difference.isEmpty(),
                qPrintable(QString("%1 path against the scalar one: %2")
                               .arg(ov::simd_path_name(path), difference)));
        }
        // The name includes the angle and the filter, which the seed does not, so each of the rows
        // that share a picture still finds a checksum of its own.
        const QString row = QString::fromLatin1(QTest::currentDataTag());
        if (printing()) {
            std::fprintf(stderr, "        { \"%s\", 0x%016llxull },\n", qPrintable(row),
                static_cast<unsigned long long>(fnv1a(scalar)));
            // Returns from the lambda before the lookup, so a row that has no entry yet can be
            // printed without failing.
            return;
        }
        const auto found = recorded().find(row);
        QVERIFY2(found != recorded().end(), "no recorded checksum");
        // The recorded sums show how fine this check is. At 359.9 degrees the nearest sum equals
        // that of 0.001 degrees, as a turn by 0.1 degree moves a point 150 pixels from the centre
        // by only 0.26 pixel, less than half. The bilinear sums differ, because the weights change
        // before the nearest pixel does.
        QCOMPARE(fnv1a(scalar), found->second);
    });
}

// Supplies a main() with a QCoreApplication, so the test runs without a display. The .moc file has
// to be included at the end because the Q_OBJECT class is defined in this source and not in a
// header.
QTEST_GUILESS_MAIN(tst_image_resampling_equivalence)
#include "tst_image_resampling_equivalence.moc"
