#pragma once

#include <lcms2.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace image_test {

// The bytes of Little CMS's built-in sRGB profile as an ICC file holds them.
inline std::vector<unsigned char> srgb_profile_bytes()
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsUInt32Number length = 0;
    cmsSaveProfileToMem(srgb, nullptr, &length);
    std::vector<unsigned char> bytes(length);
    cmsSaveProfileToMem(srgb, bytes.data(), &length);
    cmsCloseProfile(srgb);
    return bytes;
}

// Puts a big-endian 32-bit value into an ICC header.
inline void put_be32(std::vector<unsigned char>& bytes, std::size_t offset, std::uint32_t v)
{
    bytes[offset] = static_cast<unsigned char>(v >> 24);
    bytes[offset + 1] = static_cast<unsigned char>(v >> 16);
    bytes[offset + 2] = static_cast<unsigned char>(v >> 8);
    bytes[offset + 3] = static_cast<unsigned char>(v);
}

// Everything written to one standard stream while it lives.
class capture {
public:
    explicit capture(std::ostream& stream)
        : stream_(stream)
        , old_(stream.rdbuf(buffer_.rdbuf()))
    {
    }
    ~capture() { stream_.rdbuf(old_); }
    std::string text() const { return buffer_.str(); }

private:
    std::ostream& stream_;
    std::ostringstream buffer_;
    std::streambuf* old_;
};

} // namespace image_test
