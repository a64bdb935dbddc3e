#pragma once

#include <QtCore/QByteArray>

#include <FreeImage.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ov::detail {

// JPEG straight from and to the image library's 32-bit bitmaps (bytes blue, green, red, alpha,
// row 0 on top), with the same libjpeg as FreeImage and FreeImage's settings, so that pixels and
// files are the same bytes as FreeImage's reader and writer give, without FreeImage's 24-bit
// bitmaps in between.

struct jpeg_decoding {
    // False when the picture is not one this decoder takes (greyscale, CMYK and YCCK pictures
    // are left to FreeImage); nothing was reported then.
    bool handled = false;
    // The picture, or null when the data could not be decoded (libjpeg's complaint went to
    // FreeImage's message handler, as FreeImage's own reader sends it).
    FIBITMAP* bitmap = nullptr;
};

// Decodes a colour JPEG (YCbCr or RGB, 8 bits) as FreeImage does with JPEG_ACCURATE (the
// accurate integer transform, smooth chroma upsampling) into a 32-bit bitmap with opaque
// alpha, carrying the ICC profile and the resolution that FreeImage reads from the header.
// libjpeg's first warning and any error go to FreeImage's message handler, as from FreeImage's
// reader; a picture whose data ends early is decoded with libjpeg's grey padding.
jpeg_decoding decode_jpeg(const QByteArray& bytes);

// Whether write_jpeg takes this bitmap: 32 bits per pixel, not CMYK.
bool can_write_jpeg(FIBITMAP* bitmap);

// Writes a 32-bit bitmap (rows top-down, alpha dropped) to `path` as FreeImage writes its
// 24-bit copy with `flags` (JPEG_SUBSAMPLING_* and the quality in the low seven bits): the
// same JFIF header and resolution, the ICC profile in APP2 markers, the same quantisation and
// sampling. False with `error` set when the file could not be written.
bool write_jpeg(FIBITMAP* bitmap, const std::string& path, int flags, std::string& error);
// The same with the strips given: one writes in a single libjpeg pass straight into the file,
// more encodes that many strips on the image workers (as encode_jpeg) and writes the joined
// bytes. write_jpeg above takes jpeg_strip_count.
bool write_jpeg(
    FIBITMAP* bitmap, const std::string& path, int flags, int strips, std::string& error);

// The file write_jpeg writes, in memory. With `strips` above one the rows are cut into that many
// strips of whole MCU rows (at most one per MCU row), encoded on the image workers and joined
// into the same bytes; where they cannot be joined the picture is encoded in one pass. False
// when libjpeg could not write it (its complaint went to FreeImage's message handler).
// `joined`, when given, tells whether the strips were joined.
bool encode_jpeg(FIBITMAP* bitmap, int flags, int strips, std::vector<std::uint8_t>& out,
    bool* joined = nullptr);

// How many strips write_jpeg cuts this bitmap into with `idle` processors free at this moment:
// one where the workers would cost more than they save. Strips take more processor time than
// one pass (the joining reads every strip back). While enough processors are idle they share
// it; with fewer, one pass leaves more processor time to the other programs, though the strips
// may still end sooner (bench_image_load times both with every other processor busy).
int jpeg_strip_count_for(FIBITMAP* bitmap, int flags, int idle);
// The same for the machine as it is now.
int jpeg_strip_count(FIBITMAP* bitmap, int flags);
// Fewer idle processors than this, and the picture is written in one pass.
constexpr int jpeg_strip_idle_processors = 4;

} // namespace ov::detail
