#pragma once

#include <exception>
#include <string>

namespace zbk {

// The support library's error: one message, returned by what().
class exception : public std::exception {
public:
    explicit exception(std::string message);
    ~exception() override;

    const char* what() const noexcept override;

private:
    std::string message_;
};

} // namespace zbk
