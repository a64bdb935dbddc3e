// The zbk UTF-8 and UTF-16 decoders over arbitrary bytes: every call either advances within the
// input or returns 0 without moving; a broken surrogate pair may only throw the assertion text.
// The encoders over every 32-bit value the input holds: what they encode decodes to the same
// code point, and what they cannot encode comes out as all zeros.
#include <zbk/misc.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check_encoders(std::uint32_t code_point)
{
    const zbk::utf8_bytes eight = zbk::unicode_character_to_utf8(code_point);
    std::size_t used = 0;
    while (used < eight.size() && eight[used] != 0)
        ++used;
    if (code_point > 0x10FFFF) {
        if (used != 0)
            std::abort();
    } else if (code_point != 0) {
        const char* p = eight.data();
        if (zbk::utf8_to_unicode_character(p, used) != code_point || p != eight.data() + used)
            std::abort();
    }

    const zbk::utf16_units sixteen = zbk::unicode_character_to_utf16(code_point);
    const bool encodable = code_point <= 0x10FFFF && (code_point < 0xD800 || code_point > 0xDFFF);
    if (!encodable) {
        if (sixteen[0] != 0 || sixteen[1] != 0)
            std::abort();
    } else if (code_point != 0) {
        const std::size_t units = sixteen[1] != 0 ? 2 : 1;
        const wchar_t* w = sixteen.data();
        if (zbk::utf16_to_unicode_character(w, units) != code_point || w != sixteen.data() + units)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* begin = reinterpret_cast<const char*>(data);
    const char* end = begin + size;
    for (const char* p = begin; p < end;) {
        const char* before = p;
        zbk::utf8_to_unicode_character(p, static_cast<std::size_t>(end - p));
        if (p < before || p > end)
            std::abort();
        if (p == before)
            ++p; // malformed: skip the byte, as a caller would
    }

    std::vector<wchar_t> units(size / 2);
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<wchar_t>(data[2 * i] | (data[2 * i + 1] << 8));
    const wchar_t* w = units.data();
    const wchar_t* wend = w + units.size();
    while (w < wend) {
        const wchar_t* before = w;
        try {
            zbk::utf16_to_unicode_character(w, static_cast<std::size_t>(wend - w));
        } catch (const std::string& assertion) {
            // The assertion helper throws its text; anything else escapes and fails the run.
            if (assertion.rfind("assert \"", 0) != 0)
                std::abort();
            w = before + 1;
            continue;
        }
        if (w < before || w > wend)
            std::abort();
        if (w == before)
            ++w;
    }

    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        const std::uint32_t code_point = std::uint32_t(data[i]) | (std::uint32_t(data[i + 1]) << 8)
            | (std::uint32_t(data[i + 2]) << 16) | (std::uint32_t(data[i + 3]) << 24);
        check_encoders(code_point % 0x120000); // mostly code points, some beyond U+10FFFF
        check_encoders(code_point);
    }
    return 0;
}
