#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ov::detail {

// LZW as TIFF files use it (codes of 9 to 12 bits, most significant bit first, code widths
// growing one code early as in every writer since Aldus), for the strips that tiff_codec
// compresses and decompresses itself instead of through libtiff.

// Compresses strips into exactly the bytes libtiff's LZW encoder gives for the same data: the
// same table resets (when the table fills, and when its compression-ratio check finds that the
// table has gone stale), the same code widths and the same final padding, so that a file is the
// same whichever of the two wrote it. One encoder serves any number of strips one after another,
// each fed in any number of pieces, and keeps its buffers from one to the next; it belongs to
// one thread at a time.
class lzw_encoder {
public:
    lzw_encoder();
    lzw_encoder(const lzw_encoder&) = delete;
    lzw_encoder& operator=(const lzw_encoder&) = delete;

    // Starts a strip, dropping the codes of the one before.
    void start();
    void add(const unsigned char* data, std::size_t size);
    // Ends the strip: the pending string and the end-of-information code.
    void finish();

    // The strip's codes so far (all of them after finish()).
    const unsigned char* data() const { return buffer_.get(); }
    std::size_t size() const { return written_; }

private:
    void reserve(std::size_t more);
    void reset_table();

    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t written_ = 0;
    // Open addressing over (prefix code << 8 | byte); a slot holds its key above the 12 bits of
    // its code, all ones when empty.
    std::vector<std::uint32_t> table_;
    std::uint64_t bits_ = 0;
    int bit_count_ = 0;
    int width_ = 9;
    unsigned max_code_ = 511;
    unsigned next_code_ = 258;
    int prefix_ = -1;
    // The ratio check, counted as libtiff counts: bytes in and bits out since the last reset.
    std::int64_t in_count_ = 0;
    std::int64_t out_bits_ = 0;
    std::int64_t checkpoint_ = 10000;
    std::int64_t ratio_ = 0;
};

// Bytes that lzw_decode may write past the end of its output (it copies in 16-byte pieces).
constexpr std::size_t lzw_output_slack = 32;

// Decodes one strip into `out`, which must have room for `size` + lzw_output_slack bytes, with
// the result libtiff's decoder gives: decoding stops as soon as `size` bytes are out, whatever
// follows. False, with `out` in any state, for every strip whose outcome libtiff's decoder
// decides by rules of its own (codes before the first clear code, a code not yet in the table,
// data that ends before the strip is complete, old-style bit-reversed codes, a table that fills
// without being cleared): the caller hands such a strip to libtiff, so that damaged files read
// as they always have.
bool lzw_decode(const unsigned char* in, std::size_t in_size, unsigned char* out, std::size_t size);

} // namespace ov::detail
