#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zbk {

// Time ---------------------------------------------------------------------------------------

// Sleeps the whole seconds of `seconds`; fractions of a second are never slept.
void sleep_double(double seconds);

// The local calendar date in `date` (YYYY-MM-DD, MM/DD/YYYY, DD.MM.YYYY, MM/DD/YY, DD.MM.YY or
// YY-MM-DD) at 01:00:00 local standard time, in seconds since 1970. A field that does not start
// a number throws std::invalid_argument, one too large for an int std::out_of_range.
long timestamp_conversion(const std::string& date);

// `when` (seconds since 1970; 0 for now) as local time, formatted with strftime.
std::string timestamp_conversion(const long& when, const std::string& format);

// Text encoding ------------------------------------------------------------------------------

// UTF-16 units of one code point; the units after the encoded ones are zero, and a code point
// that has no UTF-16 form gives no unit at all. One unit per wchar_t, as texts are held here.
using utf16_units = std::array<wchar_t, 2>;
// UTF-8 bytes of one code point, followed by zero bytes.
using utf8_bytes = std::array<char, 4>;

utf16_units unicode_character_to_utf16(std::uint32_t code_point);
utf8_bytes unicode_character_to_utf8(std::uint32_t code_point);

// Decode one character at `position` and advance past it. Malformed or truncated input gives 0
// without advancing, so callers loop only while the position moves.
std::uint32_t utf8_to_unicode_character(char*& position, std::size_t remaining);
std::uint32_t utf8_to_unicode_character(const char*& position, std::size_t remaining);
// A high surrogate that is not followed by a low one throws the assertion text.
std::uint32_t utf16_to_unicode_character(wchar_t*& position, std::size_t remaining);
std::uint32_t utf16_to_unicode_character(const wchar_t*& position, std::size_t remaining);

// Files --------------------------------------------------------------------------------------

struct dir_entry {
    std::string name;
    std::string path;
    bool is_directory;
};

// The process's working directory, or an empty text when it cannot be read.
std::string current_working_dir();

// The entries of a directory in the order the system returns them, without "." and "..";
// an unreadable directory gives no entry. A path ending with '/' lists the same entries.
std::vector<dir_entry> read_dir(std::string path);

// Formatting and hashing ---------------------------------------------------------------------

// printf-style formatting; `length` is the expected size of the text. A longer text is kept
// whole; a formatting error gives the empty text.
std::string snprintf(std::size_t length, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// MurmurHash3_x86_32.
std::uint32_t hash_murmur3_32(const std::uint8_t* data, std::size_t length, std::uint32_t seed);

// The decimal text of a number, held by value so that threads never share a buffer.
class decimal_text {
public:
    const char* c_str() const { return text_.data() + begin_; }
    std::size_t size() const { return text_.size() - 1 - begin_; }
    std::string str() const { return std::string(c_str(), size()); }

private:
    friend decimal_text itostr_signed(long long value);
    friend decimal_text itostr_unsigned(unsigned long long value);

    // A sign, up to 20 digits and the terminator.
    std::array<char, 22> text_ {};
    std::size_t begin_ = 0;
};

decimal_text itostr_signed(long long value);
decimal_text itostr_unsigned(unsigned long long value);

// Appends the decimal text of `value`.
void append_decimal(std::string& text, const int& value);

} // namespace zbk
