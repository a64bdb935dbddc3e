#include "ov/image/tiff_lzw.h"

#include <algorithm>
#include <cstring>

namespace ov::detail {

namespace {

constexpr unsigned clear_code = 256;
constexpr unsigned end_code = 257;
constexpr unsigned first_code = 258;
// libtiff resets the table when its next free code would be 4094, never using 4094 and 4095.
constexpr unsigned last_free_code = 4094;
constexpr std::int64_t check_gap = 10000;

constexpr int table_bits = 14;
constexpr unsigned table_mask = (1u << table_bits) - 1;
constexpr std::uint32_t empty_slot = 0xFFFFFFFFu;

inline unsigned slot_of(unsigned key)
{
    return (key * 2654435761u) >> (32 - table_bits);
}

} // namespace

lzw_encoder::lzw_encoder()
    : table_(std::size_t(1) << table_bits, empty_slot)
{
}

void lzw_encoder::reset_table()
{
    std::fill(table_.begin(), table_.end(), empty_slot);
}

void lzw_encoder::reserve(std::size_t more)
{
    if (written_ + more <= capacity_)
        return;
    const std::size_t capacity = std::max(written_ + more, 2 * capacity_);
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[capacity]);
    if (written_ > 0)
        std::memcpy(buffer.get(), buffer_.get(), written_);
    buffer_ = std::move(buffer);
    capacity_ = capacity;
}

void lzw_encoder::start()
{
    written_ = 0;
    reset_table();
    bits_ = 0;
    bit_count_ = 0;
    width_ = 9;
    max_code_ = 511;
    next_code_ = first_code;
    prefix_ = -1;
    in_count_ = 0;
    out_bits_ = 0;
    checkpoint_ = check_gap;
    ratio_ = 0;
}

void lzw_encoder::add(const unsigned char* data, std::size_t size)
{
    if (size == 0)
        return;
    // Each byte ends at most one code of at most 12 bits; clear codes come at most once per
    // 3836 codes or per 10,000 bytes.
    reserve(2 * size + 64);
    unsigned char* op = buffer_.get() + written_;
    std::uint64_t bits = bits_;
    int bit_count = bit_count_;
    int width = width_;
    std::int64_t out_bits = out_bits_;
    const auto put = [&](unsigned code) {
        bits = (bits << width) | code;
        bit_count += width;
        out_bits += width;
        if (bit_count >= 32) {
            bit_count -= 32;
            const std::uint32_t word = std::uint32_t(bits >> bit_count);
            op[0] = (unsigned char)(word >> 24);
            op[1] = (unsigned char)(word >> 16);
            op[2] = (unsigned char)(word >> 8);
            op[3] = (unsigned char)word;
            op += 4;
        }
    };

    const unsigned char* p = data;
    const unsigned char* const end = data + size;
    std::uint32_t* const table = table_.data();
    unsigned prefix;
    if (prefix_ < 0) {
        put(clear_code);
        prefix = *p++;
        ++in_count_;
    } else {
        prefix = unsigned(prefix_);
    }
    unsigned next_code = next_code_;
    unsigned max_code = max_code_;
    std::int64_t in_count = in_count_;
    while (p < end) {
        const unsigned c = *p++;
        ++in_count;
        const unsigned key = (prefix << 8) | c;
        unsigned slot = slot_of(key);
        std::uint32_t entry = table[slot];
        if ((entry >> 12) == key) {
            prefix = entry & 0xFFF;
            continue;
        }
        if (entry != empty_slot) {
            bool found = false;
            do {
                slot = (slot + 1) & table_mask;
                entry = table[slot];
                if ((entry >> 12) == key) {
                    found = true;
                    break;
                }
            } while (entry != empty_slot);
            if (found) {
                prefix = entry & 0xFFF;
                continue;
            }
        }
        // A new string: its prefix goes out and it takes the next code.
        put(prefix);
        prefix = c;
        table[slot] = (key << 12) | next_code;
        ++next_code;
        bool reset = false;
        if (next_code == last_free_code) {
            reset = true;
        } else if (next_code > max_code) {
            ++width;
            max_code = (1u << width) - 1;
        } else if (in_count >= checkpoint_) {
            // libtiff's check of the compression ratio (bytes in per bit out, in 24.8 fixed
            // point): when it did not improve since the last check, the table starts afresh.
            checkpoint_ = in_count + check_gap;
            std::int64_t ratio;
            if (in_count > 0x007fffff) {
                ratio = out_bits >> 8;
                ratio = ratio == 0 ? 0x7fffffff : in_count / ratio;
            } else {
                ratio = (in_count << 8) / out_bits;
            }
            if (ratio <= ratio_)
                reset = true;
            else
                ratio_ = ratio;
        }
        if (reset) {
            reset_table();
            ratio_ = 0;
            in_count = 0;
            out_bits = 0;
            next_code = first_code;
            put(clear_code);
            width = 9;
            max_code = 511;
        }
    }
    prefix_ = int(prefix);
    next_code_ = next_code;
    max_code_ = max_code;
    in_count_ = in_count;
    out_bits_ = out_bits;
    bits_ = bits;
    bit_count_ = bit_count;
    width_ = width;
    written_ = std::size_t(op - buffer_.get());
}

void lzw_encoder::finish()
{
    reserve(16);
    unsigned char* op = buffer_.get() + written_;
    const auto put = [&](unsigned code) {
        bits_ = (bits_ << width_) | code;
        bit_count_ += width_;
        while (bit_count_ >= 8) {
            bit_count_ -= 8;
            *op++ = (unsigned char)(bits_ >> bit_count_);
        }
    };
    if (prefix_ >= 0) {
        put(unsigned(prefix_));
        // The code the decoder makes of this last string decides the width of the end code.
        ++next_code_;
        if (next_code_ == last_free_code) {
            put(clear_code);
            width_ = 9;
        } else if (next_code_ > max_code_) {
            ++width_;
        }
    }
    put(end_code);
    if (bit_count_ > 0)
        *op++ = (unsigned char)(bits_ << (8 - bit_count_));
    written_ = std::size_t(op - buffer_.get());
    prefix_ = -1;
    bit_count_ = 0;
}

namespace {

// 16 bytes from `from` to `to`, which may overlap: whole loads before stores.
inline void copy16(unsigned char* to, const unsigned char* from)
{
    unsigned char piece[16];
    std::memcpy(piece, from, 16);
    std::memcpy(to, piece, 16);
}

// The string of `length` bytes at `from`, which ends at or before `to`, copied to `to` in
// 16-byte pieces: what lies past its end at `to` is scratch until the next string overwrites it.
inline void copy_string(unsigned char* to, const unsigned char* from, std::size_t length)
{
    unsigned char* const end = to + length;
    do {
        copy16(to, from);
        to += 16;
        from += 16;
    } while (to < end);
}

} // namespace

bool lzw_decode(const unsigned char* in, std::size_t in_size, unsigned char* out, std::size_t size)
{
    // libtiff takes these for codes of its earliest versions, with bits in the other order.
    if (in_size >= 2 && in[0] == 0 && (in[1] & 1))
        return false;
    if (size == 0)
        return true;

    // Each code's string lies in the output already: where it was written and how long it is.
    struct string {
        std::uint32_t at;
        std::uint32_t length;
    };
    string strings[4096];

    const unsigned char* ip = in;
    const unsigned char* const in_end = in + in_size;
    // The next bits of the data, most significant first.
    std::uint64_t bits = 0;
    int bit_count = 0;
    int width = 9;
    const auto next = [&](unsigned& code) -> bool {
        if (bit_count < width) {
            if (in_end - ip >= 8) {
                std::uint64_t word;
                std::memcpy(&word, ip, 8);
                word = __builtin_bswap64(word);
                bits |= word >> bit_count;
                ip += (63 - bit_count) >> 3;
                bit_count |= 56;
            } else {
                while (bit_count <= 56 && ip < in_end) {
                    bits |= std::uint64_t(*ip++) << (56 - bit_count);
                    bit_count += 8;
                }
                if (bit_count < width)
                    return false;
            }
        }
        code = unsigned(bits >> (64 - width));
        bits <<= width;
        bit_count -= width;
        return true;
    };

    std::size_t pos = 0;
    unsigned code;
    if (!next(code) || code != clear_code)
        return false;
    for (;;) {
        // After a clear code (any number of them): a single byte, which makes no code.
        width = 9;
        unsigned next_code = first_code;
        do {
            if (!next(code))
                return false;
        } while (code == clear_code);
        if (code > 255)
            return false;
        out[pos] = (unsigned char)code;
        std::size_t previous = pos;
        std::uint32_t previous_length = 1;
        if (++pos == size)
            return true;
        for (;;) {
            if (!next(code))
                return false;
            if (code == clear_code)
                break;
            // libtiff goes on past a full table with codes no one can name; that is its call.
            if (code == end_code || code > next_code || next_code == 4096)
                return false;
            // The previous string and the first byte of this one, which follows it directly.
            strings[next_code] = { std::uint32_t(previous), previous_length + 1 };
            ++next_code;
            if (next_code >= (1u << width) - 1 && width < 12)
                ++width;
            previous = pos;
            if (code < 256) {
                out[pos] = (unsigned char)code;
                previous_length = 1;
                if (++pos == size)
                    return true;
                continue;
            }
            // A code made just now (its string being the previous one and its first byte) is
            // in the table already, with that meaning.
            const string s = strings[code];
            if (s.length >= size - pos) {
                std::memmove(out + pos, out + s.at, size - pos);
                if (code == next_code - 1 && s.length == size - pos)
                    out[size - 1] = out[s.at];
                return true;
            }
            if (code == next_code - 1) {
                copy_string(out + pos, out + s.at, s.length - 1);
                out[pos + s.length - 1] = out[s.at];
            } else {
                copy_string(out + pos, out + s.at, s.length);
            }
            previous_length = s.length;
            pos += s.length;
        }
    }
}

} // namespace ov::detail
