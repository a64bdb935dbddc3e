#pragma once

#include <exception>
#include <string>

namespace ov {

// The toolkit's error. Its text goes to standard error the moment it is made, so that a
// failure shows in the application log even when a caller swallows the exception.
class exception : public std::exception {
public:
    explicit exception(std::string text);
    ~exception() override;

    const char* what() const noexcept override;

    std::string message;
};

} // namespace ov
