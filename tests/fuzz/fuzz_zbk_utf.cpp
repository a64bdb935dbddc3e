// The zbk UTF-8 and UTF-16 decoders over arbitrary bytes: every call either advances within the
// input or returns 0 without moving; a broken surrogate pair may only throw the assertion text.
#include <zbk/misc.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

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
    return 0;
}
