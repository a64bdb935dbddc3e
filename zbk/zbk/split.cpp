/*
 * Cuts a string at a separator, handing the pieces to a callback or collecting them in a vector
 * through that same callback version.
 */
#include "zbk/split.h"

namespace zbk {

void split(const std::string& text, char separator, const std::function<void(array<char>)>& piece,
    int limit)
{
    if (text.empty())
        return;
    std::size_t begin = 0;
    int taken = 0;
    while (limit <= 0 || taken < limit) {
        const std::size_t end = text.find(separator, begin);
        if (end == std::string::npos)
            break;
        piece(array<char>(text.data() + begin, end - begin, false));
        begin = end + 1;
        ++taken;
    }
    // Runs even when nothing is left, so "a;" gives "a" and an empty piece; with limit 1, "a;b;c"
    // gives "a" and "b;c".
    piece(array<char>(text.data() + begin, text.size() - begin, false));
}

std::vector<std::string> split(const std::string& text, char separator, int limit)
{
    std::vector<std::string> pieces;
    if (text.empty()) {
        pieces.emplace_back();
        return pieces;
    }
    split(
        text, separator, [&pieces](array<char> p) { pieces.push_back(p.str()); }, limit);
    return pieces;
}

} // namespace zbk
