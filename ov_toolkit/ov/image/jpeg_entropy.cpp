/*
 * Turns separately encoded JPEG strips into one picture without re-encoding their coefficients.
 * Reading a strip parses its marker segments, takes the byte stuffing out of the scan and walks
 * every Huffman code, only to learn where each component's first DC code lies, what its first and
 * last DC values are, and where the coded bits end. Joining takes the strips from top to bottom,
 * copies their bits end to end and rewrites just those first DC codes, because JPEG stores DC
 * values as differences from the block before. Both sides rely on the eight zero bytes that
 * reading leaves after the coded data. A false result sends the caller back to encoding in one
 * pass.
 */
#include "ov/image/jpeg_entropy.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <array>
#include <cstring>

namespace ov::detail {

namespace {

// A Huffman table as a DHT segment gives it: the number of codes of each length and the
// symbols in code order.
struct huffman_table {
    // Stays false until build succeeds; a scan that names such a slot is refused.
    bool defined = false;
    std::array<std::uint8_t, 17> counts {}; // counts[l]: codes of l bits, l = 1…16
    std::vector<std::uint8_t> symbols;

    // Decoding: codes of up to lookup_bits bits by one look-up of the next bits, longer ones by
    // their length's range of codes.
    static constexpr int lookup_bits = 9;
    std::array<std::uint16_t, 1 << lookup_bits> lookup {}; // length << 8 | symbol; 0: longer
    // The last code of each length, or -1 where a length has none, so that no code compares as
    // belonging to it.
    std::array<std::int32_t, 18> max_code {};
    // Skipping AC coefficients: for every code that fits skip_bits bits with its extra bits,
    // the bits to skip << 8 | how far the coefficient index moves (0x80: end of block); 0: the
    // code or its extra bits are longer.
    static constexpr int skip_bits = 11;
    std::array<std::uint16_t, 1 << skip_bits> skip {};
    // With first_index, turns a code into its symbol: symbols[first_index[l] + code -
    // first_code[l]].
    std::array<std::int32_t, 17> first_code {};
    std::array<std::int32_t, 17> first_index {};

    // Encoding, for the DC categories.
    std::array<std::uint16_t, 256> code {};
    // 0 marks a symbol without a code; join_jpeg_strips depends on this to notice a category it
    // cannot write.
    std::array<std::uint8_t, 256> length {};

    // The canonical codes; false for a table whose codes do not fit their lengths.
    bool build()
    {
        // Codes of one length count upwards, and going to the next length doubles the counter. One
        // code of 2 bits and two of 3 bits give 00, 010 and 011.
        std::int32_t next = 0;
        int index = 0;
        for (int l = 1; l <= 16; ++l) {
            first_code[l] = next;
            first_index[l] = index;
            for (int i = 0; i < counts[l]; ++i, ++index, ++next) {
                // The code would need more than l bits. Stopping here also keeps the table fills
                // below inside their arrays.
                if (next >= (1 << l))
                    return false;
                const std::uint8_t symbol = symbols[std::size_t(index)];
                code[symbol] = std::uint16_t(next);
                length[symbol] = std::uint8_t(l);
                if (l <= lookup_bits) {
                    // A short code owns every entry that begins with it: the 3-bit code 010 fills
                    // entries 128 to 191.
                    const int spare = lookup_bits - l;
                    for (int tail = 0; tail < (1 << spare); ++tail)
                        lookup[std::size_t((next << spare) | tail)] = std::uint16_t(l << 8 | symbol);
                }
                // Read as an AC symbol: the low four bits are the number of extra bits, the high
                // four the run of zero coefficients before the value.
                const int size = symbol & 0x0F;
                const int run = symbol >> 4;
                if (l + size <= skip_bits) {
                    // A value moves past its run and itself; 0xF0 stands for sixteen zeros; any
                    // other symbol without extra bits ends the block. Symbol 0x21 with a 4-bit
                    // code gives 5 bits to skip and an advance of 3, stored as 0x0503.
                    const int advance = size != 0 ? run + 1 : run == 15 ? 16 : 0x80;
                    // Counted from the code alone, so that every value of the extra bits finds the
                    // same entry.
                    const int spare = skip_bits - l;
                    for (int tail = 0; tail < (1 << spare); ++tail)
                        skip[std::size_t((next << spare) | tail)]
                            = std::uint16_t((l + size) << 8 | advance);
                }
            }
            max_code[l] = counts[l] ? next - 1 : -1;
            next <<= 1;
        }
        max_code[17] = 0x7FFFFFFF;
        defined = true;
        return true;
    }
};

// Reads the unstuffed bits through a 64-bit window. The buffer ends in eight zero bytes; reads
// past the data see zeros, and `broken` tells of them.
class bit_reader {
public:
    explicit bit_reader(const std::vector<std::uint8_t>& bytes)
        : data_(bytes.data())
        , coded_(bytes.size() - 8)
    {
        refill();
    }

    // Bits loaded less bits not yet consumed, which is the reader's offset from the start of the
    // data.
    std::uint64_t position() const { return std::uint64_t(next_) * 8 - std::uint64_t(held_); }
    bool broken() const { return position() > std::uint64_t(coded_) * 8; }

    // At least 32 bits in the window: a Huffman code and its extra bits.
    void refill()
    {
        if (held_ >= 32)
            return;
        if (next_ + 8 <= coded_) {
            // Whole bytes are counted, but the OR may bring in a few bits of the next one. With 5
            // bits held, 7 bytes are counted and 3 bits of the eighth are already there; the next
            // refill ORs the same bits into the same place, which changes nothing.
            window_ |= qFromBigEndian<quint64>(data_ + next_) >> held_;
            const int bytes = (63 - held_) >> 3;
            next_ += std::size_t(bytes);
            held_ += bytes * 8;
            return;
        }
        while (held_ <= 56) {
            // Past the data: zeros, still counted so that the position runs on.
            const std::uint64_t byte = next_ < coded_ ? data_[next_] : 0;
            window_ |= byte << (56 - held_);
            ++next_;
            held_ += 8;
        }
    }

    // `bits` must be at least 1, since a shift by 64 is undefined; hence value is not called for
    // category 0.
    std::uint32_t peek(int bits) const { return std::uint32_t(window_ >> (64 - bits)); }

    void skip(int bits)
    {
        window_ <<= bits;
        held_ -= bits;
    }

    // A Huffman symbol, or -1 where no code matches. Needs 16 bits in the window.
    int symbol(const huffman_table& table)
    {
        const std::uint16_t quick = table.lookup[peek(huffman_table::lookup_bits)];
        if (quick) {
            skip(quick >> 8);
            return quick & 0xFF;
        }
        const std::uint32_t next = peek(16);
        for (int l = huffman_table::lookup_bits + 1; l <= 16; ++l) {
            // Shorter codes have been ruled out by now, so a prefix no greater than this length's
            // last code is a code of this length.
            const std::int32_t code = std::int32_t(next >> (16 - l));
            if (code <= table.max_code[l]) {
                skip(l);
                return table.symbols[std::size_t(table.first_index[l] + code - table.first_code[l])];
            }
        }
        return -1;
    }

    // A coefficient's extra bits of category `size` (1…16) as the value they stand for.
    int value(int size)
    {
        const int bits = int(peek(size));
        skip(size);
        // A leading 0 bit means a negative value. For size 3, the bits 101 give 5 and 010 give 2 -
        // 8 + 1 = -5.
        return bits < (1 << (size - 1)) ? bits - (1 << size) + 1 : bits;
    }

private:
    const std::uint8_t* data_;
    std::size_t coded_; // bytes of data, without the zeros after them
    std::size_t next_ = 0; // the next byte to enter the window
    std::uint64_t window_ = 0; // bits still to read, most significant first
    int held_ = 0;
};

// The sampling factors also tell how many blocks the component has in each MCU: h times v.
struct frame_component {
    int id = 0;
    int h = 1;
    int v = 1;
};

// Kept in the scan's order, which is the order of the blocks in the bit stream; frame_index leads
// back to the sampling factors.
struct scan_component {
    int frame_index = 0;
    int dc_table = 0;
    int ac_table = 0;
};

// The length field counts its own two bytes but not the marker's. -1 when the segment does not lie
// wholly within the data.
int marker_length(const std::uint8_t* data, std::size_t size, std::size_t at)
{
    if (at + 4 > size)
        return -1;
    const int length = data[at + 2] << 8 | data[at + 3];
    return length >= 2 && at + 2 + std::size_t(length) <= size ? length : -1;
}

// Writes bits with JPEG's byte stuffing, 32 bits at a time where none of their bytes is 0xFF.
class bit_writer {
public:
    // Appends to `out`, whose size is only a guess until `finish`.
    explicit bit_writer(std::vector<std::uint8_t>& out, std::size_t expected)
        : out_(out)
        , at_(out.size())
    {
        out_.resize(at_ + expected + 16);
    }

    // The low `count` bits of `bits`, count ≤ 32.
    void put(std::uint32_t bits, int count)
    {
        // Needed for more than speed: the mask below would shift by 32, which is undefined.
        if (count == 0)
            return;
        // Fewer than 32 bits wait between calls, so up to 32 more fit the 64-bit buffer. Bits
        // already sent stay above held_ and are cut off when a word is taken.
        buffer_ = buffer_ << count | (bits & (0xFFFFFFFFu >> (32 - count)));
        held_ += count;
        if (held_ < 32)
            return;
        held_ -= 32;
        const std::uint32_t word = std::uint32_t(buffer_ >> held_);
        // Four bytes of 0xFF become eight with their stuffing. The pointer is taken only
        // afterwards, as resizing may move the data.
        if (out_.size() - at_ < 8)
            out_.resize(out_.size() + out_.size() / 4 + 64);
        std::uint8_t* to = out_.data() + at_;
        const std::uint32_t inverse = ~word;
        // The usual test for a zero byte, applied to the inverse, where 0xFF has become 0. The
        // word 0x12FF3456 leaves 0x00800000 and takes the slow way.
        if (((inverse - 0x01010101u) & word & 0x80808080u) == 0) {
            to[0] = std::uint8_t(word >> 24);
            to[1] = std::uint8_t(word >> 16);
            to[2] = std::uint8_t(word >> 8);
            to[3] = std::uint8_t(word);
            at_ += 4;
            return;
        }
        for (int shift = 24; shift >= 0; shift -= 8) {
            const std::uint8_t byte = std::uint8_t(word >> shift);
            out_[at_++] = byte;
            if (byte == 0xFF)
                out_[at_++] = 0;
        }
    }

    // Bits [from, to) of an unstuffed buffer. Each step reads eight bytes from the byte holding
    // `from`, so the buffer must run on eight bytes past its data. For bits 13 to 19 it reads at
    // byte 1, drops 5 bits and keeps the next 7.
    void copy(const std::vector<std::uint8_t>& bytes, std::uint64_t from, std::uint64_t to)
    {
        const std::uint8_t* data = bytes.data();
        while (from < to) {
            const int count = int(std::min<std::uint64_t>(32, to - from));
            const std::uint64_t word = qFromBigEndian<quint64>(data + from / 8);
            put(std::uint32_t(word << (from % 8) >> 32) >> (32 - count), count);
            from += std::uint64_t(count);
        }
    }

    // libjpeg's padding: the last byte filled up with one bits; then the bytes held go out.
    void finish()
    {
        if (held_ % 8 != 0)
            put(0xFF, 8 - held_ % 8);
        if (out_.size() - at_ < 8)
            out_.resize(out_.size() + 64);
        while (held_ > 0) {
            held_ -= 8;
            const std::uint8_t byte = std::uint8_t(buffer_ >> held_);
            out_[at_++] = byte;
            if (byte == 0xFF)
                out_[at_++] = 0;
        }
        // Cuts off the unused part of the guess; until then the vector's end is not the end of the
        // data.
        out_.resize(at_);
    }

private:
    std::vector<std::uint8_t>& out_;
    std::size_t at_;
    std::uint64_t buffer_ = 0;
    int held_ = 0;
};

} // namespace

// Accepts just what join_jpeg_strips can handle: one Huffman-coded sequential scan holding all
// components, 8 bits deep, without restarts. The picture is not reconstructed; AC codes are
// stepped over and DC differences summed. After false the strip may be partly filled and must not
// be joined.
bool read_jpeg_strip(const std::uint8_t* data, std::size_t size, jpeg_strip& strip)
{
    strip = jpeg_strip();
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    std::array<huffman_table, 4> dc;
    std::array<huffman_table, 4> ac;
    std::vector<frame_component> frame;
    std::vector<scan_component> scan;
    int width = 0;
    int height = 0;
    bool have_frame = false;
    std::size_t at = 2;
    // Remains 0 until the scan header has been read, which ends the loop.
    std::size_t data_at = 0;
    while (data_at == 0) {
        if (at + 2 > size || data[at] != 0xFF)
            return false;
        const std::uint8_t marker = data[at + 1];
        const int length = marker_length(data, size, at);
        if (length < 0)
            return false;
        const std::uint8_t* p = data + at + 4;
        const std::size_t payload = std::size_t(length) - 2;
        switch (marker) {
        case 0xC0: // baseline and extended sequential, Huffman coded
        case 0xC1: {
            if (have_frame || payload < 6 || p[0] != 8)
                return false;
            height = p[1] << 8 | p[2];
            width = p[3] << 8 | p[4];
            const int count = p[5];
            // A scan of a single component is not interleaved and has one block per MCU whatever
            // its sampling factors, so the walk below would miscount it.
            if (width == 0 || height == 0 || count < 2 || payload != std::size_t(6 + 3 * count))
                return false;
            for (int i = 0; i < count; ++i) {
                frame_component c;
                c.id = p[6 + 3 * i];
                c.h = p[7 + 3 * i] >> 4;
                c.v = p[7 + 3 * i] & 0x0F;
                if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4)
                    return false;
                frame.push_back(c);
            }
            // The offset of the marker itself; the height follows at +5 and +6, after marker,
            // length and precision.
            strip.frame_at = at;
            have_frame = true;
            break;
        }
        case 0xC4: { // Huffman tables, one or more
            std::size_t i = 0;
            while (i < payload) {
                // One byte for kind and slot, then the sixteen counts.
                if (i + 17 > payload)
                    return false;
                const int kind = p[i] >> 4;
                const int slot = p[i] & 0x0F;
                if (kind > 1 || slot > 3)
                    return false;
                huffman_table table;
                std::size_t total = 0;
                for (int l = 1; l <= 16; ++l) {
                    table.counts[std::size_t(l)] = p[i + std::size_t(l)];
                    total += p[i + std::size_t(l)];
                }
                if (total > 256 || i + 17 + total > payload)
                    return false;
                table.symbols.assign(p + i + 17, p + i + 17 + total);
                if (!table.build())
                    return false;
                (kind == 0 ? dc : ac)[std::size_t(slot)] = std::move(table);
                i += 17 + total;
            }
            break;
        }
        case 0xDD: // a restart interval other than none would cut the stream into segments
            if (payload != 2 || (p[0] | p[1]) != 0)
                return false;
            break;
        case 0xDA: {
            if (!have_frame || payload < 1)
                return false;
            const int count = p[0];
            // All components must share this scan; a picture split over several scans is refused.
            if (count != int(frame.size()) || payload != std::size_t(4 + 2 * count))
                return false;
            for (int i = 0; i < count; ++i) {
                scan_component s;
                const auto found = std::find_if(frame.begin(), frame.end(),
                    [id = p[1 + 2 * i]](const frame_component& c) { return c.id == id; });
                if (found == frame.end())
                    return false;
                s.frame_index = int(found - frame.begin());
                s.dc_table = p[2 + 2 * i] >> 4;
                s.ac_table = p[2 + 2 * i] & 0x0F;
                if (s.dc_table > 3 || s.ac_table > 3 || !dc[std::size_t(s.dc_table)].defined
                    || !ac[std::size_t(s.ac_table)].defined)
                    return false;
                scan.push_back(s);
            }
            const std::uint8_t* tail = p + 1 + 2 * count;
            // The scan must cover coefficients 0 to 63 at full precision, as a sequential one
            // does.
            if (tail[0] != 0 || tail[1] != 63 || tail[2] != 0)
                return false;
            data_at = at + 2 + std::size_t(length);
            break;
        }
        default:
            if (marker < 0xC0 || (marker >= 0xC2 && marker <= 0xCF && marker != 0xC4)
                || (marker >= 0xD0 && marker <= 0xD9))
                return false; // another coding, or a marker that has no length
            break;
        }
        at += 2 + std::size_t(length);
    }
    strip.header.assign(data, data + data_at);

    // The entropy-coded data up to the end marker, unstuffed.
    strip.bits.resize(size - data_at + 8);
    // Unstuffing only shortens the data, so the size set above is enough.
    std::uint8_t* to = strip.bits.data();
    std::size_t i = data_at;
    for (;;) {
        const void* found = std::memchr(data + i, 0xFF, size - i);
        if (!found)
            return false;
        const std::size_t ff = std::size_t(static_cast<const std::uint8_t*>(found) - data);
        std::memcpy(to, data + i, ff - i);
        to += ff - i;
        if (ff + 1 >= size)
            return false;
        const std::uint8_t next = data[ff + 1];
        i = ff + 2;
        if (next == 0xD9)
            break;
        // Of a stuffed pair FF 00, only the FF is data.
        if (next != 0x00)
            return false; // a restart or any other marker inside the scan
        *to++ = 0xFF;
    }
    // Shrinking first and growing again makes the eight bytes zero; the space may still hold other
    // bytes.
    strip.bits.resize(std::size_t(to - strip.bits.data()));
    const std::size_t coded_bytes = strip.bits.size();
    strip.bits.resize(coded_bytes + 8, 0);

    int h_max = 1;
    int v_max = 1;
    for (const frame_component& c : frame) {
        h_max = std::max(h_max, c.h);
        v_max = std::max(v_max, c.v);
    }
    // Partial MCUs at the right and bottom edges count as whole ones. At 100 by 50 with factors of
    // 2 this is 7 * 4 = 28.
    const long mcus = long((width + 8 * h_max - 1) / (8 * h_max))
        * long((height + 8 * v_max - 1) / (8 * v_max));

    strip.components.resize(scan.size());
    for (std::size_t c = 0; c < scan.size(); ++c) {
        const huffman_table& table = dc[std::size_t(scan[c].dc_table)];
        for (int category = 0; category < 16; ++category) {
            strip.components[c].dc_code[category] = table.code[std::size_t(category)];
            strip.components[c].dc_length[category] = table.length[std::size_t(category)];
        }
    }
    bit_reader in(strip.bits);
    std::vector<int> prediction(scan.size(), 0);
    for (long mcu = 0; mcu < mcus; ++mcu) {
        for (std::size_t c = 0; c < scan.size(); ++c) {
            const frame_component& f = frame[std::size_t(scan[c].frame_index)];
            const huffman_table& dc_table = dc[std::size_t(scan[c].dc_table)];
            const huffman_table& ac_table = ac[std::size_t(scan[c].ac_table)];
            for (int block = 0; block < f.h * f.v; ++block) {
                // 32 bits cover the longest DC code, 16 bits, with up to 15 extra bits.
                in.refill();
                const std::uint64_t dc_at = in.position();
                const int category = in.symbol(dc_table);
                if (category < 0 || category > 15)
                    return false;
                prediction[c] += category ? in.value(category) : 0;
                // Prediction starts at 0, so this first difference is the DC value itself. The
                // recorded span covers the code and its extra bits, both of which the join
                // replaces.
                if (mcu == 0 && block == 0) {
                    strip.components[c].first_dc_at = dc_at;
                    strip.components[c].first_dc_bits = int(in.position() - dc_at);
                    strip.components[c].first_dc = prediction[c];
                }
                for (int k = 1; k < 64;) {
                    in.refill();
                    const std::uint16_t quick = ac_table.skip[in.peek(huffman_table::skip_bits)];
                    // The usual case: code and extra bits passed over with one look-up. The rest
                    // of the loop does the same step by step for longer ones.
                    if (quick) {
                        in.skip(quick >> 8);
                        if (quick & 0x80)
                            break; // end of block
                        k += quick & 0x7F;
                        continue;
                    }
                    const int run_size = in.symbol(ac_table);
                    if (run_size < 0)
                        return false;
                    const int size = run_size & 0x0F;
                    const int run = run_size >> 4;
                    if (size == 0) {
                        if (run != 15)
                            break; // end of block
                        k += 16;
                        continue;
                    }
                    k += run;
                    in.skip(size);
                    ++k;
                }
                // Checking once per block is enough: past the data the reader supplies zeros
                // without touching memory, and a block ends after at most 63 steps.
                if (in.broken())
                    return false;
            }
        }
    }
    for (std::size_t c = 0; c < scan.size(); ++c)
        strip.components[c].last_dc = prediction[c];
    strip.bit_count = in.position();

    // Nothing but libjpeg's padding of one bits may follow.
    if ((strip.bit_count + 7) / 8 != coded_bytes)
        return false;
    const int spare = int(coded_bytes * 8 - strip.bit_count);
    return spare == 0 || (strip.bits[coded_bytes - 1] & ((1 << spare) - 1)) == (1 << spare) - 1;
}

// Strips must come in picture order, each from a successful read_jpeg_strip. The result is
// appended to `out`, which may hold an unfinished picture after false; encode_jpeg clears it
// before its single pass.
bool join_jpeg_strips(
    const std::vector<jpeg_strip>& strips, int height, std::vector<std::uint8_t>& out)
{
    if (strips.empty() || height < 1 || height > 0xFFFF)
        return false;
    const jpeg_strip& top = strips.front();
    // Every strip was written with the same settings: the same header but for its height.
    for (const jpeg_strip& strip : strips) {
        if (strip.header.size() != top.header.size() || strip.frame_at != top.frame_at
            || strip.components.size() != top.components.size()
            || top.frame_at + 9 > top.header.size())
            return false;
        for (std::size_t i = 0; i < top.header.size(); ++i) {
            const bool height_byte = i == top.frame_at + 5 || i == top.frame_at + 6;
            if (!height_byte && strip.header[i] != top.header[i])
                return false;
        }
    }
    std::size_t coded = 0;
    for (const jpeg_strip& strip : strips)
        coded += strip.bits.size();
    const std::size_t header_at = out.size();
    out.insert(out.end(), top.header.begin(), top.header.end());
    out[header_at + top.frame_at + 5] = std::uint8_t(height >> 8);
    out[header_at + top.frame_at + 6] = std::uint8_t(height & 0xFF);

    // Made after the header is in place, since the writer starts at the vector's present end. The
    // size is an estimate with some room for stuffing; put enlarges it when needed.
    bit_writer writer(out, coded + coded / 128);
    // The last DC value of the strip above, per component. The 0 for the top strip matches what
    // its encoder assumed, so its differences keep their values.
    std::vector<int> prediction(top.components.size(), 0);
    for (const jpeg_strip& strip : strips) {
        std::uint64_t at = 0;
        for (std::size_t c = 0; c < strip.components.size(); ++c) {
            const jpeg_strip::component& component = strip.components[c];
            writer.copy(strip.bits, at, component.first_dc_at);
            // If the strip above ended at 120 and this one starts at 100, the difference is -20:
            // category 5, with extra bits 01011, the low five bits of -21.
            const int difference = component.first_dc - prediction[c];
            const int magnitude = difference < 0 ? -difference : difference;
            int category = 0;
            while ((magnitude >> category) != 0)
                ++category;
            // The strips' own table has no code for this difference.
            if (category > 15 || component.dc_length[category] == 0)
                return false;
            writer.put(component.dc_code[category], component.dc_length[category]);
            if (category > 0)
                writer.put(std::uint32_t(difference < 0 ? difference - 1 : difference), category);
            at = component.first_dc_at + std::uint64_t(component.first_dc_bits);
            prediction[c] = component.last_dc;
        }
        // Stops short of the padding, so the next strip's bits follow directly, even in the middle
        // of a byte.
        writer.copy(strip.bits, at, strip.bit_count);
    }
    writer.finish();
    // Appended after finish has trimmed the vector, and past the writer, which would stuff a zero
    // after the 0xFF.
    out.push_back(0xFF);
    out.push_back(0xD9);
    return true;
}

} // namespace ov::detail
