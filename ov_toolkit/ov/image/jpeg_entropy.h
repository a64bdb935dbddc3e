#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ov::detail {

// A JPEG's entropy-coded data is one bit stream in which every block's DC coefficient is coded
// as its difference from the previous block of the same component. A picture cut into strips of
// whole MCU rows, each written by libjpeg as a picture of its own, therefore gives the same
// bits as the whole picture except for the first DC difference of each component in every strip
// but the first: the strip's encoder predicted from zero. This reads the strips libjpeg wrote
// (baseline Huffman, one interleaved scan, no restart markers) and joins them into exactly the
// file one libjpeg pass over all rows writes, so that the encoding can run on several cores.

// What the joining needs of one strip.
struct jpeg_strip {
    // The bytes up to the entropy-coded data; the frame header (SOF) starts at `frame_at`.
    std::vector<std::uint8_t> header;
    std::size_t frame_at = 0;
    // The entropy-coded data without byte stuffing, followed by eight zero bytes so that reads
    // may run past the end; `bit_count` bits of it are MCUs, the rest libjpeg's padding.
    std::vector<std::uint8_t> bits;
    std::uint64_t bit_count = 0;
    struct component {
        // The DC code (Huffman code and extra bits) of the component's first block.
        std::uint64_t first_dc_at = 0;
        int first_dc_bits = 0;
        int first_dc = 0;
        // The DC value of the component's last block.
        int last_dc = 0;
        // Code and length of every DC category in the component's table (length 0: no code).
        std::uint16_t dc_code[16] = {};
        std::uint8_t dc_length[16] = {};
    };
    std::vector<component> components; // in the order of the scan
};

// Reads a strip that libjpeg wrote. False when the data is not of the form described above or
// does not decode to whole MCUs.
bool read_jpeg_strip(const std::uint8_t* data, std::size_t size, jpeg_strip& strip);

// Appends to `out` the picture of `height` rows made of `strips` (in order from the top; each
// strip but the last a whole number of MCU rows): the first strip's header with the picture's
// height, every strip's MCUs in one entropy-coded segment with the DC predictions carried over,
// libjpeg's padding and the end marker. False, with `out` in an unspecified state, when the
// strips do not belong together or a difference has no code.
bool join_jpeg_strips(
    const std::vector<jpeg_strip>& strips, int height, std::vector<std::uint8_t>& out);

} // namespace ov::detail
