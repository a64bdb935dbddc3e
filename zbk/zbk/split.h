#pragma once

#include "zbk/array.h"

#include <functional>
#include <string>
#include <vector>

namespace zbk {

// The pieces of `text` between `separator`s, in order. With a limit greater than 0 splitting
// stops after that many separators and the rest, separators included, is the last piece.
// An empty text gives no piece here ...
void split(const std::string& text, char separator, const std::function<void(array<char>)>& piece,
    int limit = 0);
// ... and one empty piece here.
std::vector<std::string> split(const std::string& text, char separator, int limit = 0);

} // namespace zbk
