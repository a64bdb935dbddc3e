/*
 * Gathers small independent helpers for sleeping, dates, Unicode conversion, directories, text
 * formatting, hashing and printing integers. They keep no state of their own between calls. The
 * Unicode decoders take the read position by reference and move it past what they consumed; when
 * they return 0 for empty or cut-short input the position stays put, so a loop over a text has to
 * watch the position as well as the result. The integer printers share write_digits, which fills a
 * fixed buffer from its end and reports where the text begins.
 */
#include "zbk/misc.h"

#include "zbk/assert_or_throw.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <thread>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zbk {

void sleep_double(double seconds)
{
    // The cast drops the fraction: 2.9 sleeps two seconds, while values below 1, negative ones
    // included, return at once.
    const long long whole = static_cast<long long>(seconds);
    if (whole > 0)
        std::this_thread::sleep_for(std::chrono::seconds(whole));
}

namespace {

// One date field: everything that is neither a digit nor '-' counts as a space, so that
// stray characters around the number are skipped.
int read_date_field(const std::string& text, std::size_t pos, std::size_t count, int fallback)
{
    // substr throws if `pos` lies beyond the end, so callers check the length of the date first.
    std::string copy = text.substr(pos, count);
    bool any = false;
    for (char& c : copy) {
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-')
            any = true;
        else
            c = ' ';
    }
    // std::stoi throws on a text of blanks only, hence the fallback. Leading blanks are fine for
    // it: "x7" becomes " 7" and reads as 7.
    if (!any)
        return fallback;
    return std::stoi(copy, nullptr, 10);
}

int widen_two_digit_year(int yy)
{
    // The pivot is 70: 69 becomes 2069 and 70 becomes 1970.
    return yy < 70 ? 2000 + yy : 1900 + yy;
}

} // namespace

long timestamp_conversion(const std::string& date)
{
    int day = 0;
    int month = 0;
    int year = 0;
    // Does no bounds check; the length tests below must come before any use.
    const auto at = [&date](std::size_t i, char c) { return date[i] == c; };

    // The length and the separators together choose the field order. Slashes put the month first
    // and dots the day, so "03/04/2024" is 4 March and "03.04.2024" is 3 April. Dashes put the
    // year first, in both lengths.
    if (date.size() == 10) {
        if (at(4, '-') && at(7, '-')) {
            day = read_date_field(date, 8, 2, 0);
            month = read_date_field(date, 5, 2, 0);
            year = read_date_field(date, 0, 4, 0);
        } else if (at(2, '/') && at(5, '/')) {
            day = read_date_field(date, 3, 2, 0);
            month = read_date_field(date, 0, 2, 0);
            year = read_date_field(date, 6, 4, 0);
        } else if (at(2, '.') && at(5, '.')) {
            day = read_date_field(date, 0, 2, 0);
            month = read_date_field(date, 3, 2, 0);
            year = read_date_field(date, 6, 4, 0);
        }
    } else if (date.size() == 8) {
        if (at(2, '/') && at(5, '/')) {
            day = read_date_field(date, 3, 2, 0);
            month = read_date_field(date, 0, 2, 0);
            year = read_date_field(date, 6, 2, 0);
        } else if (at(2, '.') && at(5, '.')) {
            day = read_date_field(date, 0, 2, 0);
            month = read_date_field(date, 3, 2, 0);
            year = read_date_field(date, 6, 2, 0);
        } else if (at(2, '-') && at(5, '-')) {
            day = read_date_field(date, 6, 2, 0);
            month = read_date_field(date, 3, 2, 0);
            year = read_date_field(date, 0, 2, 0);
        }
        // Applies to the eight-character forms only; the longer ones carry the full year.
        year = widen_two_digit_year(year);
    }

    std::tm broken_down {};
    broken_down.tm_sec = 0;
    broken_down.tm_min = 0;
    broken_down.tm_hour = 1;
    broken_down.tm_mday = day;
    // std::tm counts months from 0 and years from 1900, so March 2024 is stored as 2 and 124.
    broken_down.tm_mon = month - 1;
    broken_down.tm_year = year - 1900;
    // Zero declares the hour as standard time. On a summer date, where clocks shift by an hour,
    // the result is therefore 2:00 on the local clock rather than 1:00.
    broken_down.tm_isdst = 0;
    return static_cast<long>(std::mktime(&broken_down));
}

std::string timestamp_conversion(const long& when, const std::string& format)
{
    // Zero stands for the current time, so the epoch itself cannot be formatted.
    std::time_t t = when == 0 ? std::time(nullptr) : static_cast<std::time_t>(when);
    std::tm broken_down {};
    // localtime_r: callers on several threads must not share localtime's static result.
    if (!localtime_r(&t, &broken_down))
        return std::string();
    // A text longer than the usual 99 characters is kept whole rather than dropped.
    for (std::size_t size = 100; size <= 100000; size *= 10) {
        std::string buffer(size, '\0');
        // strftime returns 0 when the text does not fit, but also when the result is empty. The
        // loop cannot tell these apart, so a format that yields no text goes through all four
        // sizes, 100 to 100000, and ends in the empty string below. An empty format is caught at
        // once.
        const std::size_t n = std::strftime(&buffer[0], size, format.c_str(), &broken_down);
        if (n > 0 || format.empty()) {
            buffer.resize(n);
            return buffer;
        }
    }
    return std::string();
}

utf16_units unicode_character_to_utf16(std::uint32_t cp)
{
    // Starts zeroed, so a surrogate value or one above 0x10FFFF gives the same all-zero result as
    // code point 0.
    utf16_units units {};
    if (cp < 0xD800 || (cp >= 0xE000 && cp <= 0xFFFF)) {
        units[0] = static_cast<wchar_t>(cp);
    } else if (cp >= 0x10000 && cp <= 0x10FFFF) {
        // The 20 bits left after subtracting 0x10000 are split in halves. U+1F600 leaves 0xF600:
        // the upper ten bits, 0x3D, give 0xD83D and the lower ten, 0x200, give 0xDE00.
        units[0] = static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
        units[1] = static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
    return units;
}

utf8_bytes unicode_character_to_utf8(std::uint32_t cp)
{
    utf8_bytes bytes {};
    const auto put = [&bytes](std::size_t i, std::uint32_t v) {
        bytes[i] = static_cast<char>(static_cast<unsigned char>(v));
    };
    if (cp < 0x80) {
        put(0, cp);
    } else if (cp < 0x800) {
        put(0, 0xC0 | (cp >> 6));
        put(1, 0x80 | (cp & 0x3F));
    } else if (cp <= 0xFFFF) {
        // The lead byte carries the top four bits and each following byte six more: U+20AC becomes
        // E2 82 AC.
        put(0, 0xE0 | (cp >> 12));
        put(1, 0x80 | ((cp >> 6) & 0x3F));
        put(2, 0x80 | (cp & 0x3F));
    } else if (cp <= 0x10FFFF) {
        put(0, 0xF0 | (cp >> 18));
        put(1, 0x80 | ((cp >> 12) & 0x3F));
        put(2, 0x80 | ((cp >> 6) & 0x3F));
        put(3, 0x80 | (cp & 0x3F));
    }
    return bytes;
}

std::uint32_t utf8_to_unicode_character(const char*& position, std::size_t remaining)
{
    if (remaining == 0)
        return 0;
    // Bytes are read unsigned: taken as signed char every lead byte from 0x80 up would be
    // negative and no multi-byte sequence would ever be recognised.
    const auto* p = reinterpret_cast<const unsigned char*>(position);
    const std::uint32_t c = p[0];
    // A NUL byte also returns 0 but moves the position by one, which sets it apart from a failure.
    if (c < 0x80) {
        position += 1;
        return c;
    }
    if ((c & 0xE0) == 0xC0 && remaining >= 2) {
        position += 2;
        return ((c & 0x1F) << 6) + (p[1] & 0x7F);
    }
    if ((c & 0xF0) == 0xE0 && remaining >= 3) {
        position += 3;
        // A continuation byte has the form 10xxxxxx, so masking with 0x7F leaves just its six
        // payload bits. For E2 82 AC this is (2 * 64 + 2) * 64 + 44 = 8364, or U+20AC.
        return (((c & 0x0F) << 6) + (p[1] & 0x7F)) * 64 + (p[2] & 0x7F);
    }
    if ((c & 0xF8) == 0xF0 && remaining >= 4) {
        position += 4;
        // The test above guarantees that bit 3 of the lead byte is clear, so the mask 0x0F yields
        // its three payload bits.
        return ((((c & 0x0F) << 6) + (p[1] & 0x7F)) * 64 + (p[2] & 0x7F)) * 64 + (p[3] & 0x7F);
    }
    // Reached by a lead byte whose sequence is cut short and by a byte that cannot start one; the
    // position has not moved.
    return 0;
}

std::uint32_t utf8_to_unicode_character(char*& position, std::size_t remaining)
{
    // A char* cannot bind to the const char*& of the other overload, so a copy is advanced and the
    // distance applied to the caller's pointer.
    const char* p = position;
    const std::uint32_t cp = utf8_to_unicode_character(p, remaining);
    position += p - position;
    return cp;
}

std::uint32_t utf16_to_unicode_character(const wchar_t*& position, std::size_t remaining)
{
    if (remaining == 0)
        return 0;
    const wchar_t* ptr = position;
    const std::uint32_t u = static_cast<std::uint32_t>(ptr[0]);
    // Everything but a high surrogate stands for itself, a low surrogate without a partner
    // included.
    if (u < 0xD800 || u > 0xDBFF) {
        position += 1;
        return u;
    }
    // A high surrogate at the very end returns 0 and stays unread.
    if (remaining < 2)
        return 0;
    assert_or_throw(0xDC00 <= ptr[1] && ptr[1] <= 0xDFFF, __FILE__, __LINE__, __PRETTY_FUNCTION__,
        "0xDC00<=ptr[1]&&ptr[1]<=0xDFFF");
    const std::uint32_t next = static_cast<std::uint32_t>(ptr[1]);
    position += 2;
    // The mask strips the surrogate marker: 0xD83D shifted and masked is 0xF400, joined with 0x200
    // from 0xDE00 it is 0xF600, and adding 0x10000 gives U+1F600.
    return (((u << 10) & 0xFFFFF) | (next & 0x3FF)) + 0x10000;
}

std::uint32_t utf16_to_unicode_character(wchar_t*& position, std::size_t remaining)
{
    const wchar_t* p = position;
    const std::uint32_t cp = utf16_to_unicode_character(p, remaining);
    position += p - position;
    return cp;
}

std::string current_working_dir()
{
    // Grows with the path, so deep working directories are reported too.
    for (std::size_t size = 1024; size <= (1u << 20); size *= 4) {
        std::string buffer(size, '\0');
        if (getcwd(&buffer[0], buffer.size()))
            return std::string(buffer.c_str());
        // Only ERANGE means that the buffer was too small; a larger one would not cure other
        // errors, such as a deleted directory.
        if (errno != ERANGE)
            break;
    }
    return std::string();
}

std::vector<dir_entry> read_dir(std::string path)
{
    std::vector<dir_entry> entries;
    if (!path.empty() && path.back() == '/')
        path.pop_back();
    DIR* dir = opendir(path.c_str());
    // A directory that cannot be opened looks the same to the caller as an empty one.
    if (!dir)
        return entries;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::string full = path + "/" + name;
        struct stat status { };
        // stat follows symbolic links, so a link to a directory counts as a directory. An entry it
        // cannot read, such as a dangling link, is still listed, as a non-directory. The call must
        // precede the replacement of backslashes, which would change the path it looks up.
        const bool readable = stat(full.c_str(), &status) == 0;
        for (char& c : full)
            if (c == '\\')
                c = '/';
        entries.push_back(dir_entry { name, full, readable && S_ISDIR(status.st_mode) });
    }
    closedir(dir);
    return entries;
}

std::string snprintf(std::size_t length, const char* format, ...)
{
    // `length` is a first guess at the size and no limit: longer results are formatted a second
    // time.
    std::string text(length, '\0');
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up `args`, so the second pass needs its own copy, which must be
    // released on each way out.
    va_copy(again, args);
    const int n = std::vsnprintf(&text[0], length + 1, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return std::string();
    }
    // vsnprintf returns the length the whole text needs. With length 4 and the number 123456 it
    // returns 6, and the buffer grows to 6 before the second pass.
    if (static_cast<std::size_t>(n) > length) {
        text.assign(static_cast<std::size_t>(n), '\0');
        std::vsnprintf(&text[0], text.size() + 1, format, again);
    }
    va_end(again);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

namespace {

std::uint32_t rotl32(std::uint32_t x, int r)
{
    // `r` must lie between 1 and 31, as shifting a 32-bit value by 32 is undefined.
    return (x << r) | (x >> (32 - r));
}

std::uint32_t fmix32(std::uint32_t h)
{
    // Each step can be undone, a shifted xor as well as a multiplication by an odd number, so two
    // different inputs never meet in the same output.
    h ^= h >> 16;
    h *= 0x85EBCA6B;
    h ^= h >> 13;
    h *= 0xC2B2AE35;
    h ^= h >> 16;
    return h;
}

} // namespace

std::uint32_t hash_murmur3_32(const std::uint8_t* data, std::size_t length, std::uint32_t seed)
{
    // The 32-bit MurmurHash3: changing a constant, a rotation or the order of steps changes the
    // hashes and breaks agreement with other implementations. The multiplications rely on unsigned
    // wrap-around.
    const std::uint32_t c1 = 0xCC9E2D51;
    const std::uint32_t c2 = 0x1B873593;
    std::uint32_t h = seed;
    const std::size_t blocks = length / 4;

    for (std::size_t i = 0; i < blocks; ++i) {
        const std::uint8_t* b = data + i * 4;
        // Assembled byte by byte, lowest first, so the hash does not depend on the machine's byte
        // order and `data` needs no alignment.
        std::uint32_t k = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16
            | std::uint32_t(b[3]) << 24;
        k *= c1;
        k = rotl32(k, 15);
        k *= c2;
        h ^= k;
        h = rotl32(h, 13);
        h = h * 5 + 0xE6546B64;
    }

    const std::uint8_t* tail = data + blocks * 4;
    std::uint32_t k = 0;
    // Falls through from the highest leftover byte to the lowest: length 7 has one block and
    // enters at case 3, length 8 enters no case.
    switch (length & 3) {
    case 3:
        k ^= std::uint32_t(tail[2]) << 16;
        [[fallthrough]];
    case 2:
        k ^= std::uint32_t(tail[1]) << 8;
        [[fallthrough]];
    case 1:
        k ^= tail[0];
        k *= c1;
        k = rotl32(k, 15);
        k *= c2;
        h ^= k;
    }

    // Mixing in the length separates inputs that differ only in trailing zero bytes, as a tail of
    // zeros leaves `h` unchanged.
    h ^= static_cast<std::uint32_t>(length);
    return fmix32(h);
}

namespace {

// The two digits of n start at index 2n, so 42 is found at 84; the last element is the terminator.
const char digit_pairs[201] = "00010203040506070809"
                              "10111213141516171819"
                              "20212223242526272829"
                              "30313233343536373839"
                              "40414243444546474849"
                              "50515253545556575859"
                              "60616263646566676869"
                              "70717273747576777879"
                              "80818283848586878889"
                              "90919293949596979899";

// Writes the digits of `value` right-aligned before the terminator and returns where they
// begin.
std::size_t write_digits(std::array<char, 22>& text, unsigned long long value)
{
    // The 22 characters hold the longest cases: 20 digits of the largest unsigned value, or a sign
    // and 19 digits, plus the terminator.
    std::size_t pos = text.size() - 1;
    text[pos] = '\0';
    // Takes two digits per division, from the right: 12345 writes 45, then 23, and leaves 1 for
    // the single-digit branch.
    while (value >= 100) {
        const unsigned pair = static_cast<unsigned>(value % 100) * 2;
        value /= 100;
        text[--pos] = digit_pairs[pair + 1];
        text[--pos] = digit_pairs[pair];
    }
    if (value >= 10) {
        const unsigned pair = static_cast<unsigned>(value) * 2;
        text[--pos] = digit_pairs[pair + 1];
        text[--pos] = digit_pairs[pair];
    } else {
        // Also writes the single '0' for a value of zero.
        text[--pos] = static_cast<char>('0' + value);
    }
    return pos;
}

} // namespace

decimal_text itostr_signed(long long value)
{
    decimal_text result;
    // The magnitude in unsigned arithmetic, so that the smallest value has one too.
    const unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                   : static_cast<unsigned long long>(value);
    // The start is kept as an index rather than a pointer, so it stays correct when the result is
    // copied.
    result.begin_ = write_digits(result.text_, magnitude);
    // The sign goes directly before the first digit, and the start moves back with it.
    if (value < 0)
        result.text_[--result.begin_] = '-';
    return result;
}

decimal_text itostr_unsigned(unsigned long long value)
{
    decimal_text result;
    result.begin_ = write_digits(result.text_, value);
    return result;
}

void append_decimal(std::string& text, const int& value)
{
    if (value == 0) {
        text += '0';
        return;
    }
    const decimal_text digits = itostr_signed(value);
    text.append(digits.c_str(), digits.size());
}

} // namespace zbk
