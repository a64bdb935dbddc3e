/*
 * Passes single strips through libtiff with a memory_file in place of a disk file. The callbacks
 * cast libtiff's handle back to that memory_file and share its one position. libtiff_encode lets
 * libtiff compress a strip and cuts the result out of the buffer; libtiff_decode stores given
 * codes untouched, then reopens the same buffer to read them decoded. In both, set_layout has to
 * come before the strip is written.
 */
#pragma once

// libtiff's own LZW encoder and decoder on single strips, through TIFF files in memory: the
// reference our codec is held against.

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace libtiff_strips {

using bytes = std::vector<unsigned char>;

// A TIFF file in memory for libtiff.
struct memory_file {
    bytes data;
    // May lie past the end of data after a seek; a read there yields 0 bytes and a write grows the
    // buffer.
    toff_t at = 0;
};

inline tmsize_t file_read(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<memory_file*>(handle);
    // toff_t is unsigned, so the comparison must precede the subtraction. With 10 bytes, position
    // 8 and a request for 5, 2 are copied.
    const toff_t available = file->at < file->data.size() ? file->data.size() - file->at : 0;
    const tmsize_t n = tmsize_t(std::min<toff_t>(available, toff_t(size)));
    if (n > 0)
        std::memcpy(buffer, file->data.data() + file->at, std::size_t(n));
    file->at += toff_t(n);
    return n;
}

inline tmsize_t file_write(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<memory_file*>(handle);
    // Writing 4 bytes at position 6 of an 8-byte buffer grows it to 10; resize fills any gap with
    // zeros.
    if (file->at + toff_t(size) > file->data.size())
        file->data.resize(std::size_t(file->at + toff_t(size)));
    std::memcpy(file->data.data() + file->at, buffer, std::size_t(size));
    file->at += toff_t(size);
    return size;
}

inline toff_t file_seek(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<memory_file*>(handle);
    if (whence == SEEK_SET)
        file->at = offset;
    else if (whence == SEEK_CUR)
        file->at += offset;
    else
        file->at = file->data.size() + offset;
    return file->at;
}

inline int file_close(thandle_t)
{
    // The caller owns the memory_file, so its bytes outlast the TIFF and can be opened again.
    return 0;
}

inline toff_t file_size(thandle_t handle)
{
    return static_cast<memory_file*>(handle)->data.size();
}

inline int file_map(thandle_t, void**, toff_t*)
{
    // Zero reports that no mapping is available, which makes libtiff use file_read.
    return 0;
}

inline void file_unmap(thandle_t, void*, toff_t)
{
}

inline TIFF* open_file(memory_file& file, const char* mode)
{
    // A reopened buffer still has the position left by the previous pass.
    file.at = 0;
    return TIFFClientOpen("memory", mode, &file, &file_read, &file_write, &file_seek, &file_close,
        &file_size, &file_map, &file_unmap);
}

// One strip of one row of 8-bit grey samples: libtiff hands the bytes to its LZW encoder as
// they are.
inline void set_layout(TIFF* tiff, std::size_t size)
{
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(size));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(1));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(1));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, std::uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, std::uint32_t(1));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
}

inline bytes libtiff_encode(const bytes& data)
{
    memory_file file;
    TIFF* tiff = open_file(file, "w");
    if (!tiff)
        return {};
    set_layout(tiff, data.size());
    bytes strip;
    if (TIFFWriteEncodedStrip(
            tiff, 0, const_cast<unsigned char*>(data.data()), tmsize_t(data.size()))
        >= 0) {
        std::uint64_t* offsets = nullptr;
        std::uint64_t* counts = nullptr;
        // The arrays belong to the TIFF, so the strip is copied before TIFFCleanup. Offset 8 and
        // count 5 select bytes 8 to 12.
        if (TIFFGetField(tiff, TIFFTAG_STRIPOFFSETS, &offsets)
            && TIFFGetField(tiff, TIFFTAG_STRIPBYTECOUNTS, &counts) && offsets && counts)
            strip.assign(file.data.begin() + std::ptrdiff_t(offsets[0]),
                file.data.begin() + std::ptrdiff_t(offsets[0] + counts[0]));
    }
    TIFFCleanup(tiff);
    return strip;
}

// What libtiff's decoder makes of `codes` as the strip of a row of `width` samples, asked for
// `size` bytes; false when it refuses.
inline bool libtiff_decode(const bytes& codes, std::size_t width, std::size_t size, bytes& out)
{
    memory_file file;
    TIFF* tiff = open_file(file, "w");
    if (!tiff)
        return false;
    set_layout(tiff, width);
    // The raw call skips the encoder while the layout still says LZW, so reading the strip later
    // runs the decoder on these codes.
    const bool written = TIFFWriteRawStrip(tiff, 0, const_cast<unsigned char*>(codes.data()),
                             tmsize_t(codes.size()))
        >= 0;
    // Closing writes the directory, without which the reopening below would fail.
    TIFFClose(tiff);
    if (!written)
        return false;
    tiff = open_file(file, "r");
    if (!tiff)
        return false;
    out.assign(size, 0);
    // An error or a short count gives false; libtiff returns at most the strip's `width` bytes, so
    // a larger `size` also fails.
    const bool read = TIFFReadEncodedStrip(tiff, 0, out.data(), tmsize_t(size)) == tmsize_t(size);
    TIFFClose(tiff);
    return read;
}

} // namespace libtiff_strips
