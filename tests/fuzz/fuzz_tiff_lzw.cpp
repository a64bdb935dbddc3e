// Our LZW codec for TIFF strips against libtiff's over arbitrary bytes, both ways. As codes: the
// first two bytes give the size asked for; where our decoder gives a strip, libtiff must give
// the same strip (where it declines, the loader hands the strip to libtiff anyway). As data: our
// encoder must give libtiff's bytes, and our decoder must get the data back from them.
#include "ov/image/tiff_lzw.h"

#include "ov_toolkit/ov/image/libtiff_strips.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t wanted = 1 + (std::size_t(data[0]) | (std::size_t(data[1]) << 8));
    const libtiff_strips::bytes codes(data + 2, data + size);

    // Exactly the room the decoder asks for, so that AddressSanitizer sees any write past it.
    std::vector<unsigned char> ours(wanted + ov::detail::lzw_output_slack);
    if (ov::detail::lzw_decode(codes.data(), codes.size(), ours.data(), wanted)) {
        ours.resize(wanted);
        libtiff_strips::bytes theirs;
        if (codes.empty() || !libtiff_strips::libtiff_decode(codes, wanted, wanted, theirs)
            || theirs != ours)
            std::abort();
    }

    if (!codes.empty()) {
        ov::detail::lzw_encoder encoder;
        encoder.start();
        // In two pieces, as rows come.
        const std::size_t half = std::size_t(data[0]) % codes.size();
        encoder.add(codes.data(), half);
        encoder.add(codes.data() + half, codes.size() - half);
        encoder.finish();
        const libtiff_strips::bytes encoded(encoder.data(), encoder.data() + encoder.size());
        if (encoded != libtiff_strips::libtiff_encode(codes))
            std::abort();
        std::vector<unsigned char> back(codes.size() + ov::detail::lzw_output_slack);
        if (!ov::detail::lzw_decode(encoded.data(), encoded.size(), back.data(), codes.size())
            || !std::equal(codes.begin(), codes.end(), back.begin()))
            std::abort();
    }
    return 0;
}
