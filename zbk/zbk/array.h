#pragma once

#include <cstddef>
#include <string>

namespace zbk {

template <typename T> class array;

// A piece of text handed to a callback: a pointer, a length and whether the piece owns (and
// frees) its characters. Pieces that only look into someone else's text own nothing.
template <> class array<char> {
public:
    array(const char* data, std::size_t length, bool owned)
        : data_(data)
        , length_(length)
        , owned_(owned)
    {
    }
    ~array()
    {
        if (owned_)
            delete[] data_;
    }
    array(const array&) = delete;
    array& operator=(const array&) = delete;
    array(array&& other) noexcept
        : data_(other.data_)
        , length_(other.length_)
        , owned_(other.owned_)
    {
        other.owned_ = false;
    }

    const char* data() const { return data_; }
    std::size_t size() const { return length_; }
    bool owned() const { return owned_; }
    std::string str() const { return std::string(data_, length_); }

private:
    const char* data_;
    std::size_t length_;
    bool owned_;
};

} // namespace zbk
